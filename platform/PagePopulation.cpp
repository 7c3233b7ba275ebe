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
