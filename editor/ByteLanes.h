#pragma once

#include <cstring>

// Sixteen bytes that the processor compares at once with its vector instructions; a comparison
// gives all ones in a lane where it holds, 255 as a byte.
using ByteLanes = unsigned char __attribute__((vector_size(16)));

inline ByteLanes byteLanesAt(const char *data)
{
    ByteLanes lanes;
    memcpy(&lanes, data, sizeof lanes);
    return lanes;
}

inline bool anyLane(ByteLanes lanes)
{
    unsigned long long halves[2];
    memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}
