#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// Files that no reader of program files should read: a named pipe, which blocks whoever opens it
// until a writer comes, and a sparse file of any size, which takes no room on the disk. Each
// gives its path, or an empty one when it could not be made.
namespace SpecialFiles {

inline QString namedPipe(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

inline QString sparseFile(const QString &path, qint64 size, const QByteArray &head = QByteArray())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || !file.resize(size))
        return QString();
    return path;
}

} // namespace SpecialFiles
