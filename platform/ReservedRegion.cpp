#include "ReservedRegion.h"

#include "PagePopulation.h"

#include <cstdint>
#include <sys/mman.h>

ReservedRegion::ReservedRegion(size_t size)
{
    if (size == 0 || size > SIZE_MAX - 2 * hugePageSize)
        return;
    size = (size + hugePageSize - 1) & ~(hugePageSize - 1);
    // Without access the reservation counts against no memory limit; a huge page more, so
    // that an aligned range lies inside; the rest goes back at once.
    const size_t mappedSize = size + hugePageSize;
    void *mapped = mmap(nullptr, mappedSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    char *first = static_cast<char *>(mapped);
    char *aligned = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(first) + hugePageSize - 1) & ~uintptr_t(hugePageSize - 1));
    if (aligned > first)
        munmap(first, size_t(aligned - first));
    char *end = first + mappedSize;
    if (end > aligned + size)
        munmap(aligned + size, size_t(end - (aligned + size)));
    m_start = aligned;
    m_size = size;
}

ReservedRegion::~ReservedRegion()
{
    if (m_start)
        munmap(m_start, m_size);
}

bool ReservedRegion::makeUsable(size_t bytes)
{
    if (bytes <= m_usable)
        return true;
    if (bytes > m_size)
        return false;
    const size_t usable = (bytes + hugePageSize - 1) & ~(hugePageSize - 1);
    if (mprotect(m_start + m_usable, usable - m_usable, PROT_READ | PROT_WRITE) != 0)
        return false;
    keepSmallPages(m_usable, usable);
    m_usable = usable;
    return true;
}

void ReservedRegion::clear(size_t bytes)
{
    bytes = bytes < m_usable ? bytes : m_usable;
    if (bytes > 0)
        madvise(m_start, bytes, MADV_DONTNEED);
}

bool ReservedRegion::openRange(size_t from, size_t to)
{
    if (from >= to)
        return true;
    if (to > m_size)
        return false;
    return mprotect(m_start + from, to - from, PROT_READ | PROT_WRITE) == 0;
}

void ReservedRegion::closeRange(size_t from, size_t to)
{
    to = to < m_size ? to : m_size;
    if (from >= to)
        return;
    madvise(m_start + from, to - from, MADV_DONTNEED);
    mprotect(m_start + from, to - from, PROT_NONE);
}

void ReservedRegion::keepSmallPages(size_t from, size_t to)
{
    to = to < m_size ? to : m_size;
    if (from < to)
        madvise(m_start + from, to - from, MADV_NOHUGEPAGE);
}

bool ReservedRegion::populate(size_t from, size_t to)
{
    return populatePages(m_start, from, to < m_size ? to : m_size);
}
