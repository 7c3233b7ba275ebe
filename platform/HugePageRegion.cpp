#include "HugePageRegion.h"

#include <cstdint>
#include <sys/mman.h>

std::shared_ptr<char> HugePageRegion::allocate()
{
    // Twice the size, so that an aligned region lies inside; the rest goes back at once.
    void *mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char *start = static_cast<char *>(mapped);
    char *aligned = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(start) + size - 1) & ~uintptr_t(size - 1));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    char *end = start + 2 * size;
    if (end > aligned + size)
        munmap(aligned + size, size_t(end - (aligned + size)));
    madvise(aligned, size, MADV_HUGEPAGE);
    return std::shared_ptr<char>(aligned, [](char *region) { munmap(region, size); });
}
