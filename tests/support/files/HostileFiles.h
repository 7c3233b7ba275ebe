#pragma once

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QString>

#include <sys/stat.h>

// Files that no reader of program files should read: a named pipe, which blocks whoever opens it
// until a writer comes, a sparse file of any size, which takes no room on the disk, and the
// others that replaceFile makes. Each gives its path, or an empty one when it could not be made.
namespace HostileFiles {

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

// Program lines of size bytes in all, written a megabyte at a time so that the writer's own memory
// stays small.
inline QString programLines(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    const QByteArray lines = QByteArray("Print 1\n").repeated(128 * 1024);
    for (qint64 left = size; left > 0; left -= lines.size()) {
        const qint64 piece = qMin(left, qint64(lines.size()));
        if (file.write(lines.constData(), piece) != piece)
            return QString();
    }
    return path;
}

// What another program may put in the place of a program file.
enum class Replacement {
    NulByte,      // a short text with a NUL byte in it
    ProgramLines, // size bytes of program lines
    SparseFile,   // a program line followed by zeros up to size bytes
    Unreadable,   // a link to the process's own memory, whose first byte no read gets
    NamedPipe
};

inline bool replaceFile(const QString &path, Replacement what, qint64 size = 0)
{
    QFile::remove(path);
    switch (what) {
    case Replacement::NulByte: {
        QFile file(path);
        const QByteArray bytes("Print 1\0 tail", 13);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    case Replacement::ProgramLines:
        return !programLines(path, size).isEmpty();
    case Replacement::SparseFile:
        return !sparseFile(path, size, "Print 1\n").isEmpty();
    case Replacement::Unreadable:
        return QFile::link(QStringLiteral("/proc/self/mem"), path);
    case Replacement::NamedPipe:
        return !namedPipe(path).isEmpty();
    }
    return false;
}

} // namespace HostileFiles

Q_DECLARE_METATYPE(HostileFiles::Replacement)
