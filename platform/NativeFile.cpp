#include "platform/NativeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Without waiting: the open of a named pipe would wait for a peer. Whatever is there is looked
// at before it is opened, since the open alone wakes a pipe's writer or acts on a device; what
// takes its place in between is still opened without waiting, and any file that is not regular
// is closed again. A failure leaves its cause in errno, EISDIR for a folder.
int openRegular(const QByteArray &name, int flags, bool *notRegular = nullptr)
{
    struct stat found;
    if (::stat(name.constData(), &found) == 0 && !S_ISREG(found.st_mode)) {
        if (notRegular)
            *notRegular = !S_ISDIR(found.st_mode);
        errno = S_ISDIR(found.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (notRegular)
            *notRegular = errno == ENXIO;
        return -1;
    }
    struct stat info;
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        // A folder is no file to open at all, rather than a file of the wrong kind.
        if (notRegular)
            *notRegular = known && !S_ISDIR(info.st_mode);
        ::close(fd);
        errno = known && S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    // The status flags are the ones the open was given: no call is needed to ask for them.
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

NativeFile::~NativeFile()
{
    close();
}

bool NativeFile::isReadOnly(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool NativeFile::isFolder(const QString &path)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    return !name.isEmpty() && ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NativeFile::open(const QString &path, int access, Disposition disposition)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    if ((access & WriteAccess) && isReadOnly(path))
        access &= ~WriteAccess;

    // A file that is written or made anew is this name's own: a symbolic link there is not
    // followed to a file of somebody else's.
    int flags = O_CLOEXEC;
    if ((access & WriteAccess) || disposition != OpenExisting)
        flags |= O_NOFOLLOW;
    if ((access & ReadAccess) && (access & WriteAccess))
        flags |= O_RDWR;
    else if (access & WriteAccess)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (disposition == OpenAlways)
        flags |= O_CREAT;
    else if (disposition == CreateAlways)
        flags |= (access & WriteAccess) ? (O_CREAT | O_TRUNC) : O_CREAT;

    return adopt(openRegular(name, flags), access);
}

bool NativeFile::adopt(int fd, int access)
{
    if (fd < 0)
        return false;
    m_fd = fd;
    m_access = access;
    return true;
}

bool NativeFile::openTemporaryFor(const QString &target, QString &temporaryPath)
{
    close();
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // A name that another writer took first, or that a leftover holds, is passed over; many
    // in a row mean that the folder refuses new files.
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString tag(8, QLatin1Char('0'));
        for (QChar &c : tag)
            c = QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const QString candidate = target + QLatin1Char('.') + tag + QStringLiteral(".part");
        const QByteArray name = QFile::encodeName(candidate);
        int fd;
        do {
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            temporaryPath = candidate;
            return adopt(fd, WriteAccess);
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool NativeFile::openUnnamedBeside(const QString &beside)
{
    close();
    const QByteArray folder = QFile::encodeName(QFileInfo(beside).absolutePath());
    int fd;
    do {
        fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return adopt(fd, ReadAccess | WriteAccess);
    QString named;
    if (!openTemporaryFor(beside, named))
        return false;
    // Reopened for reading as well, then the name goes at once.
    const int readWrite = openRegular(QFile::encodeName(named), O_RDWR | O_CLOEXEC);
    remove(named);
    close();
    return adopt(readWrite, ReadAccess | WriteAccess);
}

NativeFile::ReadOpen NativeFile::openForReading(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    bool notRegular = false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = name.isEmpty() ? -1 : openRegular(name, O_RDONLY | O_CLOEXEC, &notRegular);
    if (fd < 0)
        return notRegular ? NotRegular : NotOpened;
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return NotOpened;
    }
    return Opened;
}

NativeFile::ReadOpen NativeFile::openForReading(const QString &path)
{
    close();
    bool notRegular = false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = name.isEmpty() ? -1 : openRegular(name, O_RDONLY | O_CLOEXEC, &notRegular);
    if (adopt(fd, ReadAccess))
        return Opened;
    return notRegular ? NotRegular : NotOpened;
}

qint64 NativeFile::size() const
{
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return -1;
    return info.st_size;
}

qint64 NativeFile::read(void *destination, qint64 n)
{
    if (m_fd < 0 || n < 0 || !(m_access & ReadAccess))
        return -1;
    char *out = static_cast<char *>(destination);
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::read(m_fd, out + done, size_t(n - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

qint64 NativeFile::write(const void *source, qint64 n)
{
    return write(source, n, nullptr, 0);
}

qint64 NativeFile::write(const void *first, qint64 firstSize, const void *second, qint64 secondSize)
{
    if (m_fd < 0 || firstSize < 0 || secondSize < 0 || !(m_access & WriteAccess))
        return 0;
    iovec pieces[2] = {{const_cast<void *>(first), size_t(firstSize)}, {const_cast<void *>(second), size_t(secondSize)}};
    iovec *piece = pieces;
    int count = 2;
    qint64 done = 0;
    while (count > 0) {
        const ssize_t put = ::writev(m_fd, piece, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += put;
        // A short write goes on from the first byte it left.
        size_t rest = size_t(put);
        while (count > 0 && rest >= piece->iov_len) {
            rest -= piece->iov_len;
            ++piece;
            --count;
        }
        if (count > 0) {
            piece->iov_base = static_cast<char *>(piece->iov_base) + rest;
            piece->iov_len -= rest;
        }
    }
    return done;
}

bool NativeFile::seek(qint64 distance, Origin origin)
{
    if (m_fd < 0)
        return false;
    return ::lseek(m_fd, off_t(distance), origin == FromStart ? SEEK_SET : SEEK_CUR) >= 0;
}

qint64 NativeFile::readAt(void *destination, qint64 n, qint64 position) const
{
    if (m_fd < 0 || n < 0 || position < 0 || !(m_access & ReadAccess))
        return -1;
    char *out = static_cast<char *>(destination);
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, out + done, size_t(n - done), off_t(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

qint64 NativeFile::writeAt(const void *source, qint64 n, qint64 position)
{
    if (m_fd < 0 || n < 0 || position < 0 || !(m_access & WriteAccess))
        return 0;
    const char *in = static_cast<const char *>(source);
    qint64 done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(m_fd, in + done, size_t(n - done), off_t(position + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += put;
    }
    return done;
}

bool NativeFile::close()
{
    if (m_fd < 0)
        return true;
    const int result = ::close(m_fd);
    m_fd = -1;
    m_access = NoAccess;
    return result == 0;
}

bool NativeFile::remove(const QString &path)
{
    return !isOtherThanFile(path) && ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool NativeFile::isOtherThanFile(const QString &path)
{
    struct stat found;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || ::lstat(name.constData(), &found) != 0)
        return false;
    if (S_ISREG(found.st_mode) || S_ISLNK(found.st_mode))
        return false;
    errno = S_ISDIR(found.st_mode) ? EISDIR : EEXIST;
    return true;
}

bool NativeFile::canReplace(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || isOtherThanFile(path))
        return false;
    // A link is replaced itself, whatever it points to: that is neither opened nor looked at.
    struct stat found;
    if (::lstat(name.constData(), &found) != 0) {
        if (errno != ENOENT)
            return false;
    } else if (S_ISREG(found.st_mode)) {
        const int fd = openRegular(name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    NativeFile probe;
    QString probePath;
    if (!probe.openTemporaryFor(path, probePath))
        return false;
    probe.close();
    remove(probePath);
    return true;
}

// One step: removing the target first would leave neither file after a crash between the two.
// The system renames over the last part of a name as it is, so a symbolic link there is
// replaced, never followed.
bool NativeFile::replace(const QString &from, const QString &to)
{
    if (isOtherThanFile(to))
        return false;
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool NativeFile::replaceContents(const QString &path, const QByteArray &contents)
{
    if (!canReplace(path))
        return false;
    NativeFile file;
    QString temporary;
    if (!file.openTemporaryFor(path, temporary))
        return false;
    const bool written = file.write(contents.constData(), contents.size()) == contents.size();
    const bool closed = file.close();
    if (written && closed && replace(temporary, path))
        return true;
    const int cause = errno;
    remove(temporary);
    errno = cause;
    return false;
}
