#pragma once

#include <cstdint>
#include <cstring>

// A word of bytes as they stand in memory, from any address.
template <class W>
W loadWord(const char *bytes)
{
    W word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

// One in every byte of a word: times a byte, it puts that byte in every byte.
constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// A word at a time: the bytes that do not fill a word are compared in overlapping pieces, so
// that no byte after either spelling is read.
inline bool sameBytes(const char *a, const char *b, int length)
{
    if (length >= 8) {
        for (int i = 0; i + 8 < length; i += 8) {
            if (loadWord<uint64_t>(a + i) != loadWord<uint64_t>(b + i))
                return false;
        }
        return loadWord<uint64_t>(a + length - 8) == loadWord<uint64_t>(b + length - 8);
    }
    if (length >= 4)
        return loadWord<uint32_t>(a) == loadWord<uint32_t>(b) && loadWord<uint32_t>(a + length - 4) == loadWord<uint32_t>(b + length - 4);
    if (length >= 2)
        return loadWord<uint16_t>(a) == loadWord<uint16_t>(b) && a[length - 1] == b[length - 1];
    return length == 0 || a[0] == b[0];
}
