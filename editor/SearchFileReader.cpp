#include "editor/SearchFileReader.h"

#include "platform/NativeFile.h"

#include <QFile>

#include <cerrno>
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

bool readWhole(const QString &path, QByteArray &bytes)
{
    NativeFile file;
    if (file.openForReading(path) != NativeFile::Opened) {
        bytes.resize(0);
        return false;
    }
    const int fd = file.handle();
    const qint64 size = qMax<qint64>(file.size(), 0);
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
