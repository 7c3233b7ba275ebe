#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// Whether the process may read the byte: the system refuses to copy from a page without
// access instead of letting the process fault.
inline bool readable(const char *byte)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const bool copied = write(pipeEnds[1], byte, 1) == 1;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return copied;
}

// How many bytes of the pages of [bytes, bytes + n) take memory; SIZE_MAX when the system
// cannot tell.
inline size_t residentBytes(const char *bytes, size_t n)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> states((n + page - 1) / page);
    if (mincore(const_cast<char *>(bytes), n, states.data()) != 0)
        return SIZE_MAX;
    return page * size_t(std::count_if(states.begin(), states.end(), [](unsigned char state) { return state & 1; }));
}
