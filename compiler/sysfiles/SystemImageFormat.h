#pragma once

#include <QString>
#include <cstdint>

// Layout of the system image (after descrambling, all values little-endian). Shared by the
// loader, the system-file reader and the generator of our installation.
namespace SystemImageFormat {

// First header: magic, then H0..H8 (H9..H11 only when the format number is above 2).
constexpr int magicOffset = 0;
constexpr int headerOffset = 4;
constexpr int headerWordCount = 9;
constexpr int extendedHeaderOffset = 40;
constexpr int extendedHeaderWordCount = 3;
enum HeaderWord {
    H0FileSize,
    H1SecondHeader,
    H2OperatorTable,
    H3FunctionTable,
    H4LoadTable,
    H5ElementTableA,
    H6StoreTable,
    H7ElementTableB,
    H8IndexedTable,
    H9,
    H10,
    H11MemoryRangeTable
};

// Second header, offsets from its start.
constexpr int versionTextOffset = 0;
constexpr int versionTextLength = 6;
constexpr int betaFlagOffset = 6;
constexpr int variantFlagOffset = 7;
constexpr int formatNumberOffset = 12;
constexpr int ramBaseOffset = 14;
constexpr int systemAreaEndOffset = 18;
constexpr int secondFileSizeOffset = 22;
constexpr int paddingEndOffset = 26;
constexpr int basicSecondHeaderSize = 30;
constexpr int identificationSizeOffset = 31;
constexpr int variantIdOffset = 35;
constexpr int pairTableMagicOffset = 39;
constexpr int pairTableLengthOffset = 43;
constexpr int pairTableOffset = 45;
constexpr uint32_t pairTableMagic = 0x1F518ED1;

// Format numbers above this one carry the extended header, the pair table and the flags.
constexpr int extendedFormatAbove = 2;

uint32_t magic(int generation);
bool formatAccepted(int generation, uint16_t formatNumber);
// The generation whose system-image extension the file name ends with (any letter case), else 0.
int generationOfImageName(const QString &path);
// Likewise for header-info files.
int generationOfHeaderInfoName(const QString &path);

// The second system code file: four words, the last minus the image's system-area end
// giving the offset of its own 30-byte second header.
constexpr int secondFileHeaderWords = 4;

} // namespace SystemImageFormat
