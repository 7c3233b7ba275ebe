#include "platform/NativeFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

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

bool NativeFile::open(const QString &path, int access, Disposition disposition)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    if ((access & WriteAccess) && isReadOnly(path))
        access &= ~WriteAccess;

    int flags = O_CLOEXEC;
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

    int fd;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_access = access;
    return true;
}

bool NativeFile::openTemporary(const QString &path)
{
    // A protected leftover that could not go would open for reading only, and a writer with
    // nothing to write would then rename it into place as its output.
    if (isReadOnly(path) && !remove(path))
        return false;
    return open(path, WriteAccess, CreateAlways);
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
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// A rename over an existing file makes some file systems write the new file's data out
// inside the call, and a later truncation of that file waits for the writing; a rename to a
// free name does neither, so the old file goes first.
bool NativeFile::replace(const QString &from, const QString &to)
{
    const QByteArray target = QFile::encodeName(to);
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return false;
    return std::rename(QFile::encodeName(from).constData(), target.constData()) == 0;
}
