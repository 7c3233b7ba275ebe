/*
 * Turns a program's contents into the run-file format and back. collectRunFileContents gathers the
 * pieces from the compile's tables, layOut computes the file offsets and passes header, program
 * info, section table, section bytes and tables to a sink, and writeRunFile puts the checksum and
 * the repeated magic behind them. read takes a whole file apart again and refuses one that departs
 * from this layout. Both directions rely on the same field order and record sizes, so a change in
 * layOut needs its counterpart in read.
 */
#include "backend/RunFile.h"

#include "backend/IntList.h"
#include "backend/LineTable.h"
#include "backend/MemoryArea.h"
#include "backend/ProgramHeader.h"
#include "backend/SymbolSlots.h"
#include "common/Arena.h"
#include "platform/NativeFile.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/ByteView.h"
#include "sysfiles/ByteWriter.h"
#include "sysfiles/OutputChecksum.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace RunFile {

namespace {

const char serviceSection[] = ".OVSERV";
const char *const magics[] = {"GI", "G2", "G3", "GP", "G4"};
const char libraryMagic[] = "GL";

// Cutting first keeps the fill count from going negative: for a size of 12, a name of 14
// characters loses two and one of 7 gets five fill bytes.
QByteArray padded(const QByteArray &text, int size, char fill)
{
    QByteArray out = text.left(size);
    out.append(QByteArray(size - out.size(), fill));
    return out;
}

// The section bytes begin behind a table whose length depends on the number of sections. layOut
// and read both count their offsets from here.
uint32_t sectionDataStart(size_t sectionCount)
{
    return uint32_t(headerSize + programInfoSize + sectionRecordSize * sectionCount);
}

// The line records and symbol slots the file holds, wherever the contents take them from.
size_t lineCountOf(const Contents &contents)
{
    return contents.streamed ? contents.streamed->lineCount : contents.lines.size();
}

size_t symbolSlotCountOf(const Contents &contents)
{
    return contents.streamed ? contents.streamed->slotCount : size_t(contents.symbolSlots.size()) / symbolSlotSize;
}

// Returns false so that a check can set its reason and leave in one statement. The reason may be
// null.
bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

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
        // Room for a full buffer plus the largest addition between two spills. The second figure
        // is capped at the capacity, so a small file asks for no more than its own fields need.
        m_fields.reserve(bufferSize + fieldsPerSpill, uint32_t(std::min<uint64_t>(fieldBytes, bufferSize + fieldsPerSpill)));
    }
    ByteWriter &fields() { return m_fields; }
    // Called between records: passes the buffer on once it is full.
    void spill()
    {
        if (m_fields.position() >= bufferSize)
            flush();
    }
    // A block of 4095 bytes is copied into the buffer, one of 4096 goes straight to the sink. The
    // buffer has to be flushed before that, or the earlier fields would land behind the block.
    void block(const QByteArray &bytes)
    {
        if (bytes.size() < directSize) {
            m_fields.raw(bytes);
            spill();
            return;
        }
        flush();
        m_sink(bytes.constData(), uint32_t(bytes.size()));
    }
    // An empty buffer does not call the sink.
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
    // Held by reference, so the sink must outlive the writer.
    const ByteSink &m_sink;
    ByteWriter m_fields;
};

} // namespace

// Generations 1 to 5 pick their entry, so 4 gives "GP"; a number outside that range falls back to
// the first, "GI". A library has the same magic for every generation.
QByteArray magicOf(int generation, bool library)
{
    if (library)
        return libraryMagic;
    return magics[(generation >= 1 && generation <= 5 ? generation : 1) - 1];
}

