#include "RunFile.h"

#include "Arena.h"
#include "BinaryFile.h"
#include "IntList.h"
#include "LineTable.h"
#include "MemoryArea.h"
#include "NativeFile.h"
#include "OutputChecksum.h"
#include "ProgramHeader.h"
#include "SymbolSlots.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace RunFile {

namespace {

const char serviceSection[] = ".OVSERV";
const char *const magics[] = {"GI", "G2", "G3", "GP", "G4"};
const char libraryMagic[] = "GL";

void put16(QByteArray &out, uint16_t value)
{
    char bytes[2];
    qToLittleEndian<uint16_t>(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, uint32_t value)
{
    char bytes[4];
    qToLittleEndian<uint32_t>(value, bytes);
    out.append(bytes, 4);
}

QByteArray padded(const QByteArray &text, int size, char fill)
{
    QByteArray out = text.left(size);
    out.append(QByteArray(size - out.size(), fill));
    return out;
}

uint32_t sectionDataStart(size_t sectionCount)
{
    return uint32_t(headerSize + programInfoSize + sectionRecordSize * sectionCount);
}

// Reads little-endian fields from a byte array; every read past the end fails the cursor.
class Cursor
{
public:
    Cursor(const QByteArray &data, uint64_t position) : m_data(data), m_position(position) {}
    bool ok() const { return m_ok; }
    uint64_t position() const { return m_position; }
    bool has(uint64_t n) const { return m_ok && m_position + n <= uint64_t(m_data.size()); }
    uint16_t u16() { return value<uint16_t>(); }
    uint32_t u32() { return value<uint32_t>(); }
    QByteArray bytes(uint64_t n)
    {
        if (!has(n)) {
            m_ok = false;
            return QByteArray();
        }
        const QByteArray out = m_data.mid(int(m_position), int(n));
        m_position += n;
        return out;
    }

private:
    template<typename T> T value()
    {
        if (!has(sizeof(T))) {
            m_ok = false;
            return 0;
        }
        const T out = qFromLittleEndian<T>(m_data.constData() + m_position);
        m_position += sizeof(T);
        return out;
    }

    const QByteArray &m_data;
    uint64_t m_position;
    bool m_ok = true;
};

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

QByteArray magicOf(int generation, bool library)
{
    if (library)
        return libraryMagic;
    return magics[(generation >= 1 && generation <= 5 ? generation : 1) - 1];
}

QByteArray layOut(Contents &contents)
{
    const size_t n = contents.sections.size();
    uint32_t offset = sectionDataStart(n);
    for (SectionRecord &section : contents.sections) {
        if (section.name == serviceSection)
            continue;
        section.extra = offset;
        offset += section.size;
    }
    if (contents.stringTable.isEmpty()) {
        contents.stringTable = QByteArray(4, '\0');
        qToLittleEndian<uint32_t>(4, contents.stringTable.data());
    }
    ProgramInfo &info = contents.info;
    info.includeCount = uint16_t(contents.includes.size());
    info.lineCount = uint16_t(contents.lines.size());
    info.symbolSlotCount = uint16_t(contents.symbolSlots.size() / symbolSlotSize);
    info.stringTableExtra = uint16_t(contents.stringTable.size() - 4);

    const uint32_t includeOffset = offset;
    const uint32_t lineOffset = includeOffset + includeRecordSize * uint32_t(contents.includes.size());
    const uint32_t symbolOffset = lineOffset + lineRecordSize * uint32_t(contents.lines.size());
    const uint32_t stringOffset = symbolOffset + uint32_t(contents.symbolSlots.size());

    const QDate date = contents.compileTime.date();
    const QTime time = contents.compileTime.time();
    QByteArray out;
    out.reserve(int(stringOffset) + contents.stringTable.size() + 64);
    out += padded(contents.magic, 2, ' ');
    put16(out, uint16_t(n));
    DateBytes dateBytes;
    dateBytes.year = date.year();
    dateBytes.day = static_cast<signed char>(date.day());
    dateBytes.month = static_cast<signed char>(date.month());
    TimeBytes timeBytes;
    timeBytes.hour = static_cast<unsigned char>(time.hour());
    timeBytes.minute = static_cast<unsigned char>(time.minute());
    timeBytes.second = static_cast<unsigned char>(time.second());
    put32(out, stampToTime(dateBytes, timeBytes));
    put32(out, contents.programId);
    out += dateDigits(dateBytes);
    out += timeDigits(timeBytes);
    out += padded(compilerVersion, 6, ' ');
    put32(out, includeOffset);
    put32(out, lineOffset);
    put32(out, symbolOffset);
    put32(out, stringOffset);
    put16(out, fileKindWord);

    put16(out, info.securityFieldPosition);
    out += "3A";
    put32(out, info.codeTotal);
    put32(out, info.ramSize);
    put32(out, info.dataTotal);
    put32(out, info.ramUsed);
    put32(out, info.sectorSize);
    put32(out, info.driverTotal);
    put16(out, 1);
    put16(out, 1);
    put16(out, info.driverCount);
    put16(out, info.includeCount);
    put16(out, info.lineCount);
    put16(out, info.symbolSlotCount);
    put16(out, 0);
    put16(out, info.stringTableExtra);

    for (const SectionRecord &section : contents.sections) {
        out += padded(section.name, 12, '\0');
        put32(out, section.size);
        put32(out, section.address);
        put32(out, section.extra);
    }
    for (size_t i = 0; i < n; ++i) {
        if (contents.sections[i].name != serviceSection)
            out += contents.sectionBytes[i];
    }
    for (const IncludeFile &include : contents.includes) {
        out += padded(include.name, includeNameSize, '\0');
        put32(out, uint32_t(include.firstLine));
        put32(out, uint32_t(include.lastLine));
        put32(out, uint32_t(include.lineOffset));
    }
    for (const LineEntry &line : contents.lines) {
        put16(out, line.kind);
        put32(out, uint32_t(line.line));
        put32(out, line.value);
        put16(out, 0);
        put32(out, 0);
    }
    out += contents.symbolSlots;
    out += contents.stringTable;
    if (contents.hasRelocations) {
        for (const std::vector<uint32_t> *list : {&contents.fixups, &contents.operandAddresses}) {
            put32(out, uint32_t(list->size()));
            put32(out, 4);
            for (uint32_t value : *list)
                put32(out, value);
        }
    }
    return out;
}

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
    checksum.verifyData(reinterpret_cast<const uint8_t *>(file.constData()), uint32_t(size));
    if (checksum.sum(0) != checksum.stored())
        return fail(reason, QStringLiteral("checksum does not match"));
    const uint64_t end = size - tailSize;

    Cursor header(file, 2);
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
    if (version != padded(compilerVersion, 6, ' ') || kindWord != fileKindWord)
        return fail(reason, QStringLiteral("unknown compiler version or file kind"));

    Cursor info(file, headerSize);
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

    Cursor table(file, headerSize + programInfoSize);
    if (!table.has(uint64_t(sectionRecordSize) * n))
        return fail(reason, QStringLiteral("section table runs past the end"));
    uint64_t expected = sectionDataStart(n);
    for (int i = 0; i < n; ++i) {
        SectionRecord section;
        const QByteArray name = table.bytes(12);
        section.name = name.left(name.indexOf('\0') < 0 ? 12 : name.indexOf('\0'));
        section.size = table.u32();
        section.address = table.u32();
        section.extra = table.u32();
        QByteArray bytes;
        if (section.name != serviceSection) {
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
    if (uint64_t(pi.codeTotal) + pi.dataTotal + pi.driverTotal != expected - sectionDataStart(n))
        return fail(reason, QStringLiteral("code, data and driver totals differ from the sections"));
    if (includeOffset != expected)
        return fail(reason, QStringLiteral("include-file table is not behind the sections"));
    if (uint64_t(lineOffset) != uint64_t(includeOffset) + uint64_t(includeRecordSize) * pi.includeCount
        || uint64_t(symbolOffset) != uint64_t(lineOffset) + uint64_t(lineRecordSize) * pi.lineCount
        || uint64_t(stringOffset) != uint64_t(symbolOffset) + uint64_t(symbolSlotSize) * pi.symbolSlotCount)
        return fail(reason, QStringLiteral("table offsets differ from the table sizes"));
    if (uint64_t(stringOffset) + 4 > end)
        return fail(reason, QStringLiteral("tables run past the end"));

    Cursor tables(file, includeOffset);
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
        if (tables.u16() != 0 || tables.u32() != 0)
            return fail(reason, QStringLiteral("line record %1 has unknown fields").arg(i));
        contents.lines.push_back(line);
    }
    contents.symbolSlots = tables.bytes(uint64_t(symbolSlotSize) * pi.symbolSlotCount);
    Cursor strings(file, stringOffset);
    const uint32_t stringLength = strings.u32();
    if (stringLength < 4 || uint64_t(stringOffset) + stringLength > end || uint16_t(stringLength - 4) != pi.stringTableExtra)
        return fail(reason, QStringLiteral("string table length does not fit"));
    contents.stringTable = file.mid(int(stringOffset), int(stringLength));

    Cursor rest(file, uint64_t(stringOffset) + stringLength);
    if (library) {
        contents.hasRelocations = true;
        for (std::vector<uint32_t> *list : {&contents.fixups, &contents.operandAddresses}) {
            const uint32_t count = rest.u32();
            if (rest.u32() != 4 || !rest.has(uint64_t(count) * 4) || rest.position() + uint64_t(count) * 4 > end)
                return fail(reason, QStringLiteral("relocation list does not fit"));
            for (uint32_t i = 0; i < count; ++i)
                list->push_back(rest.u32());
        }
    }
    if (!header.ok() || !info.ok() || !table.ok() || !tables.ok() || !strings.ok() || !rest.ok())
        return fail(reason, QStringLiteral("file too short"));
    if (rest.position() != end)
        return fail(reason, QStringLiteral("bytes between the last table and the checksum"));
    return true;
}

} // namespace RunFile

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
            uint32_t &position = areaPosition[section.areaType & 3];
            if (!area.contains(position, section.size) || (section.size > 0 && !area.data())) {
                if (reason)
                    *reason = QStringLiteral("section %1 lies outside its memory image").arg(QString::fromLatin1(section.name));
                return false;
            }
            contents.sectionBytes.emplace_back(reinterpret_cast<const char *>(area.data()) + position, int(section.size));
            position += section.size;
        }
        const SectionTable &table = *sources.sections;
        info.codeTotal = table.sumSizes(".OVCODE") + table.sumSizes(".OVSECAR") + table.sumSizes(".OVUPDATE");
        info.dataTotal = table.sumSizes(".OVDATA") + table.sumSizes(".OVSTRINIT") + table.sumFlashSectionSizes();
        info.driverTotal = table.sumSizes(".OVDDRV");
    }
    if (sources.lines) {
        for (const LineRecord &record : sources.lines->records())
            contents.lines.push_back({record.kind, record.line, record.value});
    }
    if (sources.symbols) {
        contents.symbolSlots = sources.symbols->slotBytes();
        contents.stringTable = sources.symbols->stringTable();
    }
    // The program-info block counts these tables in 16 bits.
    if (contents.includes.size() > 65535 || contents.symbolSlots.size() / RunFile::symbolSlotSize > 65535
        || contents.lines.size() > 65535) {
        if (reason)
            *reason = QStringLiteral("too many include files, line records or symbols for the run file");
        return false;
    }
    if (sources.library) {
        contents.hasRelocations = true;
        if (sources.fixups)
            contents.fixups = sources.fixups->values();
        if (sources.operandAddresses)
            contents.operandAddresses = sources.operandAddresses->values();
    }
    return true;
}

bool writeRunFile(const QString &path, RunFile::Contents &contents, QString *reason)
{
    const QByteArray body = RunFile::layOut(contents);
    const QString temporary = path + QStringLiteral(".part");
    OutputChecksum &checksum = OutputChecksum::shared();
    checksum.reset();
    BinaryFile file;
    bool ok = file.open(temporary, BinaryFile::Write);
    if (ok) {
        file.write(body.constData(), uint32_t(body.size()));
        checksum.writeChecksum(file);
        file.write(contents.magic.constData(), 2);
        ok = !file.writeFailed();
        file.close();
        ok = ok && !file.failed();
    }
    if (ok)
        ok = NativeFile::replace(temporary, path);
    if (!ok) {
        QFile::remove(temporary);
        QFile::remove(path);
        if (reason)
            *reason = QStringLiteral("cannot write %1").arg(path);
    }
    return ok;
}
