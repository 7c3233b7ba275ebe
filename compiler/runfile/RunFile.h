#pragma once

#include "runfile/LineRecord.h"
#include "runfile/SectionRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The run file (and with a library compile the library file): header, program-info
// block, section table, section bytes, include files, line table, symbol slots, string
// table, library relocation lists, checksum and the magic again.
namespace RunFile {

constexpr int headerSize = 48;
constexpr int programInfoSize = 44;
constexpr int sectionRecordSize = 24;
constexpr int includeRecordSize = 268;
constexpr int includeNameSize = 256;
constexpr int lineRecordSize = 16;
constexpr int symbolSlotSize = 33;
constexpr int tailSize = 6;
constexpr uint16_t fileKindWord = 2;
constexpr char compilerVersion[] = "6.1.4";

QByteArray magicOf(int generation, bool library);

struct IncludeFile
{
    QByteArray name; // absolute
    int32_t firstLine = 0;
    int32_t lastLine = 0;
    int32_t lineOffset = 0;
};

struct ProgramInfo
{
    uint16_t securityFieldPosition = 0;
    uint32_t codeTotal = 0;
    uint32_t ramSize = 0;
    uint32_t dataTotal = 0;
    uint32_t ramUsed = 0;
    uint32_t sectorSize = 0;
    uint32_t driverTotal = 0;
    uint16_t driverCount = 0;
    uint16_t includeCount = 0;
    uint16_t lineCount = 0;
    uint16_t symbolSlotCount = 0;
    uint16_t stringTableExtra = 0; // string-table length - 4, low 16 bits
};

using LineEntry = LineRecord;

// Receives a laid-out file piece by piece, in file order.
using ByteSink = std::function<void(const char *bytes, uint32_t n)>;

// The line records and the symbol table as their owners hand them to the writer while it lays
// the file out, so that no second copy of them is held beside the code image.
struct StreamedTables
{
    size_t lineCount = 0;
    // Hands over every line record, in line order.
    std::function<void(const std::function<void(const LineEntry &)> &)> forEachLine;
    uint32_t slotCount = 0;
    uint32_t stringTableLength = 4; // with its length word
    std::function<void(const ByteSink &)> writeSlots;
    // The string table behind its length word.
    std::function<void(const ByteSink &)> writeLongNames;
};

// Everything a run file holds, as the writer takes it and the reader gives it back.
struct Contents
{
    QByteArray magic;
    QDateTime compileTime; // local time
    QByteArray dateDigits; // DDMMYY as the header holds it, filled by read()
    QByteArray timeDigits; // HHMMSS
    uint32_t programId = 0;
    ProgramInfo info;
    std::vector<SectionRecord> sections;  // extra = file offset (".OVSERV": RAM base)
    std::vector<QByteArray> sectionBytes; // one per section, empty for ".OVSERV"
    // Where set, asked first for the bytes of each section: true where it has handed them over
    // itself, in order and in pieces, false where they are in sectionBytes. The reader never
    // sets it.
    std::function<bool(size_t section, const ByteSink &sink)> sectionSource;
    std::vector<IncludeFile> includes;
    std::vector<LineEntry> lines;
    QByteArray symbolSlots;
    QByteArray stringTable; // with its length word
    // Written, where set, in place of the three tables above; the reader never sets it.
    const StreamedTables *streamed = nullptr;
    bool hasRelocations = false;
    std::vector<uint32_t> fixups;
    std::vector<uint32_t> operandAddresses;
};

// How many line records and symbol slots the contents hold, wherever they take them from.
size_t lineCountOf(const Contents &contents);
size_t symbolSlotCountOf(const Contents &contents);

// The bytes before the checksum, with the header's table offsets and the sections' file
// offsets filled in from the contents; the first form hands them over in pieces of bounded
// size beside the section images themselves.
void layOut(Contents &contents, const ByteSink &sink);
QByteArray layOut(Contents &contents);

// What follows the bytes laid out: their checksum and the magic again.
QByteArray envelopeTail(const QByteArray &magic, uint32_t checksum);

// The checksum over everything before the tail and the one stored in the tail; both 0 for a
// file too short to hold a tail.
struct Checksums
{
    uint32_t computed = 0;
    uint32_t stored = 0;
};
Checksums checksumsOf(const QByteArray &file);

// Parses and checks a whole run or library file; false with a reason when any part,
// offset, count, checksum or the trailer does not fit.
bool read(const QByteArray &file, Contents &contents, QString *reason);

} // namespace RunFile
