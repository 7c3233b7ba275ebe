#include "ExactCaseFileInfo.h"

QString fileSystemPath(const QString &externalPath)
{
    QString path = externalPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

ExactCaseFileInfo::ExactCaseFileInfo(const QString &path)
{
    setFile(path);
}

ExactCaseFileInfo::ExactCaseFileInfo(const QFile &file)
{
    setFile(file.fileName());
}

ExactCaseFileInfo::ExactCaseFileInfo(const QDir &dir, const QString &name)
{
    setFile(dir, name);
}

ExactCaseFileInfo::ExactCaseFileInfo(const QFileInfo &info)
{
    setFile(info.filePath());
}

void ExactCaseFileInfo::setFile(const QString &path)
{
    QFileInfo::setFile(fileSystemPath(path));
    correctCase();
}

void ExactCaseFileInfo::setFile(const QDir &dir, const QString &name)
{
    QFileInfo::setFile(dir, fileSystemPath(name));
    correctCase();
}

void ExactCaseFileInfo::correctCase()
{
    if (!isAbsolute() || fileName().isEmpty() || exists())
        return;
    const QDir dir(absolutePath());
    if (!dir.exists())
        return;
    // Hidden files stay out of the listing, as they would on the system the tools come from.
    QString match;
    for (const QString &entry : dir.entryList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.compare(fileName(), Qt::CaseInsensitive) != 0)
            continue;
        if (!match.isEmpty())
            return; // several files differ only in case: no unique answer
        match = entry;
    }
    if (!match.isEmpty())
        QFileInfo::setFile(dir.absoluteFilePath(match));
}

QString nativeFilePath(const QFileInfo &info)
{
    if (info.isRelative())
        return info.filePath();
    return QDir::toNativeSeparators(info.absoluteFilePath());
}

QString nativePath(const QFileInfo &info)
{
    if (info.isRelative())
        return info.path();
    return QDir::toNativeSeparators(info.absolutePath());
}
