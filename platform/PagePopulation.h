#pragma once

#include <cstddef>

// Gives the pages holding bytes [begin, end) from `base` memory now, in one call, where first
// writes would otherwise fault once per page; where the system cannot (false), they come at
// first touch. An empty range asks nothing and succeeds.
bool populatePages(void *base, size_t begin, size_t end);
