/*
 * Parses a run file into sections, include files, line records and symbols, then answers lookups
 * on them. Reading first proves the file whole by its repeated magic and its checksum, then takes
 * the table offsets and counts from the header and checks each table's extent before touching its
 * entries. The lookups search the filled vectors in file order and return pointers into them,
 * which hold only until the image is read again, changed or destroyed.
 */
#include "RunFileImage.h"

#include "LittleEndian.h"

using LittleEndian::fits;
using LittleEndian::u16;
using LittleEndian::u32;

namespace {

constexpr int headerSize = 48;
constexpr int infoSize = 44;
constexpr int sectionRecordSize = 24;
constexpr int includeRecordSize = 268;
constexpr int includeNameSize = 256;
constexpr int lineRecordSize = 16;
constexpr int symbolSlotSize = 33;
constexpr int shortNameField = 10;
constexpr int trailerSize = 2;

// The single-lane sum of every byte in front of the stored sum: weights 1, 3, 5, ... 65535, 1, ...
uint32_t weightedSum(const QByteArray &bytes, int count)
{
    uint32_t sum = 0;
    uint32_t weight = 1;
    for (int i = 0; i < count; ++i) {
        sum += weight * uint8_t(bytes[i]);
        weight += 2;
        // After 65535 comes 65537, which wraps to 1, so the weights repeat every 32768 bytes. The
        // sum itself wraps at 32 bits, as the stored one has that width.
        if (weight > 65535)
            weight -= 65536;
    }
    return sum;
}

QByteArray zeroEnded(const QByteArray &bytes, int at, int width)
{
    const QByteArray field = bytes.mid(at, width);
    // A name that fills its field has no zero byte; the full width is then the name.
    const int end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

// Returns at the first mismatch and keeps what was read up to there, so the members form a
// complete image only after true.
bool RunFileImage::read(const QByteArray &file, QString *reason)
{
    *this = RunFileImage();
    // At least 48 + 44 + 4 + 2 = 98 bytes, which covers the reads at fixed header offsets below.
    if (file.size() < headerSize + infoSize + 4 + trailerSize)
        return fail(reason, QStringLiteral("shorter than its header"));
    magic = file.left(2);
    if (file.right(trailerSize) != magic)
        return fail(reason, QStringLiteral("the trailer is not the magic"));
    // The file ends with the 4-byte sum and the 2-byte magic; neither is part of the sum.
    const int summed = file.size() - 4 - trailerSize;
    if (weightedSum(file, summed) != u32(file, uint64_t(summed)))
        return fail(reason, QStringLiteral("the checksum does not match"));

    const int sectionCount = u16(file, 2);
    const uint32_t includeOffset = u32(file, 30);
    const uint32_t lineOffset = u32(file, 34);
    const uint32_t symbolOffset = u32(file, 38);
    const uint32_t stringOffset = u32(file, 42);
    codeTotal = u32(file, headerSize + 4);
    ramUsed = u32(file, headerSize + 16);
    const int includeCount = u16(file, headerSize + 34);
    const int lineCount = u16(file, headerSize + 36);
    const int slotCount = u16(file, headerSize + 38);

    const uint64_t tableStart = headerSize + infoSize;
    if (!fits(file, tableStart, uint64_t(sectionCount) * sectionRecordSize))
        return fail(reason, QStringLiteral("the section table runs past the end"));
    for (int i = 0; i < sectionCount; ++i) {
        const uint64_t at = tableStart + uint64_t(i) * sectionRecordSize;
        Section s;
        s.name = zeroEnded(file, int(at), 12);
        s.size = u32(file, at + 12);
        s.address = u32(file, at + 16);
        s.fileOffset = u32(file, at + 20);
        // This section keeps its size and address but gets no bytes, and its file offset is not
        // checked against the file.
        if (s.name != ".OVSERV") {
            if (!fits(file, s.fileOffset, s.size))
                return fail(reason, QStringLiteral("section %1 runs past the end").arg(QString::fromLatin1(s.name)));
            s.bytes = file.mid(int(s.fileOffset), int(s.size));
        }
        sections.push_back(s);
    }

    if (!fits(file, includeOffset, uint64_t(includeCount) * includeRecordSize))
        return fail(reason, QStringLiteral("the include-file table runs past the end"));
    for (int i = 0; i < includeCount; ++i) {
        const uint64_t at = includeOffset + uint64_t(i) * includeRecordSize;
        includeFiles.push_back({zeroEnded(file, int(at), includeNameSize), int32_t(u32(file, at + includeNameSize)),
                                int32_t(u32(file, at + includeNameSize + 4)), int32_t(u32(file, at + includeNameSize + 8))});
    }

    // The tables must follow each other without a gap: two include records at offset 1000 take 536
    // bytes, so the line table has to start at 1536.
    if (lineOffset != includeOffset + uint32_t(includeCount) * includeRecordSize || !fits(file, lineOffset, uint64_t(lineCount) * lineRecordSize))
        return fail(reason, QStringLiteral("the line table is not where it belongs"));
    for (int i = 0; i < lineCount; ++i) {
        const uint64_t at = lineOffset + uint64_t(i) * lineRecordSize;
        // Only the first 10 bytes of each 16-byte record are used.
        lines.push_back({u16(file, at), u32(file, at + 2), u32(file, at + 6)});
    }

    if (symbolOffset != lineOffset + uint32_t(lineCount) * lineRecordSize || !fits(file, symbolOffset, uint64_t(slotCount) * symbolSlotSize)
        || stringOffset != symbolOffset + uint32_t(slotCount) * symbolSlotSize || !fits(file, stringOffset, 4))
        return fail(reason, QStringLiteral("the symbol or string table is not where it belongs"));
    const uint32_t stringLength = u32(file, stringOffset);
    // The stored length counts its own 4 bytes, so a smaller value can't be valid.
    if (stringLength < 4 || !fits(file, stringOffset, stringLength))
        return fail(reason, QStringLiteral("the string table runs past the end"));
    const QByteArray strings = file.mid(int(stringOffset), int(stringLength));
    for (int slot = 0; slot < slotCount; ++slot) {
        const uint64_t at = symbolOffset + uint64_t(slot) * symbolSlotSize;
        // A first byte of 2 marks a continuation slot: it makes no symbol of its own but adds its
        // dimensions to the symbol before it.
        if (uint8_t(file[int(at)]) == 2) {
            if (symbols.empty())
                return fail(reason, QStringLiteral("a second slot without its first"));
            for (int d = 0; d < 8; ++d) {
                // Zero lengths are unused places among the eight and are left out.
                if (const uint32_t length = u32(file, at + 1 + 4 * uint64_t(d)))
                    symbols.back().dimensions.push_back(length);
            }
            continue;
        }
        Symbol s;
        // The slot number also counts continuation slots, so it can run ahead of the index in the
        // vector. Parents refer to slots, which is why it is kept.
        s.slot = slot;
        // Four zero bytes where a short name would start, followed by a nonzero offset, mean a
        // long name. The offset counts from the start of the string table, its length field
        // included.
        if (u32(file, at + 5) == 0 && uint8_t(file[int(at) + 5]) == 0 && u32(file, at + 9) != 0) {
            const uint32_t offset = u32(file, at + 9);
            if (offset >= uint32_t(strings.size()))
                return fail(reason, QStringLiteral("a long name lies outside the string table"));
            s.name = zeroEnded(strings, int(offset), strings.size() - int(offset));
        } else {
            s.name = zeroEnded(file, int(at) + 5, shortNameField);
        }
        s.kind = u16(file, at + 15);
        s.type = u16(file, at + 17);
        s.storageClass = uint8_t(file[int(at) + 19]);
        s.shape = uint8_t(file[int(at) + 20]);
        s.size = u32(file, at + 21);
        s.address = u32(file, at + 25);
        s.parent = int32_t(u32(file, at + 29));
        symbols.push_back(s);
    }
    return true;
}

const RunFileImage::Section *RunFileImage::section(const char *name) const
{
    for (const Section &s : sections) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

bool RunFileImage::sourceLine(uint32_t line, QByteArray &file, int &result) const
{
    if (line < 1)
        return false;
    const IncludeFile *chosen = nullptr;
    for (size_t i = 0; i < includeFiles.size(); ++i) {
        const IncludeFile &record = includeFiles[i];
        // A record without a name ends the list. A line that no earlier record reached then
        // belongs to the last named one, or to none if the list is empty.
        if (record.name.isEmpty()) {
            chosen = i > 0 ? &includeFiles[i - 1] : nullptr;
            break;
        }
        // The first record that reaches the line wins, so the result depends on their order. The
        // 64-bit cast keeps a negative last line from being compared as a huge unsigned number.
        if (record.lastLine >= int64_t(line)) {
            chosen = &record;
            break;
        }
    }
    if (!chosen)
        return false;
    file = chosen->name;
    result = int(line) - chosen->firstLine + chosen->lineOffset + 1;
    return true;
}

const RunFileImage::Symbol *RunFileImage::symbol(const QByteArray &name, const QByteArray &routine) const
{
    // Tasks and subroutines carry their own slot as the parent of their locals.
    int parent = -1;
    if (!routine.isEmpty()) {
        // Globals have parent -1, so an unknown routine name must not leave that value in place,
        // or the search would return a global as its local.
        parent = -2;
        for (const Symbol &s : symbols) {
            if (s.name == routine && (s.kind == routineKindTask || s.kind == routineKindSubroutine)) {
                parent = s.slot;
                break;
            }
        }
    }
    for (const Symbol &s : symbols) {
        // Tasks and subroutines are passed over, so a variable that shares its name with one is
        // still found.
        if (s.name == name && s.parent == parent && s.kind != routineKindTask && s.kind != routineKindSubroutine)
            return &s;
    }
    return nullptr;
}
