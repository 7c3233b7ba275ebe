#pragma once

#include "frontend/ByteWords.h"
#include "frontend/SymbolTable.h"

#include <cstdint>

// The bytes of a name of one to eight characters in one word, read in overlapping pieces:
// with its length it tells the name apart from every other. The name's key and the keyword
// check both start from it.
inline uint64_t shortNameWord(const char *bytes, int length)
{
    if (length >= 4)
        return loadWord<uint32_t>(bytes) | uint64_t(loadWord<uint32_t>(bytes + length - 4)) << 32;
    return uint64_t(uint8_t(bytes[0])) | uint64_t(uint8_t(bytes[length / 2])) << 8 | uint64_t(uint8_t(bytes[length - 1])) << 16;
}

constexpr uint64_t kNameKeyMultiplier = 0x9e3779b97f4a7c15ull;

// One step of a name's key: the high half folds down, so the low bits that pick an index
// place depend on every byte.
inline uint64_t mixNameWord(uint64_t hash, uint64_t word)
{
    hash = (hash ^ word) * kNameKeyMultiplier;
    return hash ^ hash >> 32;
}

inline NameKey keyOfShortName(uint64_t word, int length)
{
    return NameKey{uint32_t(mixNameWord(uint64_t(uint32_t(length)) * kNameKeyMultiplier, word))};
}
