#include "PagePopulation.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

bool populatePages(void *base, size_t begin, size_t end)
{
    if (begin >= end)
        return true;
    // The system takes whole pages from a page's start.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(base) + begin) / page * page;
    const uintptr_t to = reinterpret_cast<uintptr_t>(base) + end;
    return madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) == 0;
}

bool populateBlock(void *data, size_t bytes)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (start + page - 1) / page * page;
    const uintptr_t to = (start + bytes) / page * page;
    if (from >= to)
        return true;
    return madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) == 0;
}
