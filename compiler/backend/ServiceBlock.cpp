/*
 * Copies default settings out of the linked system code into the service record, and later writes
 * that record and the program's own values back into the current area. Fields are found through
 * the words of the program header, whose addresses Patcher turns into area positions.
 * readServiceDefaults has to run before fillServiceBlock, which writes out whatever the record
 * then holds. The check sums come last because they cover bytes that earlier steps may have
 * patched.
 */
#include "backend/ServiceBlock.h"

#include "backend/BackendState.h"
#include "backend/SystemLinking.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "platform/SystemClock.h"
#include "runfile/RunFile.h"

namespace {

// Optional fields are compared with this value first, so that their absence does not set Patcher's
// failed flag.
constexpr uint32_t unusedWord = 0xFFFFFFFF;
constexpr int maxTaskEntries = 32;
constexpr uint32_t checkBlockStart = 4096;
constexpr uint32_t checkMarker = 0x0104F47F;

// One field of the service block: the header word (or extra word) naming its address, an
// offset from it, its width and where its value comes from.
struct Patcher
{
    ProgramHeader &header;
    MemoryArea &area;
    // Set by a put that misses the area and not reset, so one message can cover all writes of a
    // Patcher.
    bool failed = false;

    // Works in 64 bits so that an overflow is noticed. With image base 0x1000 and start position
    // 0x200, address 0x1010 gives position 0x210. The output is set even when the result is false
    // and must not be used then.
    bool position(uint32_t address, uint32_t width, uint32_t &at) const
    {
        const uint64_t p = uint64_t(address) - header.imageBase + header.startPosition;
        at = uint32_t(p);
        return address >= header.imageBase && p <= UINT32_MAX && area.contains(at, width);
    }

    void put(uint32_t address, uint32_t value, int width)
    {
        uint32_t at;
        if (!position(address, uint32_t(width), at) || !area.patchValue(at, value, width))
            failed = true;
    }

    void putBytes(uint32_t address, const uint8_t *bytes, int n)
    {
        for (int i = 0; i < n; ++i)
            put(address + uint32_t(i), bytes[i], 1);
    }

    // The 2-byte field in front gets the width, not the text's own length: "AB" with width 6 is
    // stored as 6, then AB and four spaces. Longer text is cut.
    void putText(uint32_t address, const QByteArray &text, int width)
    {
        put(address, uint32_t(width), 2);
        QByteArray padded = text.left(width);
        padded.append(QByteArray(width - padded.size(), ' '));
        putBytes(address + 2, reinterpret_cast<const uint8_t *>(padded.constData()), width);
    }

