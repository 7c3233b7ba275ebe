#pragma once

#include "platform/PagePopulation.h"

#include <cstddef>
#include <cstdint>

// Memory that grows without its bytes ever being copied: the kernel moves the pages of the
// mapping and gives fresh pages, already zero, only when they are first touched. Untouched
// capacity costs address space but no memory.
class GrowableRegion
{
public:
    constexpr GrowableRegion() = default;
    GrowableRegion(const GrowableRegion &) = delete;
    GrowableRegion &operator=(const GrowableRegion &) = delete;
    GrowableRegion(GrowableRegion &&other) noexcept;
    GrowableRegion &operator=(GrowableRegion &&other) noexcept;
    ~GrowableRegion();

    uint8_t *data() const { return m_data; }
    size_t size() const { return m_size; }

    // At least `bytes` bytes (whole pages) keeping the ones held; false, with the region as
    // it was, when the system has no memory for them.
    bool growTo(size_t bytes);
    void release();
    // Gives the pages holding bytes [begin, end) memory now, in one call, where first writes
    // would otherwise fault once per page; where the system cannot (false), they come at first
    // touch. An empty range asks nothing and succeeds.
    bool populate(size_t begin, size_t end);
    // Offers the whole region to the kernel as huge pages, so that a first write faults in a
    // huge page at a time; true where the region starts on a huge page, as they need (a region
    // moved by growTo may no longer). Pages already held stay as they are.
    bool offerHugePages();
    bool startsOnHugePage() const;
    static constexpr size_t hugePageSize = hugePageBytes;

private:
    uint8_t *m_data = nullptr;
    size_t m_size = 0;
};