// Works in two passes, because the header in front names the offsets of the tables behind it:
// first all offsets and counts are computed and stored in the contents, then the bytes go out
// strictly in file order. Nothing is patched afterwards, so each table must deliver exactly the
// size counted for it here.
void layOut(Contents &contents, const ByteSink &sink)
{
    const size_t n = contents.sections.size();
    uint32_t offset = sectionDataStart(n);
    for (SectionRecord &section : contents.sections) {
        // The service section has a record but no bytes in the file, so it takes no offset and
        // keeps its own extra value. Around it, sections of 100 and 50 bytes starting at S get S
        // and S + 100, and the next table begins at S + 150.
        if (section.name == serviceSection)
            continue;
        section.extra = offset;
        offset += section.size;
    }
    const StreamedTables *streamed = contents.streamed;
    // The string table's length counts its own four bytes, so an empty table is a single word
    // holding 4.
    if (!streamed && contents.stringTable.isEmpty()) {
        ByteWriter lengthOnly;
        lengthOnly.u32(4);
        contents.stringTable = lengthOnly.bytes();
    }
    const size_t lineCount = lineCountOf(contents);
    const uint32_t slotBytes = uint32_t(symbolSlotCountOf(contents)) * uint32_t(symbolSlotSize);
    const uint32_t stringTableLength = streamed ? streamed->stringTableLength : uint32_t(contents.stringTable.size());
    ProgramInfo &info = contents.info;
    info.includeCount = uint16_t(contents.includes.size());
    info.lineCount = uint16_t(lineCount);
    info.symbolSlotCount = uint16_t(slotBytes / symbolSlotSize);
    // Only the low 16 bits of the length without its own field are kept: a table of 70004 bytes
    // gives 70000 - 65536 = 4464. read compares the same low bits.
    info.stringTableExtra = uint16_t(stringTableLength - 4);

    const uint32_t includeOffset = offset;
    const uint32_t lineOffset = includeOffset + includeRecordSize * uint32_t(contents.includes.size());
    const uint32_t symbolOffset = lineOffset + lineRecordSize * uint32_t(lineCount);
    const uint32_t stringOffset = symbolOffset + slotBytes;

    const QDate date = contents.compileTime.date();
    const QTime time = contents.compileTime.time();
    // Each of the two lists has a count word and a width word, hence 16 bytes. Three fixups and
    // two operand addresses come to 16 + 20 = 36.
    const uint64_t relocationBytes = contents.hasRelocations ? 16 + 4 * uint64_t(contents.fixups.size() + contents.operandAddresses.size()) : 0;
    // Streamed tables pass through the buffer of small fields as well.
    const uint64_t streamedBytes = streamed ? uint64_t(slotBytes) + stringTableLength : 0;
    PieceWriter pieces(sink, sectionDataStart(n) + uint64_t(symbolOffset - includeOffset) + relocationBytes + streamedBytes);
    ByteWriter &out = pieces.fields();
    out.raw(padded(contents.magic, 2, ' '));
    out.u16(uint16_t(n));
    DateBytes dateBytes;
    dateBytes.year = date.year();
    dateBytes.day = static_cast<signed char>(date.day());
    dateBytes.month = static_cast<signed char>(date.month());
    TimeBytes timeBytes;
    timeBytes.hour = static_cast<unsigned char>(time.hour());
    timeBytes.minute = static_cast<unsigned char>(time.minute());
    timeBytes.second = static_cast<unsigned char>(time.second());
    out.u32(stampToTime(dateBytes, timeBytes));
    out.u32(contents.programId);
    out.raw(dateDigits(dateBytes));
    out.raw(timeDigits(timeBytes));
    out.raw(padded(compilerVersion, 6, ' '));
    out.u32(includeOffset);
    out.u32(lineOffset);
    out.u32(symbolOffset);
    out.u32(stringOffset);
    out.u16(fileKindWord);

    out.u16(info.securityFieldPosition);
    // read demands this mark, and likewise the two words of 1 and the word of 0 below.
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

    for (const SectionRecord &section : contents.sections) {
        out.raw(padded(section.name, 12, '\0'));
        out.u32(section.size);
        out.u32(section.address);
        out.u32(section.extra);
    }
    // sectionBytes runs parallel to sections, so the service section also needs an entry there
    // although it is skipped here.
    for (size_t i = 0; i < n; ++i) {
        if (contents.sections[i].name != serviceSection)
            pieces.block(contents.sectionBytes[i]);
    }
    for (const IncludeFile &include : contents.includes) {
        out.raw(padded(include.name, includeNameSize, '\0'));
        out.u32(uint32_t(include.firstLine));
        out.u32(uint32_t(include.lastLine));
        out.u32(uint32_t(include.lineOffset));
        pieces.spill();
    }
    // Laid out in place and appended a batch at a time: the table holds up to 65535 records.
    // Only a record's first ten bytes are written: the rest of the batch stays zero.
    constexpr size_t linesPerBatch = directSize / lineRecordSize;
    uint8_t batch[linesPerBatch * lineRecordSize] = {};
    size_t inBatch = 0;
    // The buffer is reused without clearing: each record overwrites the same ten bytes, and the
    // others are never touched. The fields are stored byte by byte in little-endian order, since
    // the value at offset 6 need not be aligned.
    const auto addLine = [&](const LineEntry &line) {
        uint8_t *record = batch + inBatch * lineRecordSize;
        qToLittleEndian<uint16_t>(line.kind, record);
        qToLittleEndian<uint32_t>(uint32_t(line.line), record + 2);
        qToLittleEndian<uint32_t>(line.value, record + 6);
        if (++inBatch == linesPerBatch) {
            out.raw(batch, uint32_t(inBatch * lineRecordSize));
            pieces.spill();
            inBatch = 0;
        }
    };
    if (streamed) {
        // Must call back exactly lineCount times, as the offsets behind the line table are already
        // written.
        streamed->forEachLine(addLine);
    } else {
        for (const LineEntry &line : contents.lines)
            addLine(line);
    }
    // The last batch is rarely full; without this step its records would be missing.
    if (inBatch > 0) {
        out.raw(batch, uint32_t(inBatch * lineRecordSize));
        pieces.spill();
    }
    if (streamed) {
        const ByteSink toFields = [&](const char *bytes, uint32_t n) {
            out.raw(reinterpret_cast<const uint8_t *>(bytes), n);
            pieces.spill();
        };
        streamed->writeSlots(toFields);
        // The length word is written here, so writeLongNames delivers only the stringTableLength -
        // 4 bytes that follow it. In the other branch the table brings its length word along.
        out.u32(stringTableLength);
        streamed->writeLongNames(toFields);
    } else {
        pieces.block(contents.symbolSlots);
        pieces.block(contents.stringTable);
    }
    if (contents.hasRelocations) {
        // The order of the lists carries meaning: nothing in the file tells them apart, and read
        // fills them in the same sequence.
        for (const std::vector<uint32_t> *list : {&contents.fixups, &contents.operandAddresses}) {
            out.u32(uint32_t(list->size()));
            out.u32(4);
            for (uint32_t value : *list) {
                out.u32(value);
                pieces.spill();
            }
        }
    }
    // Hands over what stayed below the spill threshold; without it the end of the file would be
    // lost.
    pieces.flush();
}

