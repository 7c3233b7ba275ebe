#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>

struct TargetOptions;

// What the linking of the system files needs of the loaded system image.
struct SystemImageFacts
{
    QByteArray imageName;
    QByteArray secondFileName;
    bool hasHeaderWords = false;   // header words A and B: format number above 2
    uint32_t systemAreaEnd = 0;    // second header, offset 18
    uint32_t secondFileSize = 0;   // offset 22
    uint32_t paddingEnd = 0;       // offset 26
    uint32_t memoryRangeTable = 0; // H11
    uint32_t identificationAreaSize = 0;
    // Appends the second system code file to the current area; false when it failed.
    std::function<bool()> appendSecondSystemFile;
};

// The header-info file after descrambling.
struct HeaderInfo
{
    uint32_t imageBase = 0;
    uint32_t headerLength = 0;
    std::array<uint32_t, 77> addressHeader{};
    std::array<uint32_t, 8> extraWords{};
    bool setsInternalArea = false;
    uint32_t internalBase = 0;
    uint32_t internalSize = 0;
    QByteArray systemCode;
};

// False when the file is too short for its header or its header for the words of the
// generation.
bool decodeHeaderInfo(const QByteArray &plain, int generation, bool headerWords, HeaderInfo &info);

// Appends the system code, the second system code file, the paddings, the marker bytes and
// the run-time error texts to the current area from `startPosition` on, and fills the
// program header's address words and service-record defaults. Every failure is reported;
// false when the program image cannot be built on.
bool linkSystemFiles(uint32_t startPosition, const TargetOptions &options, const SystemImageFacts &image);
