/*
 * Writes and reads run files. layOut first settles each offset and count, then sends the blocks to
 * a sink in file order; envelopeTail builds the closing checksum and magic separately, from a
 * checksum that the caller supplies. read goes the other way: it proves the envelope, then parses
 * block after block, each step relying on limits that earlier steps have checked. The first
 * failure stores a reason and ends the read, leaving the contents partly filled.
 */
#include "runfile/RunFile.h"

#include "runfile/ByteView.h"
#include "runfile/ByteWriter.h"
#include "runfile/CompileTime.h"
#include "runfile/WeightedChecksum.h"

#include <QtEndian>

#include <algorithm>

namespace RunFile {

namespace {

const char serviceSection[] = ".OVSERV";
const char *const magics[] = {"GI", "G2", "G3", "GP", "G4"};
const char libraryMagic[] = "GL";

// The result has exactly size bytes: a longer text loses its end, a shorter one is filled up, so
// "GI" padded to 6 gets four fill characters.
QByteArray padded(const QByteArray &text, int size, char fill)
{
    QByteArray out = text.left(size);
    out.append(QByteArray(size - out.size(), fill));
    return out;
}

// A name field cut at its first zero byte.
QByteArray nameOf(const QByteArray &field)
{
    // A name as long as its field has no zero byte behind it; then the whole field is the name.
    const int zero = field.indexOf('\0');
    return field.left(zero < 0 ? field.size() : zero);
}

// The first byte behind the section table. Both layOut and readSections count the section offsets
// from here, so the two cannot drift apart.
uint32_t sectionDataStart(size_t sectionCount)
{
    return uint32_t(headerSize + programInfoSize + sectionRecordSize * sectionCount);
}

// Returns false whether or not the caller wants a reason, so that a check can report and leave in
// one statement.
bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

// Where the header says the tables begin.
struct TableOffsets
{
    uint32_t include = 0;
    uint32_t line = 0;
    uint32_t symbol = 0;
    uint32_t string = 0;
};

// Blocks of at least this size go to the sink as they are; smaller pieces join the buffer.
constexpr int directSize = 4096;

// Gathers the small fields in a buffer of bounded size and hands large blocks (the section
// images, the symbol slots) to the sink as they are, so that the file is never held whole.
class PieceWriter
{
public:
    // fieldBytes: how many bytes of small fields the file holds in all, so that the buffer's
    // pages that they fill come in one call.
    PieceWriter(const ByteSink &sink, uint64_t fieldBytes)
        : m_sink(sink)
    {
        // spill tests the buffer only after a record or block has been added, hence the extra
        // room: at 16383 bytes nothing is passed on yet, and a small block of 4095 bytes may still
        // follow.
        m_fields.reserve(bufferSize + fieldsPerSpill, uint32_t(std::min<uint64_t>(fieldBytes, bufferSize + fieldsPerSpill)));
    }
    ByteWriter &fields() { return m_fields; }
    // Called between records: passes the buffer on once it is full.
    void spill()
    {
        if (m_fields.position() >= bufferSize)
            flush();
    }
    void block(const QByteArray &bytes) { block(bytes.constData(), uint32_t(bytes.size())); }
    void block(const char *bytes, uint32_t n)
    {
        if (n < directSize) {
            m_fields.raw(reinterpret_cast<const uint8_t *>(bytes), n);
            spill();
            return;
        }
        // The buffered fields stand before this block in the file, so they must reach the sink
        // first.
        flush();
        m_sink(bytes, n);
    }
    void flush()
    {
        if (m_fields.position() > 0)
            m_sink(m_fields.bytes().constData(), m_fields.position());
        m_fields.clear();
    }

private:
    // Small: the file is written at the compile's memory peak, beside the whole code image.
    static constexpr uint32_t bufferSize = 16 * 1024;
    // The most that one record, one batch of line records or one small block adds beyond a
    // full buffer.
    static constexpr uint32_t fieldsPerSpill = includeRecordSize + directSize;
    // Only a reference is kept: the sink has to outlive the writer.
    const ByteSink &m_sink;
    ByteWriter m_fields;
};

// Each block of the file has a writer and, below it, its reader, which checks what the
// writer guarantees.

// Envelope: the magic at the start, the checksum and the magic again at the end.

bool readEnvelope(const QByteArray &file, Contents &contents, QString *reason)
{
    // Header, program information and tail are present in even the smallest file. The tables
    // between them are checked later, against their own counts.
    if (uint64_t(file.size()) < uint64_t(headerSize + programInfoSize + tailSize))
        return fail(reason, QStringLiteral("file too short"));
    contents.magic = file.left(2);
    bool known = contents.magic == libraryMagic;
    for (const char *magic : magics)
        known = known || contents.magic == magic;
    if (!known)
        return fail(reason, QStringLiteral("unknown magic"));
    if (file.right(2) != contents.magic)
        return fail(reason, QStringLiteral("trailer does not repeat the magic"));
    // The checksum is compared before any other field is parsed, so a damaged file is reported as
    // such and not by whatever odd value it holds.
    const Checksums sums = checksumsOf(file);
    if (sums.computed != sums.stored)
        return fail(reason, QStringLiteral("checksum does not match"));
    return true;
}

// Header: magic, section count, stamp, program id, date, time, compiler version, the table
// offsets and the file kind.

void writeHeader(ByteWriter &out, const Contents &contents, const TableOffsets &offsets)
{
    const QDate date = contents.compileTime.date();
    const QTime time = contents.compileTime.time();
    // The parts of compileTime are taken as they show and stampToTime reads them as local time, so
    // compileTime has to be a local time. Milliseconds are lost.
    DateBytes dateBytes;
    dateBytes.year = date.year();
    dateBytes.day = static_cast<signed char>(date.day());
    dateBytes.month = static_cast<signed char>(date.month());
    TimeBytes timeBytes;
    timeBytes.hour = static_cast<unsigned char>(time.hour());
    timeBytes.minute = static_cast<unsigned char>(time.minute());
    timeBytes.second = static_cast<unsigned char>(time.second());
    // The fields from here to the file kind add up to 48 bytes. headerSize must agree, because
    // readProgramInfo starts at that position, and readHeader must take the fields in the same
    // order.
    out.raw(padded(contents.magic, 2, ' '));
    out.u16(uint16_t(contents.sections.size()));
    out.u32(stampToTime(dateBytes, timeBytes));
    out.u32(contents.programId);
    out.raw(dateDigits(dateBytes));
    out.raw(timeDigits(timeBytes));
    out.raw(padded(compilerVersion, 6, ' '));
    out.u32(offsets.include);
    out.u32(offsets.line);
    out.u32(offsets.symbol);
    out.u32(offsets.string);
    out.u16(fileKindWord);
}

bool readHeader(const ByteView &view, Contents &contents, uint16_t &sectionCount, TableOffsets &offsets, QString *reason)
{
    // Position 2 is behind the magic, which readEnvelope has already taken.
    ByteCursor header(view, 2);
    sectionCount = header.u16();
    const uint32_t stamp = header.u32();
    // The stamp becomes the local time of the reading machine. In another time zone it can differ
    // from the date and time digits, which are kept as they stand and not compared with it.
    contents.compileTime = QDateTime::fromSecsSinceEpoch(stamp, Qt::LocalTime);
    contents.programId = header.u32();
    const QByteArray date = header.bytes(6);
    const QByteArray time = header.bytes(6);
    const QByteArray version = header.bytes(6);
    offsets.include = header.u32();
    offsets.line = header.u32();
    offsets.symbol = header.u32();
    offsets.string = header.u32();
    const uint16_t kindWord = header.u16();
    const auto digits = [](const QByteArray &text) {
        // A failed read gives an empty text, which the size test turns away; all_of alone would
        // accept it.
        return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(date) || !digits(time))
        return fail(reason, QStringLiteral("date or time text is not six digits"));
    contents.dateDigits = date;
    contents.timeDigits = time;
    if (version != padded(compilerVersion, 6, ' ') || kindWord != fileKindWord)
        return fail(reason, QStringLiteral("unknown compiler version or file kind"));
    return header.ok() || fail(reason, QStringLiteral("file too short"));
}

// Program information: sizes, counts and fixed words, marked "3A".

void writeProgramInfo(ByteWriter &out, const ProgramInfo &info)
{
    // The fields make 44 bytes: 2 + 2, six values of 4 and eight words of 2. The section table
    // starts behind them, so a new field here also changes programInfoSize and the reader.
    out.u16(info.securityFieldPosition);
    out.raw("3A");
    out.u32(info.codeTotal);
    out.u32(info.ramSize);
    out.u32(info.dataTotal);
    out.u32(info.ramUsed);
    out.u32(info.sectorSize);
    out.u32(info.driverTotal);
    out.u16(1);
    out.u16(1);
    out.u16(info.driverCount);
    out.u16(info.includeCount);
    out.u16(info.lineCount);
    out.u16(info.symbolSlotCount);
    out.u16(0);
    out.u16(info.stringTableExtra);
}

bool readProgramInfo(const ByteView &view, ProgramInfo &info, QString *reason)
{
    ByteCursor in(view, headerSize);
    info.securityFieldPosition = in.u16();
    if (in.bytes(2) != "3A")
        return fail(reason, QStringLiteral("program-info block not marked"));
    info.codeTotal = in.u32();
    info.ramSize = in.u32();
    info.dataTotal = in.u32();
    info.ramUsed = in.u32();
    info.sectorSize = in.u32();
    info.driverTotal = in.u32();
    // If the first word is wrong the second is not read, which leaves the cursor short; that does
    // not matter, as the read ends here.
    if (in.u16() != 1 || in.u16() != 1)
        return fail(reason, QStringLiteral("program-info block has unknown fixed words"));
    info.driverCount = in.u16();
    info.includeCount = in.u16();
    info.lineCount = in.u16();
    info.symbolSlotCount = in.u16();
    if (in.u16() != 0)
        return fail(reason, QStringLiteral("program-info block has unknown fixed words"));
    info.stringTableExtra = in.u16();
    return in.ok() || fail(reason, QStringLiteral("file too short"));
}

// Sections: the table of records, then the bytes of every section but the service section,
// one after the other.

void writeSections(PieceWriter &pieces, const Contents &contents)
{
    ByteWriter &out = pieces.fields();
    for (const SectionRecord &section : contents.sections) {
        // A record is 12 + 3 * 4 = 24 bytes, and a name beyond 12 bytes loses its end. For a
        // section with bytes, extra is the file offset that layOut has set just before.
        out.raw(padded(section.name, 12, '\0'));
        out.u32(section.size);
        out.u32(section.address);
        out.u32(section.extra);
    }
    const ByteSink piece = [&pieces](const char *bytes, uint32_t n) { pieces.block(bytes, n); };
    for (size_t i = 0; i < contents.sections.size(); ++i) {
        // A source that returns true has delivered the bytes through piece. With no source, or on
        // false, the stored bytes are written instead, so a source must not return false after
        // passing bytes on: the section would then hold both.
        if (contents.sections[i].name != serviceSection && !(contents.sectionSource && contents.sectionSource(i, piece)))
            pieces.block(contents.sectionBytes[i]);
    }
}

// dataEnd: where the section bytes end.
bool readSections(const QByteArray &file, uint16_t count, uint64_t end, Contents &contents, uint64_t &dataEnd, QString *reason)
{
    const ByteView view(file);
    ByteCursor table(view, headerSize + programInfoSize);
    // The whole table is tested before the loop, so a large count cannot fill the lists from a
    // file that is too short for it.
    if (!table.has(uint64_t(sectionRecordSize) * count))
        return fail(reason, QStringLiteral("section table runs past the end"));
    // Runs along as the expected offset of the next section. With a start of S, sections of 100
    // and 50 bytes must carry S and S + 100, and dataEnd finishes at S + 150.
    dataEnd = sectionDataStart(count);
    for (int i = 0; i < count; ++i) {
        SectionRecord section;
        section.name = nameOf(table.bytes(12));
        section.size = table.u32();
        section.address = table.u32();
        section.extra = table.u32();
        QByteArray bytes;
        if (section.name != serviceSection) {
            if (section.extra != dataEnd)
                return fail(reason, QStringLiteral("section %1 is not at its file offset").arg(i));
            // dataEnd has 64 bits, so a size near 4 GiB cannot wrap the sum round to a small
            // number. Once this holds, both values also fit the int that mid takes, since the
            // file's own size is one.
            if (dataEnd + section.size > end)
                return fail(reason, QStringLiteral("section %1 runs past the end").arg(i));
            bytes = file.mid(int(dataEnd), int(section.size));
            dataEnd += section.size;
        } else if (section.size != 0) {
            return fail(reason, QStringLiteral("service section has bytes"));
        }
        // The service section is added as well, with empty bytes, so that the same index fits both
        // lists.
        contents.sections.push_back(section);
        contents.sectionBytes.push_back(bytes);
    }
    return table.ok() || fail(reason, QStringLiteral("file too short"));
}

// The tables behind the sections lie where the header says, one after the other, sized by
// the program information's counts.
bool checkTableOffsets(const ProgramInfo &info, const TableOffsets &offsets, uint64_t sectionStart, uint64_t dataEnd,
                       uint64_t end, QString *reason)
{
    // Summed in 64 bits: three 32-bit totals could otherwise wrap and match by chance.
    if (uint64_t(info.codeTotal) + info.dataTotal + info.driverTotal != dataEnd - sectionStart)
        return fail(reason, QStringLiteral("code, data and driver totals differ from the sections"));
    if (offsets.include != dataEnd)
        return fail(reason, QStringLiteral("include-file table is not behind the sections"));
    // Each table has to begin exactly where the one before it ends, which is what later lets read
    // run through them with one cursor. The products are 64-bit, so large counts cannot wrap.
    if (uint64_t(offsets.line) != uint64_t(offsets.include) + uint64_t(includeRecordSize) * info.includeCount
        || uint64_t(offsets.symbol) != uint64_t(offsets.line) + uint64_t(lineRecordSize) * info.lineCount
        || uint64_t(offsets.string) != uint64_t(offsets.symbol) + uint64_t(symbolSlotSize) * info.symbolSlotCount)
        return fail(reason, QStringLiteral("table offsets differ from the table sizes"));
    // The 4 bytes are the string table's length word, which must lie before the tail; readStrings
    // checks the rest of that table.
    if (uint64_t(offsets.string) + 4 > end)
        return fail(reason, QStringLiteral("tables run past the end"));
    return true;
}

// Include files: the name in a zero-padded field, the first and last line and the offset.

void writeIncludes(PieceWriter &pieces, const std::vector<IncludeFile> &includes)
{
    ByteWriter &out = pieces.fields();
    for (const IncludeFile &include : includes) {
        out.raw(padded(include.name, includeNameSize, '\0'));
        // Negative numbers are stored as their bit pattern, -1 as 0xFFFFFFFF, and the reader's
        // cast to int32_t brings them back.
        out.u32(uint32_t(include.firstLine));
        out.u32(uint32_t(include.lastLine));
        out.u32(uint32_t(include.lineOffset));
        pieces.spill();
    }
}

bool readIncludes(ByteCursor &in, uint16_t count, std::vector<IncludeFile> &includes, QString *reason)
{
    for (int i = 0; i < count; ++i) {
        IncludeFile include;
        include.name = nameOf(in.bytes(includeNameSize));
        include.firstLine = int32_t(in.u32());
        include.lastLine = int32_t(in.u32());
        include.lineOffset = int32_t(in.u32());
        includes.push_back(include);
    }
    return in.ok() || fail(reason, QStringLiteral("file too short"));
}

// Lines: kind, line and value, zero-padded to the record size.

void writeLines(PieceWriter &pieces, const Contents &contents)
{
    ByteWriter &out = pieces.fields();
    // Laid out in place and appended a batch at a time: the table holds up to 65535 records.
    // Only a record's first ten bytes are written: the rest of the batch stays zero.
    constexpr size_t linesPerBatch = directSize / lineRecordSize;
    uint8_t batch[linesPerBatch * lineRecordSize] = {};
    size_t inBatch = 0;
    const auto addLine = [&](const LineEntry &line) {
        uint8_t *record = batch + inBatch * lineRecordSize;
        qToLittleEndian<uint16_t>(line.kind, record);
        qToLittleEndian<uint32_t>(uint32_t(line.line), record + 2);
        qToLittleEndian<uint32_t>(line.value, record + 6);
        // A full batch is 4096 / 16 = 256 records. It is not cleared afterwards, because the next
        // records overwrite the same ten bytes.
        if (++inBatch == linesPerBatch) {
            out.raw(batch, uint32_t(inBatch * lineRecordSize));
            pieces.spill();
            inBatch = 0;
        }
    };
    // Streamed tables replace contents.lines, which is then not looked at.
    if (contents.streamed) {
        contents.streamed->forEachLine(addLine);
    } else {
        for (const LineEntry &line : contents.lines)
            addLine(line);
    }
    // The last, partly filled batch: 600 records leave 600 - 2 * 256 = 88 for it.
    if (inBatch > 0) {
        out.raw(batch, uint32_t(inBatch * lineRecordSize));
        pieces.spill();
    }
}

bool readLines(ByteCursor &in, uint16_t count, std::vector<LineEntry> &lines, QString *reason)
{
    for (int i = 0; i < count; ++i) {
        LineEntry line;
        line.kind = in.u16();
        line.line = int32_t(in.u32());
        line.value = in.u32();
        if (in.u16() != 0 || in.u32() != 0)
            return fail(reason, QStringLiteral("line record %1 has unknown fields").arg(i));
        lines.push_back(line);
    }
    return in.ok() || fail(reason, QStringLiteral("file too short"));
}

// Strings: the symbol slots, then the string table behind its length word.

void writeStrings(PieceWriter &pieces, const Contents &contents, uint32_t stringTableLength)
{
    if (const StreamedTables *streamed = contents.streamed) {
        ByteWriter &out = pieces.fields();
        const ByteSink toFields = [&](const char *bytes, uint32_t n) {
            out.raw(reinterpret_cast<const uint8_t *>(bytes), n);
            pieces.spill();
        };
        // writeSlots has to deliver slotCount whole slots, and writeLongNames stringTableLength -
        // 4 bytes, because the offsets and the length word were worked out from these numbers
        // before anything was written.
        streamed->writeSlots(toFields);
        out.u32(stringTableLength);
        streamed->writeLongNames(toFields);
    } else {
        // The stored string table begins with its own length word, so none is written here, unlike
        // in the streamed case.
        pieces.block(contents.symbolSlots);
        pieces.block(contents.stringTable);
    }
}

// stringsEnd: where the string table ends.
bool readStrings(const QByteArray &file, ByteCursor &tables, const ProgramInfo &info, uint32_t stringOffset, uint64_t end,
                 Contents &contents, uint64_t &stringsEnd, QString *reason)
{
    // The cursor has just passed the line records and so stands at the first symbol slot.
    contents.symbolSlots = tables.bytes(uint64_t(symbolSlotSize) * info.symbolSlotCount);
    const ByteView view(file);
    ByteCursor strings(view, stringOffset);
    const uint32_t stringLength = strings.u32();
    // The length counts its own four bytes, so 4 means an empty table and a smaller number is
    // refused before the subtraction matters. The program information keeps only the low 16 bits
    // of the rest: a length of 70004 leaves 70000, which is compared as 4464.
    if (stringLength < 4 || uint64_t(stringOffset) + stringLength > end || uint16_t(stringLength - 4) != info.stringTableExtra)
        return fail(reason, QStringLiteral("string table length does not fit"));
    contents.stringTable = file.mid(int(stringOffset), int(stringLength));
    stringsEnd = uint64_t(stringOffset) + stringLength;
    return (tables.ok() && strings.ok()) || fail(reason, QStringLiteral("file too short"));
}

// Relocations, in library files only: the positions of code addresses, then of RAM
// addresses, each list behind its count and its entry width 4.

void writeRelocations(PieceWriter &pieces, const Contents &contents)
{
    ByteWriter &out = pieces.fields();
    // Nothing in the file tells the lists apart but their order, so the reader must go through
    // them in the same one. Three addresses take 8 + 3 * 4 = 20 bytes.
    for (const std::vector<uint32_t> *list : {&contents.fixups, &contents.operandAddresses}) {
        out.u32(uint32_t(list->size()));
        out.u32(4);
        for (uint32_t value : *list) {
            out.u32(value);
            pieces.spill();
        }
    }
}

bool readRelocations(ByteCursor &in, uint64_t end, Contents &contents, QString *reason)
{
    // Set even when both lists turn out empty, so that laying these contents out again writes the
    // two list heads as well.
    contents.hasRelocations = true;
    for (std::vector<uint32_t> *list : {&contents.fixups, &contents.operandAddresses}) {
        const uint32_t count = in.u32();
        // has measures against the whole file, tail included; the last test stops the list at the
        // tail. Both come before the loop, so a false count adds no entries.
        if (in.u32() != 4 || !in.has(uint64_t(count) * 4) || in.position() + uint64_t(count) * 4 > end)
            return fail(reason, QStringLiteral("relocation list does not fit"));
        for (uint32_t i = 0; i < count; ++i)
            list->push_back(in.u32());
    }
    return in.ok() || fail(reason, QStringLiteral("file too short"));
}

} // namespace

QByteArray magicOf(int generation, bool library)
{
    if (library)
        return libraryMagic;
    // Generation 5 gives "G4", the last entry, and a number outside 1 to 5 is treated as
    // generation 1.
    return magics[(generation >= 1 && generation <= 5 ? generation : 1) - 1];
}

size_t lineCountOf(const Contents &contents)
{
    return contents.streamed ? contents.streamed->lineCount : contents.lines.size();
}

size_t symbolSlotCountOf(const Contents &contents)
{
    return contents.streamed ? contents.streamed->slotCount : size_t(contents.symbolSlots.size()) / symbolSlotSize;
}

// Produces the file without its tail and changes contents on the way: section offsets, table
// counts and an empty string table are filled in. The size totals in info stay the caller's task,
// and checkTableOffsets refuses a file whose code, data and driver totals do not add up to its
// section bytes. Each section's size must also match the bytes delivered for it.
void layOut(Contents &contents, const ByteSink &sink)
{
    const size_t n = contents.sections.size();
    uint32_t offset = sectionDataStart(n);
    for (SectionRecord &section : contents.sections) {
        // The service section takes no room in the file: the offset stays where it is and its
        // extra keeps the caller's value.
        if (section.name == serviceSection)
            continue;
        section.extra = offset;
        offset += section.size;
    }
    const StreamedTables *streamed = contents.streamed;
    // Even an empty string table needs its length word, which counts itself and so holds 4.
    if (!streamed && contents.stringTable.isEmpty()) {
        ByteWriter lengthOnly;
        lengthOnly.u32(4);
        contents.stringTable = lengthOnly.bytes();
    }
    const size_t lineCount = lineCountOf(contents);
    // Stored symbolSlots must consist of whole slots: the count is rounded down, while
    // writeStrings sends all the bytes, and a remainder would push the string table away from its
    // offset.
    const uint32_t slotBytes = uint32_t(symbolSlotCountOf(contents)) * uint32_t(symbolSlotSize);
    const uint32_t stringTableLength = streamed ? streamed->stringTableLength : uint32_t(contents.stringTable.size());
    ProgramInfo &info = contents.info;
    // The counts have 16 bits, but the offsets below use the full numbers. More than 65535 entries
    // in a table would make the two disagree, and checkTableOffsets would refuse the file.
    info.includeCount = uint16_t(contents.includes.size());
    info.lineCount = uint16_t(lineCount);
    info.symbolSlotCount = uint16_t(slotBytes / symbolSlotSize);
    info.stringTableExtra = uint16_t(stringTableLength - 4);

    TableOffsets offsets;
    // After the loop, offset stands behind the last section's bytes, where the include table
    // begins.
    offsets.include = offset;
    offsets.line = offsets.include + includeRecordSize * uint32_t(contents.includes.size());
    offsets.symbol = offsets.line + lineRecordSize * uint32_t(lineCount);
    offsets.string = offsets.symbol + slotBytes;

    // The 16 bytes are the two list heads, a count and an entry width each. With 3 and 2 addresses
    // the sum is 16 + 4 * 5 = 36.
    const uint64_t relocationBytes = contents.hasRelocations ? 16 + 4 * uint64_t(contents.fixups.size() + contents.operandAddresses.size()) : 0;
    // Streamed tables pass through the buffer of small fields as well.
    const uint64_t streamedBytes = streamed ? uint64_t(slotBytes) + stringTableLength : 0;
    // Section bytes and stored symbol slots are not counted, since large blocks bypass the buffer.
    // The sum only decides how much of the buffer is brought in at once; it does not limit what
    // can be written.
    PieceWriter pieces(sink, sectionDataStart(n) + uint64_t(offsets.symbol - offsets.include) + relocationBytes + streamedBytes);
    writeHeader(pieces.fields(), contents, offsets);
    writeProgramInfo(pieces.fields(), info);
    // From here on, the order of the calls is the order of the blocks in the file, and the offsets
    // already sent in the header depend on it.
    writeSections(pieces, contents);
    writeIncludes(pieces, contents.includes);
    writeLines(pieces, contents);
    writeStrings(pieces, contents, stringTableLength);
    if (contents.hasRelocations)
        writeRelocations(pieces, contents);
    // PieceWriter has no destructor that would do this: without the call, the end of the file
    // would stay in the buffer.
    pieces.flush();
}

QByteArray layOut(Contents &contents)
{
    QByteArray file;
    layOut(contents, [&file](const char *bytes, uint32_t n) { file.append(bytes, int(n)); });
    return file;
}

QByteArray envelopeTail(const QByteArray &magic, uint32_t checksum)
{
    ByteWriter out;
    out.u32(checksum);
    out.raw(padded(magic, 2, ' '));
    return out.bytes();
}

Checksums checksumsOf(const QByteArray &file)
{
    Checksums sums;
    // A file with nothing in front of the tail gets default sums. readEnvelope has tested the
    // length before it calls, so it does not meet this case.
    if (file.size() <= tailSize)
        return sums;
    const int body = file.size() - tailSize;
    WeightedChecksum checksum;
    checksum.add(reinterpret_cast<const uint8_t *>(file.constData()), size_t(body));
    sums.computed = checksum.sum();
    // The sum stands at the start of the tail, ahead of the repeated magic; neither is part of the
    // summed bytes.
    sums.stored = qFromLittleEndian<uint32_t>(file.constData() + body);
    return sums;
}

bool read(const QByteArray &file, Contents &contents, QString *reason)
{
    // The readers append to the lists, so entries from an earlier read would otherwise remain.
    contents = Contents();
    if (!readEnvelope(file, contents, reason))
        return false;
    // The first byte of the tail. Sections and tables are held to this limit and not to the file
    // size, so none can reach into the checksum.
    const uint64_t end = uint64_t(file.size()) - tailSize;
    const ByteView view(file);
    uint16_t sectionCount = 0;
    TableOffsets offsets;
    uint64_t dataEnd = 0;
    // The order is needed: the header gives the section count, the sections give dataEnd, and only
    // then can the table offsets be proved before a cursor is set on them.
    if (!readHeader(view, contents, sectionCount, offsets, reason) || !readProgramInfo(view, contents.info, reason)
        || !readSections(file, sectionCount, end, contents, dataEnd, reason)
        || !checkTableOffsets(contents.info, offsets, sectionDataStart(sectionCount), dataEnd, end, reason))
        return false;
    // One cursor serves the include files, lines and symbol slots, as checkTableOffsets has shown
    // that they lie end to end.
    ByteCursor tables(view, offsets.include);
    uint64_t stringsEnd = 0;
    if (!readIncludes(tables, contents.info.includeCount, contents.includes, reason)
        || !readLines(tables, contents.info.lineCount, contents.lines, reason)
        || !readStrings(file, tables, contents.info, offsets.string, end, contents, stringsEnd, reason))
        return false;
    ByteCursor rest(view, stringsEnd);
    if (contents.magic == libraryMagic && !readRelocations(rest, end, contents, reason))
        return false;
    // Without relocations rest has not moved from the end of the string table, so anything between
    // there and the tail makes a file of another magic fail.
    if (rest.position() != end)
        return fail(reason, QStringLiteral("bytes between the last table and the checksum"));
    return true;
}

} // namespace RunFile