// Collects the same bytes in memory. They stop before the checksum and the closing magic, so read
// does not accept them as they are.
QByteArray layOut(Contents &contents)
{
    QByteArray file;
    layOut(contents, [&file](const char *bytes, uint32_t n) { file.append(bytes, int(n)); });
    return file;
}

// Clears the contents first and fills them as it goes, so after a false return they may be partly
// filled and should not be used. The envelope is checked before any field is believed: length,
// magic at both ends, checksum. Then each table must begin exactly where the one before it ends.
bool read(const QByteArray &file, Contents &contents, QString *reason)
{
    contents = Contents();
    const uint64_t size = uint64_t(file.size());
    if (size < uint64_t(headerSize + programInfoSize + tailSize))
        return fail(reason, QStringLiteral("file too short"));
    contents.magic = file.left(2);
    const bool library = contents.magic == libraryMagic;
    bool known = library;
    for (const char *magic : magics)
        known = known || contents.magic == magic;
    if (!known)
        return fail(reason, QStringLiteral("unknown magic"));
    if (file.right(2) != contents.magic)
        return fail(reason, QStringLiteral("trailer does not repeat the magic"));
    OutputChecksum checksum;
    checksum.reset();
    // Runs over the entire file, tail included; the object then holds both the computed sum and
    // the stored one.
    checksum.verifyData(reinterpret_cast<const uint8_t *>(file.constData()), uint32_t(size));
    if (checksum.sum(0) != checksum.stored())
        return fail(reason, QStringLiteral("checksum does not match"));
    // The tables have to stop here. The checksum and the closing magic behind it belong to no
    // table.
    const uint64_t end = size - tailSize;

    const ByteView view(file);
    ByteCursor header(view, 2);
    const uint16_t n = header.u16();
    const uint32_t stamp = header.u32();
    contents.compileTime = QDateTime::fromSecsSinceEpoch(stamp, Qt::LocalTime);
    contents.programId = header.u32();
    const QByteArray date = header.bytes(6);
    const QByteArray time = header.bytes(6);
    const QByteArray version = header.bytes(6);
    const uint32_t includeOffset = header.u32();
    const uint32_t lineOffset = header.u32();
    const uint32_t symbolOffset = header.u32();
    const uint32_t stringOffset = header.u32();
    const uint16_t kindWord = header.u16();
    const auto digits = [](const QByteArray &text) {
        return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(date) || !digits(time))
        return fail(reason, QStringLiteral("date or time text is not six digits"));
    contents.dateDigits = date;
    contents.timeDigits = time;
    if (version != padded(compilerVersion, 6, ' ') || kindWord != fileKindWord)
        return fail(reason, QStringLiteral("unknown compiler version or file kind"));

    ByteCursor info(view, headerSize);
    ProgramInfo &pi = contents.info;
    pi.securityFieldPosition = info.u16();
    if (info.bytes(2) != "3A")
        return fail(reason, QStringLiteral("program-info block not marked"));
    pi.codeTotal = info.u32();
    pi.ramSize = info.u32();
    pi.dataTotal = info.u32();
    pi.ramUsed = info.u32();
    pi.sectorSize = info.u32();
    pi.driverTotal = info.u32();
    if (info.u16() != 1 || info.u16() != 1)
        return fail(reason, QStringLiteral("program-info block has unknown fixed words"));
    pi.driverCount = info.u16();
    pi.includeCount = info.u16();
    pi.lineCount = info.u16();
    pi.symbolSlotCount = info.u16();
    if (info.u16() != 0)
        return fail(reason, QStringLiteral("program-info block has unknown fixed words"));
    pi.stringTableExtra = info.u16();

    ByteCursor table(view, headerSize + programInfoSize);
    if (!table.has(uint64_t(sectionRecordSize) * n))
        return fail(reason, QStringLiteral("section table runs past the end"));
    // Kept in 64 bits, since a section size near 4 GB added to a 32-bit offset would wrap and pass
    // the end check below.
    uint64_t expected = sectionDataStart(n);
    for (int i = 0; i < n; ++i) {
        SectionRecord section;
        const QByteArray name = table.bytes(12);
        // A name that fills all 12 bytes has no terminating zero and is taken whole.
        section.name = name.left(name.indexOf('\0') < 0 ? 12 : name.indexOf('\0'));
        section.size = table.u32();
        section.address = table.u32();
        section.extra = table.u32();
        QByteArray bytes;
        if (section.name != serviceSection) {
            // Sections lie back to back in table order, so the stored offset has only one
            // permitted value.
            if (section.extra != expected)
                return fail(reason, QStringLiteral("section %1 is not at its file offset").arg(i));
            if (expected + section.size > end)
                return fail(reason, QStringLiteral("section %1 runs past the end").arg(i));
            bytes = file.mid(int(expected), int(section.size));
            expected += section.size;
        } else if (section.size != 0) {
            return fail(reason, QStringLiteral("service section has bytes"));
        }
        contents.sections.push_back(section);
        contents.sectionBytes.push_back(bytes);
    }
    // By now expected has moved past all section bytes, so its distance from the start is their
    // sum, which the three totals must share out completely.
    if (uint64_t(pi.codeTotal) + pi.dataTotal + pi.driverTotal != expected - sectionDataStart(n))
        return fail(reason, QStringLiteral("code, data and driver totals differ from the sections"));
    if (includeOffset != expected)
        return fail(reason, QStringLiteral("include-file table is not behind the sections"));
    if (uint64_t(lineOffset) != uint64_t(includeOffset) + uint64_t(includeRecordSize) * pi.includeCount || uint64_t(symbolOffset) != uint64_t(lineOffset) + uint64_t(lineRecordSize) * pi.lineCount || uint64_t(stringOffset) != uint64_t(symbolOffset) + uint64_t(symbolSlotSize) * pi.symbolSlotCount)
        return fail(reason, QStringLiteral("table offsets differ from the table sizes"));
    // The offsets were just shown to ascend by the table sizes, so room for the string table's
    // length word also proves that the include, line and symbol tables fit.
    if (uint64_t(stringOffset) + 4 > end)
        return fail(reason, QStringLiteral("tables run past the end"));

    ByteCursor tables(view, includeOffset);
    for (int i = 0; i < pi.includeCount; ++i) {
        IncludeFile include;
        const QByteArray name = tables.bytes(includeNameSize);
        include.name = name.left(name.indexOf('\0') < 0 ? includeNameSize : name.indexOf('\0'));
        include.firstLine = int32_t(tables.u32());
        include.lastLine = int32_t(tables.u32());
        include.lineOffset = int32_t(tables.u32());
        contents.includes.push_back(include);
    }
    for (int i = 0; i < pi.lineCount; ++i) {
        LineEntry line;
        line.kind = tables.u16();
        line.line = int32_t(tables.u32());
        line.value = tables.u32();
        // These are the six bytes of the record that layOut leaves zero.
        if (tables.u16() != 0 || tables.u32() != 0)
            return fail(reason, QStringLiteral("line record %1 has unknown fields").arg(i));
        contents.lines.push_back(line);
    }
    contents.symbolSlots = tables.bytes(uint64_t(symbolSlotSize) * pi.symbolSlotCount);
    ByteCursor strings(view, stringOffset);
    const uint32_t stringLength = strings.u32();
    // A length below 4 could not even cover its own field. The comparison with the program info
    // uses 16 bits, as layOut stored it.
    if (stringLength < 4 || uint64_t(stringOffset) + stringLength > end || uint16_t(stringLength - 4) != pi.stringTableExtra)
        return fail(reason, QStringLiteral("string table length does not fit"));
    contents.stringTable = file.mid(int(stringOffset), int(stringLength));

    ByteCursor rest(view, uint64_t(stringOffset) + stringLength);
    if (library) {
        contents.hasRelocations = true;
        for (std::vector<uint32_t> *list : {&contents.fixups, &contents.operandAddresses}) {
            const uint32_t count = rest.u32();
            // The count is held against the remaining bytes before the loop, so a huge number is
            // refused instead of filling the list. The last condition also keeps the list out of
            // the tail.
            if (rest.u32() != 4 || !rest.has(uint64_t(count) * 4) || rest.position() + uint64_t(count) * 4 > end)
                return fail(reason, QStringLiteral("relocation list does not fit"));
            for (uint32_t i = 0; i < count; ++i)
                list->push_back(rest.u32());
        }
    }
    // Most cursor reads above are not checked one by one; a cursor that ran past the file is
    // caught here.
    if (!header.ok() || !info.ok() || !table.ok() || !tables.ok() || !strings.ok() || !rest.ok())
        return fail(reason, QStringLiteral("file too short"));
    // For a program the position is still the end of the string table, for a library the end of
    // the second list.
    if (rest.position() != end)
        return fail(reason, QStringLiteral("bytes between the last table and the checksum"));
    return true;
}

} // namespace RunFile

