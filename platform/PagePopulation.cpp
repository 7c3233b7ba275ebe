/*
 * Turns byte ranges into page-aligned ones and hands them to madvise. populatePages rounds its
 * start down, so a partly covered first page is included; the other functions round inward and
 * leave pages shared with neighbouring data alone.
 */
#include "platform/PagePopulation.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

uintptr_t pageSize()
{
    return uintptr_t(sysconf(_SC_PAGESIZE));
}

bool populateRange(uintptr_t from, uintptr_t to)
{
    // Rounding inward can put the start past the end for a small block; the subtraction below
    // would then wrap.
    if (from >= to)
        return true;
    return madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) == 0;
}

} // namespace

bool populatePages(void *base, size_t begin, size_t end)
{
    if (begin >= end)
        return true;
    // The system takes whole pages from a page's start.
    const uintptr_t page = pageSize();
    return populateRange((reinterpret_cast<uintptr_t>(base) + begin) / page * page, reinterpret_cast<uintptr_t>(base) + end);
}

void discardWholePages(const void *data, size_t bytes)
{
    const uintptr_t page = pageSize();
    // With 4096-byte pages, 10000 bytes at address 5000 give start 8192 and end 12288: one page is
    // dropped, and the bytes around it keep their contents.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
    if (start < end)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
}

bool populateBlock(void *data, size_t bytes)
{
    const uintptr_t page = pageSize();
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    return populateRange((start + page - 1) / page * page, (start + bytes) / page * page);
}

void offerHugePages(void *data, size_t bytes)
{
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / hugePageBytes * hugePageBytes;
    if (start < end)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
}