    uint32_t word(int index) const { return header.addressHeader[size_t(index)]; }
    uint32_t extra(int index) const { return header.extraWords[size_t(index)]; }
};

// Record ranges that mirror the system code: header word, record offset, length.
struct RecordField
{
    int word;
    int offset;
    int length;
};

// The ranges join without gap or overlap and cover record bytes 0 to 395; 120 + 256 = 376, for
// example, is where the next one begins. Reading and writing both run over this table, so a range
// goes back where it came from.
const RecordField recordFields[] = {
    {28, 0, 34},
    {29, 34, 34},
    {30, 68, 34},
    {33, 102, 1},
    {34, 103, 4},
    {35, 107, 1},
    {36, 108, 4},
    {37, 112, 1},
    {38, 113, 1},
    {39, 114, 1},
    {40, 115, 1},
    {41, 116, 1},
    {42, 117, 1},
    {43, 118, 1},
    {44, 119, 1},
    {45, 120, 256},
    {53, 376, 4},
    {54, 380, 4},
    {55, 384, 4},
    {56, 388, 4},
    {57, 392, 4},
};

// An address of 0 means that the image has no such table. Otherwise a 2-byte entry count is
// followed by 4-byte words, which receive start and length of the standard area, then of the
// internal area.
void writeMemoryRangeTable(ProgramHeader &header, MemoryArea &area, const SystemImageFacts &image)
{
    if (image.memoryRangeTable == 0)
        return;
    const uint64_t at = uint64_t(image.memoryRangeTable) - image.systemAreaEnd + header.secondFileStart;
    if (image.memoryRangeTable < image.systemAreaEnd || !area.contains(uint32_t(at), 2)) {
        reportMessageId(MessageId::SystemFileCorrupted, image.imageName, -1);
        return;
    }
    const MemoryArea &standard = memoryArea(MemoryArea::Standard);
    const MemoryArea &internal = memoryArea(MemoryArea::Internal);
    const uint32_t entries[4] = {standard.lowestAddress(), standard.highestAddress() - standard.lowestAddress(),
                                 internal.lowestAddress(), internal.highestAddress() - internal.lowestAddress()};
    // The count comes from the system image: 2 fills in just the standard area's pair, and
    // anything above 4 is cut to the four values known here.
    const uint32_t count = qMin<uint32_t>(area.readValue(uint32_t(at), 2), 4);
    for (uint32_t k = 0; k < count; ++k) {
        if (!area.patchValue(uint32_t(at) + 2 + 4 * k, entries[k], 4)) {
            reportMessageId(MessageId::SystemFileCorrupted, image.imageName, -1);
            return;
        }
    }
}

// Up to generation 2 the block is found through a pointer at position 4353: the two words before
// its target give the block's address and the number of bytes to sum. Later generations derive
// both from the size of the second file.
void writeProgramCheckBlock(MemoryArea &area, const SystemImageFacts &image, int generation)
{
    uint64_t block = 0;
    uint64_t n = 0;
    if (generation <= 2) {
        const uint32_t pointer = area.readValue(4353, 3);
        const uint32_t q = pointer - area.base();
        if (!area.contains(4353, 3) || pointer < area.base() || q < 8 || !area.contains(q - 8, 8) || area.readValue(q - 8, 4) < area.base()) {
            reportMessageId(MessageId::SystemFileCorrupted, image.imageName, -1);
            return;
        }
        n = area.readValue(q - 4, 4);
        block = area.readValue(q - 8, 4) - area.base();
    } else {
        // 4049 is 4096 - 47, so from size 47 on the block directly follows the summed bytes: size
        // 1047 gives n = 1000 and block = 5096.
        block = uint64_t(image.secondFileSize) + 4049;
        // Without the marker the system image keeps no check block.
        if (!area.contains(uint32_t(block), 4) || area.readValue(uint32_t(block), 4) != checkMarker)
            return;
        n = image.secondFileSize >= 47 ? image.secondFileSize - 47 : 0;
    }
    // The first test keeps the offsets within the 16-byte block from wrapping.
    if (block > UINT32_MAX - 16 || !area.contains(uint32_t(block) + 4, 12) || !area.contains(checkBlockStart, uint32_t(qMin<uint64_t>(n, UINT32_MAX)))) {
        reportMessageId(MessageId::SystemFileCorrupted, image.imageName, -1);
        return;
    }
    // The system's bytes lie in memory; only a block that reaches into spilled code is read back.
    QByteArray readBack;
    const uint8_t *bytes = area.bytesAt(checkBlockStart, uint32_t(n));
    if (!bytes) {
        area.readBytes(checkBlockStart, uint32_t(n), [&readBack](const uint8_t *piece, uint32_t size) {
            readBack.append(reinterpret_cast<const char *>(piece), int(size));
        });
        // readBack is declared outside this branch, so the pointer stays valid for the sums.
        bytes = reinterpret_cast<const uint8_t *>(readBack.constData());
    }
    const CheckSums sums = programCheckSums(bytes, uint32_t(n));
    area.patchValue(uint32_t(block) + 4, sums.weighted7, 4);
    area.patchValue(uint32_t(block) + 8, sums.weighted111, 4);
    area.patchValue(uint32_t(block) + 12, sums.wordXor, 4);
}

} // namespace

// The weighted sums wrap at 32 bits. The bytes 1 and 2 give weighted7 = 7 * 1 + 9 * 2 = 25 and
// weighted111 = 111 * 1 + 127 * 2 = 365.
CheckSums programCheckSums(const uint8_t *bytes, uint32_t n)
{
    CheckSums sums;
    uint32_t w = 7;
    uint32_t v = 111;
    for (uint32_t i = 0; i < n; ++i) {
        sums.weighted7 += w * bytes[i];
        sums.weighted111 += v * bytes[i];
        // The weights run modulo 65536: 65535 is followed by 1 here and by 15 in the next line.
        w = w <= 65533 ? w + 2 : w - 65534;
        v = v <= 65519 ? v + 16 : v - 65520;
    }
    // One to three bytes left over at the end do not enter the xor.
    for (uint32_t i = 0; i + 4 <= n; i += 4)
        sums.wordXor ^= uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24;
    return sums;
}

// A false result can leave the record partly filled, as the fields are read one after another.
bool readServiceDefaults(int generation)
{
    ProgramHeader &header = backend().header;
    Patcher fields{header, currentArea()};
    ServiceRecord &record = header.service;
    for (const RecordField &field : recordFields) {
        uint32_t at;
        if (!fields.position(fields.word(field.word), uint32_t(field.length), at))
            return false;
        for (int i = 0; i < field.length; ++i)
            record.bytes[size_t(field.offset + i)] = uint8_t(fields.area.readValue(at + uint32_t(i), 1));
    }
    // These bytes lie behind the ranges of recordFields and are set here rather than read from the
    // system code.
    record.bytes[396] = 0;
    record.bytes[397] = 1;
    record.bytes[398] = generation == 4 ? 1 : 0;
    // Without this field byte 399 keeps its former value; fillServiceBlock skips it under the same
    // condition.
    if (generation == 4 && fields.extra(7) != unusedWord) {
        uint32_t at;
        if (!fields.position(fields.extra(7), 1, at))
            return false;
        record.bytes[399] = uint8_t(fields.area.readValue(at, 1));
    }
    return true;
}

