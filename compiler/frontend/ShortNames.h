#pragma once

#include "frontend/ByteWords.h"

#include <cstdint>

// A name's hash, computed once for lookups in several tables.
struct NameKey
{
    uint32_t check;
};

// The bytes of a name of one to eight characters in one word, read in overlapping pieces:
// with its length it tells the name apart from every other. The name's key and the keyword
// check are both made from it; each reads it again, which costs less than keeping it across
// the calls between them.
inline uint64_t shortNameWord(const char *bytes, int length)
{
    if (length >= 4)
        return loadWord<uint32_t>(bytes) | uint64_t(loadWord<uint32_t>(bytes + length - 4)) << 32;
    // The length is positive: halved unsigned, it takes no sign correction.
    return uint64_t(uint8_t(bytes[0])) | uint64_t(uint8_t(bytes[unsigned(length) / 2])) << 8 | uint64_t(uint8_t(bytes[length - 1])) << 16;
}

// The same word built byte by byte, for tables fixed when the program is built.
constexpr uint64_t spelledNameWord(const char *text, int length)
{
    const auto byte = [text](int i) { return uint64_t(static_cast<unsigned char>(text[i])); };
    if (length < 4)
        return byte(0) | byte(length / 2) << 8 | byte(length - 1) << 16;
    uint64_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= byte(i) << 8 * i | byte(length - 4 + i) << (32 + 8 * i);
    return word;
}
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "spelledNameWord reads bytes as loadWord does");
static_assert(spelledNameWord("AB", 2) == 0x424241 && spelledNameWord("STRING", 6) == 0x474e4952'49525453ull,
              "spelledNameWord gives the word shortNameWord loads");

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
