#pragma once

#include <QString>
#include <cstdint>

// The fixed part of a device-driver file, as its writer, the header reader and the linking
// walk it. Numbers are little-endian in the descrambled file; the aligned kinds (3, 4, 5)
// keep some fields at offsets that are multiples of 4.
namespace DriverFileFormat {

struct Kind
{
    const char *suffix; // without the dot, lower case
    uint32_t magic;
    int code;
    uint32_t versionMagic;
    int generation;
};

constexpr int headerWordCount = 8;
constexpr int headerOffset = 4;
constexpr int fixedHeaderEnd = headerOffset + 4 * headerWordCount;
constexpr int versionBlockSize = 22;
constexpr int skippedAfterVersion = 42;
constexpr int addressWordCount = 24;
constexpr int ramRequestCount = 3;
constexpr int entryCount = 10;
constexpr int tailSize = 17;
// Address words that the linking leaves as they are.
constexpr uint32_t unrelocatedWord = 0xFFFF;

// The kind named by a suffix (any letter case) and a magic; nullptr when none matches.
const Kind *kindOf(const QString &suffix, uint32_t magic);
// The kind of a generation's driver files (the code of the plus generation is 5, that of the
// fourth generation 4).
const Kind &kindOfGeneration(int generation);
bool isAligned(int kindCode);
// A position raised to the next multiple of n (a power of two) for the aligned kinds.
uint64_t align(uint64_t position, int kindCode, uint64_t n = 4);

} // namespace DriverFileFormat