// Builds the contents from whichever sources are present; a null table leaves its part empty. The
// section bytes are not copied but point into the memory areas, so those must stay alive and
// unchanged until the file has been written.
bool collectRunFileContents(const RunFileSources &sources, RunFile::Contents &contents, QString *reason)
{
    contents = RunFile::Contents();
    contents.magic = RunFile::magicOf(sources.generation, sources.library);
    contents.compileTime = sources.compileTime;
    contents.programId = sources.programId;
    RunFile::ProgramInfo &info = contents.info;
    info.securityFieldPosition = sources.securityFieldPosition;
    info.ramSize = sources.ramSize;
    info.ramUsed = sources.ramUsed;
    info.sectorSize = sources.sectorSize;
    info.driverCount = sources.driverCount;
    contents.includes = sources.includes;

    // Each area's sections follow one another from its first byte.
    uint32_t areaPosition[4] = {};
    if (sources.sections) {
        for (const SectionRecord &section : sources.sections->records()) {
            contents.sections.push_back(section);
            if (section.name == ".OVSERV") {
                contents.sectionBytes.emplace_back();
                continue;
            }
            const MemoryArea &area = memoryArea(section.areaType);
            // One running position per area: sections of 100 and 40 bytes in the same area start
            // at 0 and 100, whatever sections of other areas stand between them.
            uint32_t &position = areaPosition[section.areaType & 3];
            // An area without data is accepted for empty sections only.
            if (!area.contains(position, section.size) || (section.size > 0 && !area.data())) {
                if (reason)
                    *reason = QStringLiteral("section %1 lies outside its memory image").arg(QString::fromLatin1(section.name));
                return false;
            }
            contents.sectionBytes.push_back(QByteArray::fromRawData(reinterpret_cast<const char *>(area.data()) + position, int(section.size)));
            position += section.size;
        }
        const SectionTable &table = *sources.sections;
        // read compares the sum of the three totals with the section bytes, so a new kind of
        // section that has bytes must be counted in exactly one of them.
        info.codeTotal = table.sumSizes(".OVCODE") + table.sumSizes(".OVSECAR") + table.sumSizes(".OVUPDATE");
        info.dataTotal = table.sumSizes(".OVDATA") + table.sumSizes(".OVSTRINIT") + table.sumFlashSectionSizes();
        info.driverTotal = table.sumSizes(".OVDDRV");
    }
    contents.streamed = sources.streamed;
    // Streamed tables take precedence: with them, lines and symbols are left alone and layOut
    // draws the records from the stream.
    if (sources.lines && !sources.streamed)
        contents.lines = sources.lines->takeRecords();
    if (sources.symbols && !sources.streamed) {
        contents.symbolSlots = sources.symbols->slotBytes();
        contents.stringTable = sources.symbols->stringTable();
    }
    // The program-info block counts these tables in 16 bits; the reason names the table.
    const struct
    {
        size_t count;
        const char *what;
    } counted[] = {{contents.includes.size(), "include files"},
                   {RunFile::lineCountOf(contents), "line records"},
                   {RunFile::symbolSlotCountOf(contents), "symbol-table slots"}};
    for (const auto &table : counted) {
        // Without this limit a table of 65536 entries would be stored with a count of 0.
        if (table.count > 65535) {
            if (reason)
                *reason = QStringLiteral("too many %1 for the run file: %2, at most 65535").arg(QLatin1String(table.what)).arg(table.count);
            return false;
        }
    }
    // Set even when both lists are null, since read expects two lists behind the strings of every
    // library, if only empty ones.
    if (sources.library) {
        contents.hasRelocations = true;
        if (sources.fixups)
            contents.fixups = sources.fixups->values();
        if (sources.operandAddresses)
            contents.operandAddresses = sources.operandAddresses->values();
    }
    return true;
}

