#include "editor/SearchFileChunks.h"

#include "editor/SearchFileReader.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Room for a piece and a kept line as long as one: only a longer line makes the buffer grow.
const qint64 kBufferSize = 2 * SearchFileChunks::kPieceSize;

} // namespace

SearchFileChunks::~SearchFileChunks()
{
    close();
    if (memory)
        munmap(memory, size_t(capacity));
}

bool SearchFileChunks::open(const QString &path, qint64 regularSize)
{
    close();
    length = 0;
    done = 0;
    ended = false;
    if (file.openForReading(path) != NativeFile::Opened)
        return false;
    statedSize = regularSize >= 0 ? regularSize : qMax<qint64>(file.size(), 0);
    return true;
}

bool SearchFileChunks::reserve(qint64 wanted)
{
    if (wanted <= capacity)
        return true;
    // Only a line longer than a piece makes a buffer grow; its bytes are kept.
    const qint64 grown = qMin(SearchFileReader::kMaxSize, qMax(qMax<qint64>(kBufferSize, wanted), 2 * capacity));
    void *moved = memory ? mremap(memory, size_t(capacity), size_t(grown), MREMAP_MAYMOVE)
                         : mmap(nullptr, size_t(grown), PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (moved == MAP_FAILED)
        return false;
    memory = static_cast<char *>(moved);
    capacity = grown;
    return true;
}

bool SearchFileChunks::readNext(qsizetype keepFrom)
{
    const qsizetype kept = length - keepFrom;
    if (keepFrom > 0 && kept > 0)
        memmove(memory, memory + keepFrom, size_t(kept));
    length = kept;
    bool ok = file.isOpen() && statedSize < SearchFileReader::kMaxSize && reserve(kept + kPieceSize);
    qint64 filled = kept;
    if (ok) {
        const qint64 wanted = qMin<qint64>(kept + kPieceSize, capacity);
        while (filled < wanted) {
            const ssize_t got = ::read(file.handle(), memory + filled, size_t(wanted - filled));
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
            if (got == 0 || (statedSize > 0 && done >= statedSize && filled < wanted)) {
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
    length = filled;
    if (ended)
        close();
    return ok;
}

void SearchFileChunks::close()
{
    file.close();
}

void SearchFileChunks::trim()
{
    if (capacity > kBufferSize) {
        munmap(memory, size_t(capacity));
        memory = nullptr;
        capacity = 0;
        length = 0;
    }
}
