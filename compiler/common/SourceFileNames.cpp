#include "common/SourceFileNames.h"

#include "ExactCaseFileInfo.h"

#include <QDir>
#include <QFileInfo>

namespace SourceFileNames {

namespace {

int extensionDot(const QByteArray &name)
{
    const int dot = name.lastIndexOf('.');
    return dot > lastSeparator(name) ? dot : -1;
}

} // namespace

int lastSeparator(const QByteArray &name)
{
    return qMax(name.lastIndexOf('/'), name.lastIndexOf('\\'));
}

QByteArray intermediateNameOf(const QByteArray &sourceName)
{
    return stemOf(sourceName) + ".oip";
}

QByteArray absoluteDirectoryOf(const QByteArray &sourceName)
{
    const QString directory = QFileInfo(QDir::current(), toFileSystemPath(sourceName)).absolutePath();
    QByteArray result;
    for (const QChar c : directory) {
        if (c.unicode() > 0xFF)
            break;
        result.append(char(c.unicode()));
    }
    return result;
}

QByteArray stemOf(const QByteArray &name)
{
    const int dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QByteArray baseNameOf(const QByteArray &name)
{
    const QByteArray fileName = name.mid(lastSeparator(name) + 1);
    const int dot = fileName.indexOf('.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QByteArray directoryOf(const QByteArray &name)
{
    const int separator = lastSeparator(name);
    return separator <= 0 ? QByteArray() : name.left(separator);
}

QString toFileSystemPath(const QByteArray &name)
{
    return fileSystemPath(QString::fromLatin1(name));
}

} // namespace SourceFileNames