void fillServiceBlock(const ServiceBlockInputs &inputs, int generation, const SystemImageFacts &image)
{
    ProgramHeader &header = backend().header;
    MemoryArea &area = currentArea();
    const ServiceRecord &record = header.service;
    Patcher p{header, area};

    p.put(p.word(64), 0, 4);
    p.put(p.word(65), header.addressTable[ProgramHeader::systemEndWord], 4);
    p.put(p.word(66), header.addressTable[ProgramHeader::reservedAreaWord], 4);
    p.put(p.word(66) + 4, inputs.flashDataStart, 4);
    p.put(p.word(66) + 8, inputs.flashDataSize, 4);

    int lastTask = 0;
    // The first zero ends the list and is written only if it is entry 0. Values 100 and 200 fill
    // entries 0 and 1 and leave lastTask at 1; the entries behind keep what the area held.
    for (int k = 0; k < maxTaskEntries; ++k) {
        const uint32_t value = k < int(inputs.taskValues.size()) ? inputs.taskValues[size_t(k)] : 0;
        if (k > 0 && value == 0)
            break;
        p.put(p.word(11) + 4 * uint32_t(k), value, 4);
        lastTask = k;
        if (value == 0)
            break;
    }
    p.put(p.word(10), uint32_t(lastTask), 1);
    // An empty slot leaves the entry in the area as it is.
    for (uint32_t slot = 0; slot < inputs.driverAddresses.size(); ++slot) {
        if (inputs.driverAddresses[slot])
            p.put(p.word(13) + 4 * slot, inputs.driverAddresses[slot], 4);
    }

    header.programId = SystemClock::random();
    p.put(p.word(14), header.programId, 4);
    currentStampBytes(header.date, header.time);
    p.putText(p.word(15), dateDigits(header.date), 6);
    p.putText(p.word(16), timeDigits(header.time), 6);
    p.putText(p.word(17), RunFile::compilerVersion, 6);
    p.put(p.word(20), 0, 2);
    p.putText(p.word(21), header.programName, 128);
    for (int word = 22; word <= 26; ++word)
        p.put(p.word(word), 0, 2);
    p.put(p.word(27), uint8_t(header.flag), 1);
    // Remembers where the record's first range lands in the area; if it lies outside, the header
    // keeps its old position.
    uint32_t securityField = 0;
    if (p.position(p.word(28), 34, securityField))
        header.securityFieldPosition = securityField;
    for (const RecordField &field : recordFields)
        p.putBytes(p.word(field.word), record.bytes.data() + field.offset, field.length);

    const uint32_t errorTexts = p.word(46);
    for (int k = 0; k < ProgramHeader::firstErrorTextCount; ++k)
        p.put(errorTexts + 4 * uint32_t(k), header.addressTable[size_t(ProgramHeader::firstErrorTextWord + k)], 4);
    // The distance to the second list is the entry count stated by the header, not the constant
    // used for the loop above.
    const uint32_t secondErrorTexts = errorTexts + 4 * p.word(ProgramHeader::firstErrorTextCountWord);
    for (int k = 0; k < ProgramHeader::secondErrorTextCount; ++k)
        p.put(secondErrorTexts + 4 * uint32_t(k), header.addressTable[size_t(ProgramHeader::secondErrorTextWord + k)], 4);

    p.put(p.word(48), 12, 4);
    p.put(p.word(49), 192, 4);
    p.put(p.word(50), inputs.firstTaskBlockEnd, 4);
    p.put(p.word(51), inputs.taskStackSize, 4);
    p.put(p.word(52), inputs.firstTaskStackEnd, 4);
    p.put(p.word(59), inputs.ramBase, 4);
    p.put(p.word(60), inputs.ramNext, 4);
    p.put(p.word(61), inputs.ramDownTop, 4);
    p.put(p.word(62), inputs.ramEnd, 4);
    p.put(p.word(70), inputs.ramBase, 4);
    p.put(p.word(71), inputs.ramEnd, 4);
    if (p.word(75) != unusedWord)
        p.put(p.word(75), inputs.layoutStart, 4);
    if (p.word(76) != unusedWord)
        p.put(p.word(76), inputs.userVariablesStart, 4);

    if (image.hasHeaderWords) {
        if (inputs.hasIdentificationArea)
            p.put(p.extra(0), header.identificationAddress, 4);
        // Ends like the task values above, but with one byte per task.
        for (int k = 0; k < maxTaskEntries; ++k) {
            const uint8_t kind = k < int(inputs.taskKinds.size()) ? inputs.taskKinds[size_t(k)] : 0;
            if (k > 0 && kind == 0)
                break;
            p.put(p.extra(1) + uint32_t(k), kind, 1);
            if (kind == 0)
                break;
        }
    }
    if (generation == 2)
        p.put(p.extra(3), inputs.interruptByte, 1);
    if (generation >= 3 && generation <= 5) {
        for (int k = 0; k < 3; ++k)
            p.put(p.extra(4 + k), record.bytes[size_t(396 + k)], 4);
    }
    if (generation == 4 && p.extra(7) != unusedWord)
        p.put(p.extra(7), record.bytes[399], 4);
    if (p.failed)
        reportMessageId(MessageId::FileNotCurrentOrCorrupted, header.headerInfoName, -1);

    writeMemoryRangeTable(header, area, image);
    // A later patch into the summed range would make the stored sums wrong.
    writeProgramCheckBlock(area, image, generation);
}
