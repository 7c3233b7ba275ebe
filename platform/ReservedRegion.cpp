/*
 * Reserves addresses without access and opens them in two ways: makeUsable grows a prefix whose
 * end m_usable records, while openRange and closeRange change the protection of other ranges
 * without recording it. Callers therefore keep track of those ranges themselves. Of the calls that
 * advise the system, only populate reports a failure.
 */
#include "platform/ReservedRegion.h"

#include "platform/MappingRelease.h"
#include "platform/PagePopulation.h"

#include <cstdint>
#include <sys/mman.h>

ReservedRegion::ReservedRegion(size_t size)
{
    // The upper bound keeps the rounding below from wrapping. A refused size leaves m_size at 0,
    // so makeUsable then fails for anything above 0 bytes.
    if (size == 0 || size > SIZE_MAX - growthStep)
        return;
    size = (size + growthStep - 1) & ~(growthStep - 1);
    // Without access the reservation takes no memory; it counts against the address-space
    // limit only.
    void *mapped = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    m_start = static_cast<char *>(mapped);
    m_size = size;
}

ReservedRegion::~ReservedRegion()
{
    if (m_start && !MappingRelease::leftToProcessExit())
        munmap(m_start, m_size);
}

bool ReservedRegion::makeUsable(size_t bytes)
{
    if (bytes <= m_usable)
        return true;
    if (bytes > m_size)
        return false;
    // The step is a power of two, so the mask rounds up: 3 MiB become 4 MiB. As m_size is a
    // multiple of the step too, the result stays within the region.
    const size_t usable = (bytes + growthStep - 1) & ~(growthStep - 1);
    if (mprotect(m_start + m_usable, usable - m_usable, PROT_READ | PROT_WRITE) != 0)
        return false;
    keepSmallPages(m_usable, usable);
    m_usable = usable;
    return true;
}

void ReservedRegion::clear(size_t bytes)
{
    discard(0, bytes < m_usable ? bytes : m_usable);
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
    // Taking access away would not free the memory by itself, and a reopened range would show its
    // old contents.
    discard(from, to);
    mprotect(m_start + from, to - from, PROT_NONE);
}

void ReservedRegion::discard(size_t from, size_t to)
{
    to = to < m_size ? to : m_size;
    if (from < to)
        madvise(m_start + from, to - from, MADV_DONTNEED);
}

void ReservedRegion::keepSmallPages(size_t from, size_t to)
{
    to = to < m_size ? to : m_size;
    if (from < to)
        madvise(m_start + from, to - from, MADV_NOHUGEPAGE);
}

void ReservedRegion::offerHugePages(size_t from, size_t to)
{
    to = to < m_size ? to : m_size;
    if (from < to)
        madvise(m_start + from, to - from, MADV_HUGEPAGE);
}

bool ReservedRegion::populate(size_t from, size_t to)
{
    return populatePages(m_start, from, to < m_size ? to : m_size);
}
