#include "editor/SearchFilePieces.h"

#include "editor/SearchFileReader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room for a piece and a kept line as long as one: only a longer line makes the buffer grow.
const qint64 kBufferSize = 2 * SearchFilePieces::kPieceSize;

} // namespace

SearchFilePieces::~SearchFilePieces()
{
    close();
}

bool SearchFilePieces::open(const QString &path, qint64 regularSize)
{
    close();
    buffer.resize(0);
    done = 0;
    ended = false;
    if (regularSize >= 0) {
        fd = SearchFileReader::openReadOnly(path);
        statedSize = regularSize;
        return fd >= 0;
    }
    struct stat info;
    fd = SearchFileReader::openForSearch(path, info);
    if (fd < 0)
        return false;
    statedSize = S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
    return true;
}

bool SearchFilePieces::readNext(qsizetype keepFrom)
{
    const qsizetype kept = buffer.size() - keepFrom;
    if (keepFrom > 0 && kept > 0)
        memmove(buffer.data(), buffer.constData() + keepFrom, size_t(kept));
    buffer.resize(int(kept));
    const qint64 wanted = kept + kPieceSize;
    bool ok = fd >= 0 && statedSize < SearchFileReader::kMaxSize;
    if (ok && wanted > buffer.capacity()) {
        // Only a line longer than a piece gets here; its bytes are kept.
        const qint64 grown = qMax<qint64>(kBufferSize, qMax<qint64>(wanted, 2 * qint64(buffer.capacity())));
        buffer.reserve(int(qMin(SearchFileReader::kMaxSize, grown)));
    }
    qint64 filled = kept;
    if (ok) {
        buffer.resize(int(qMin<qint64>(wanted, buffer.capacity())));
        char *out = buffer.data();
        while (filled < buffer.size()) {
            const ssize_t got = ::read(fd, out + filled, size_t(buffer.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                ok = false;
                break;
            }
            filled += got;
            done += got;
            // A short read of a regular file once its size is reached is its end; one before that
            // is taken again, as some file systems deliver less at a time. A file that says it is
            // empty, as those of the system's own tables do, is read until a read brings nothing.
            if (got == 0 || (statedSize > 0 && done >= statedSize && filled < buffer.size())) {
                ended = true;
                break;
            }
        }
        ok = ok && done < SearchFileReader::kMaxSize;
    }
    if (!ok) {
        filled = 0;
        ended = true;
    }
    buffer.resize(int(filled));
    if (ended)
        close();
    return ok;
}

void SearchFilePieces::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void SearchFilePieces::trim()
{
    if (buffer.capacity() > kBufferSize)
        buffer = QByteArray();
}