// Writes under a temporary name and replaces the target only once everything has succeeded, so a
// failure leaves an existing file at the path as it was. The shared checksum is reset before the
// first byte, so nothing from an earlier file enters the sum.
bool writeRunFile(const QString &path, RunFile::Contents &contents, QString *reason, QString *finished)
{
    QString temporary;
    OutputChecksum &checksum = OutputChecksum::shared();
    checksum.reset();
    BinaryFile file;
    bool ok = file.openTemporaryFor(path, temporary);
    if (ok) {
        RunFile::layOut(contents, [&file](const char *bytes, uint32_t n) { file.write(bytes, n); });
        checksum.writeChecksum(file);
        file.write(contents.magic.constData(), 2);
        ok = !file.writeFailed();
        file.close();
        // Asked again after closing, because buffered bytes may fail only when they are written
        // out.
        ok = ok && !file.failed();
    }
    // A caller that passes finished gets the temporary file's name and has to move the file into
    // place itself.
    if (ok && finished)
        *finished = temporary;
    else if (ok)
        ok = NativeFile::replace(temporary, path);
    // Also reached when the replacement failed; the temporary file is removed in either case.
    if (!ok) {
        if (!temporary.isEmpty())
            NativeFile::remove(temporary);
        if (reason)
            *reason = QStringLiteral("cannot write %1").arg(path);
    }
    return ok;
}
