/*
 * Holds one private anonymous mapping as an address and a length that are set and cleared
 * together. Growing may move the mapping, so a pointer taken from data() holds only until the next
 * growTo, and a huge page start has to be tested again after it. A move hands the mapping over and
 * leaves the source empty, so one object unmaps it.
 */
#include "platform/GrowableRegion.h"

#include "platform/MappingRelease.h"
#include "platform/PagePopulation.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

GrowableRegion::GrowableRegion(GrowableRegion &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

GrowableRegion &GrowableRegion::operator=(GrowableRegion &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

GrowableRegion::~GrowableRegion()
{
    release();
}

bool GrowableRegion::growTo(size_t bytes)
{
    if (bytes <= m_size)
        return true;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (bytes > SIZE_MAX - page)
        return false;
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
    const size_t size = (bytes + page - 1) / page * page;
    // A failed mremap leaves the old mapping in place, so the members change only after success.
    void *mapped = m_data ? mremap(m_data, m_size, size, MREMAP_MAYMOVE)
                          : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    m_data = static_cast<uint8_t *>(mapped);
    m_size = size;
    return true;
}

void GrowableRegion::release()
{
    if (m_data && !MappingRelease::leftToProcessExit())
        munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

bool GrowableRegion::startsOnHugePage() const
{
    return m_data && reinterpret_cast<uintptr_t>(m_data) % hugePageSize == 0;
}

bool GrowableRegion::offerHugePages()
{
    // The whole mapping, not a part: growTo can move only a mapping that is one range.
    return startsOnHugePage() && madvise(m_data, m_size, MADV_HUGEPAGE) == 0;
}

bool GrowableRegion::populate(size_t begin, size_t end)
{
    return populatePages(m_data, begin, end < m_size ? end : m_size);
}
