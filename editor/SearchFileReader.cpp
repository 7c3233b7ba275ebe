#include "editor/SearchFileReader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a file of unknown size is first read in.
const qint64 kFirstChunk = 65536;
// The least a buffer is made: its pages are taken only as files fill them, and it need not grow,
// and have its pages faulted in once more, for every larger file.
const qint64 kLeastBuffer = 4 << 20;

} // namespace

namespace SearchFileReader {

int openReadOnly(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return -1;
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int openForSearch(const QString &path, struct stat &info)
{
    const int fd = openReadOnly(path);
    if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool readWhole(const QString &path, QByteArray &bytes)
{
    struct stat info;
    const int fd = openForSearch(path, info);
    if (fd < 0) {
        bytes.resize(0);
        return false;
    }
    const qint64 size = S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
    qint64 wanted = size > 0 ? size + 1 : kFirstChunk;
    if (wanted > bytes.capacity() && wanted <= kMaxSize) {
        // Given back first: growing in place would copy the bytes of the file before.
        bytes = QByteArray();
        bytes.reserve(int(qMin(kMaxSize, qMax(kLeastBuffer, wanted + wanted / 2))));
    }
    qint64 done = 0;
    bool ok = wanted <= kMaxSize;
    while (ok) {
        if (done == wanted) {
            // A file that grew since its size was taken, or one of unknown size.
            wanted = qMin(kMaxSize, wanted + wanted / 2 + kFirstChunk);
            ok = done < wanted;
            continue;
        }
        bytes.resize(int(wanted));
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(wanted - done));
        if (got < 0 && errno == EINTR)
            continue;
        ok = got >= 0;
        done += qMax<ssize_t>(got, 0);
        // A short read of a regular file once its size is reached is its end; one before that is
        // taken again, as some file systems deliver less at a time. A file that says it is empty,
        // as those of the system's own tables do, is read until a read brings nothing.
        if (got == 0 || (size > 0 && done >= size && done < wanted))
            break;
    }
    ::close(fd);
    bytes.resize(ok ? int(done) : 0);
    return ok;
}

qint64 sizeOf(const QString &path)
{
    qint64 regularSize;
    return sizeOf(path, regularSize);
}

qint64 sizeOf(const QString &path, qint64 &regularSize)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    const bool found = !name.isEmpty() && ::stat(name.constData(), &info) == 0;
    regularSize = found && S_ISREG(info.st_mode) ? qint64(info.st_size) : -1;
    return found ? qint64(info.st_size) : 0;
}

} // namespace SearchFileReader
