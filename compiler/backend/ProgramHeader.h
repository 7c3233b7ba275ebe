#pragma once

#include "common/Arena.h"
#include "common/RuntimeErrorTexts.h"
#include "runfile/CompileTime.h"

#include <QByteArray>
#include <array>
#include <cstdint>

// The program's parameter block inside the system code, as the pseudo-instructions set it.
struct ServiceRecord
{
    static constexpr int size = 400;
    std::array<uint8_t, size> bytes{};

    uint32_t value(int offset, int width) const;
};

// Everything the linking of the system files and of the sections learns about the program
// image: the addresses the service block receives and where to write them.
struct ProgramHeader
{
    // The run-time error texts fall into a first and a second table; the address table keeps
    // the texts' addresses in that order.
    static constexpr int firstErrorTextCount = 112;
    static constexpr int secondErrorTextCount = RuntimeErrorTexts::slotCount - firstErrorTextCount;
    static constexpr int firstErrorTextWord = 6;
    static constexpr int secondErrorTextWord = firstErrorTextWord + firstErrorTextCount;
    static constexpr int addressTableWords = secondErrorTextWord + secondErrorTextCount;
    static constexpr int addressHeaderWords = 77;
    // The one address-header word that holds no address: the first error table's length in
    // words, which places the second table behind it.
    static constexpr int firstErrorTextCountWord = 47;
    static constexpr int extraWordCount = 8;
    static constexpr int systemEndWord = 3;
    static constexpr int reservedAreaWord = 5;

    uint32_t programId = 0;
    DateBytes date;
    TimeBytes time;
    QByteArray programName; // upper-case output base with the run-file extension
    char flag = 'Y';
    std::array<uint32_t, addressTableWords> addressTable{};
    std::array<uint32_t, addressHeaderWords> addressHeader{};
    std::array<uint32_t, extraWordCount> extraWords{};
    ServiceRecord service;

    // Patch origin: a service field at target address A lies at A - imageBase + startPosition.
    uint32_t imageBase = 0;
    uint32_t startPosition = 0;
    uint32_t secondFileStart = 0;
    uint32_t dataStart = 0; // current address before the system files
    uint32_t identificationAddress = 0;
    uint32_t identificationFiller = 0;
    uint32_t securityFieldPosition = 0;
    QByteArray headerInfoName;
};

// A fresh header for the compile with the given output base (path without extension).
void initProgramHeader(const QByteArray &outputBase, const QByteArray &runFileExtension);
