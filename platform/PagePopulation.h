#pragma once

#include <cstddef>

// Gives the pages holding bytes [begin, end) from `base` memory now, in one call, where first
// writes would otherwise fault once per page; where the system cannot (false), they come at
// first touch. An empty range asks nothing and succeeds.
bool populatePages(void *base, size_t begin, size_t end);
// The same for a block from the heap that is about to be written whole, for the pages that lie
// wholly inside its `bytes` bytes: the pages of its two ends hold the allocator's own records,
// which it touched already. A block within a page or two asks nothing.
bool populateBlock(void *data, size_t bytes);
