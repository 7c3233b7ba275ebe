#pragma once

#include <cstddef>
#include <memory>

// Memory for a large working set that is filled once: a region the size of one huge page,
// aligned to it and offered to the kernel for a huge page, so that filling it costs one
// page fault instead of one per small page. Where the kernel has no huge page to give, the
// region works with small pages as any other memory.
namespace HugePageRegion {

constexpr size_t size = 2 * 1024 * 1024;

// A region of `size` bytes, unmapped when the last reference goes; null when none can be mapped.
std::shared_ptr<char> allocate();

} // namespace HugePageRegion
