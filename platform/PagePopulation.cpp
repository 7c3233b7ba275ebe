#include "PagePopulation.h"

#include <sys/mman.h>
#include <unistd.h>

bool populatePages(void *base, size_t begin, size_t end)
{
    if (begin >= end)
        return true;
    // The system takes whole pages from a page's start.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    begin = begin / page * page;
    return madvise(static_cast<char *>(base) + begin, end - begin, MADV_POPULATE_WRITE) == 0;
}
