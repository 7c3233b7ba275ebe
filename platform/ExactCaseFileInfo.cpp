#include "ExactCaseFileInfo.h"

#include <dirent.h>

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
    const QString folder = absolutePath();
    DIR *listing = opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return;
    // Only an entry whose name matches is asked for its kind: a listing of regular files
    // would ask every entry of the folder.
    const QString wanted = fileName();
    QString match;
    bool unique = true;
    while (const dirent *entry = readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        // Hidden files stay out, as they would on the system the tools come from.
        if (name.startsWith(QLatin1Char('.')) || name.compare(wanted, Qt::CaseInsensitive) != 0
            || !QFileInfo(folder + QLatin1Char('/') + name).isFile())
            continue;
        if (!match.isEmpty()) {
            unique = false; // several files differ only in case: no unique answer
            break;
        }
        match = name;
    }
    closedir(listing);
    if (unique && !match.isEmpty())
        QFileInfo::setFile(QDir(folder).absoluteFilePath(match));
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
