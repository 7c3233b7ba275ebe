#pragma once

#include <cstddef>

// Gives the pages holding bytes [begin, end) from `base` memory now, in one call, where first
// writes would otherwise fault once per page; where the system cannot (false), they come at
// first touch. An empty range asks nothing and succeeds.
bool populatePages(void *base, size_t begin, size_t end);
// The same for a block from the heap that is about to be written whole, for the pages that lie
// wholly inside its `bytes` bytes: the partial pages at its ends are left to fault (the first
// holds the allocator's own record, touched already), and a block that holds no whole page
// asks nothing.
bool populateBlock(void *data, size_t bytes);
// Gives the pages that lie wholly inside [data, data + bytes) back to the system, for a block
// whose bytes there are never read again; should they be, they read as zero.
void discardWholePages(const void *data, size_t bytes);
// Offers the huge pages that lie wholly inside [data, data + bytes) to the system for a block
// that is about to be written whole: a populate or a first write then takes a huge page at a
// time. Where the block holds none, or the system gives none, the pages stay small.
void offerHugePages(void *data, size_t bytes);
// The size of a huge page, to which a block's release is rounded so that none is split.
constexpr size_t hugePageBytes = 2 * 1024 * 1024;
