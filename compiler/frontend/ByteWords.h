#pragma once

#include <cstring>

// A word of bytes as they stand in memory, from any address.
template <class W>
W loadWord(const char *bytes)
{
    W word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}
