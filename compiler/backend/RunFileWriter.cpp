/*
 * Gathers a compile's results into run-file contents and writes them to disk. The collecting steps
 * run in a fixed order, and those that can fail stop the rest with a reason. Section bytes held in
 * memory are referenced in place, while sections that lie partly in a spill file are noted and
 * read back through a callback. The memory areas must therefore outlive the contents. Writing lays
 * out the body first and then derives the tail from the checksum.
 */
#include "backend/RunFileWriter.h"

#include "backend/IntList.h"
#include "backend/LineTable.h"
#include "backend/MemoryArea.h"
#include "backend/SectionTable.h"
#include "backend/SymbolSlots.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/OutputChecksum.h"

#include <algorithm>

namespace {

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

void collectProgramInfo(const RunFileSources &sources, RunFile::Contents &contents)
{
    contents.magic = RunFile::magicOf(sources.generation, sources.library);
    contents.compileTime = sources.compileTime;
    contents.programId = sources.programId;
    RunFile::ProgramInfo &info = contents.info;
    info.securityFieldPosition = sources.securityFieldPosition;
    info.ramSize = sources.ramSize;
    info.ramUsed = sources.ramUsed;
    info.sectorSize = sources.sectorSize;
    info.driverCount = sources.driverCount;
}

// Sections whose bytes lie in part in an area's spill file, read back as they are written.
struct SpilledSection
{
    // Position in contents.sections, by which the callback is later asked for the bytes.
    size_t index;
    const MemoryArea *area;
    uint32_t position;
    uint32_t size;
};

// Walks the table once and adds one entry to both sections and sectionBytes per record, so that an
// index is valid for both. On failure the contents keep what was added so far.
bool collectSections(const SectionTable &table, RunFile::Contents &contents, std::vector<SpilledSection> &spilled, QString *reason)
{
    // Each area's sections follow one another from its first byte.
    uint32_t areaPosition[4] = {};
    for (const SectionRecord &section : table.records()) {
        contents.sections.push_back(section);
        if (section.name == ".OVSERV") {
            contents.sectionBytes.emplace_back();
            continue;
        }
        const MemoryArea &area = memoryArea(section.areaType);
        // Advances for spilled sections too: after 300 spilled bytes the area's next section still
        // starts at 300.
        uint32_t &position = areaPosition[section.areaType & 3];
        if (!area.contains(position, section.size) || (section.size > 0 && !area.data()))
            return fail(reason, QStringLiteral("section %1 lies outside its memory image").arg(QString::fromLatin1(section.name)));
        // Null means that the range is not available in memory as one piece. Such a section gets
        // an empty array as a placeholder and an entry in the spilled list; an empty section needs
        // no entry.
        const uint8_t *bytes = area.bytesAt(position, section.size);
        if (!bytes && section.size > 0)
            spilled.push_back({contents.sections.size() - 1, &area, position, section.size});
        contents.sectionBytes.push_back(bytes ? QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), int(section.size)) : QByteArray());
        position += section.size;
    }
    RunFile::ProgramInfo &info = contents.info;
    info.codeTotal = table.sumSizes(".OVCODE") + table.sumSizes(".OVSECAR") + table.sumSizes(".OVUPDATE");
    info.dataTotal = table.sumSizes(".OVDATA") + table.sumSizes(".OVSTRINIT") + table.sumFlashSectionSizes();
    info.driverTotal = table.sumSizes(".OVDDRV");
    return true;
}

// Without spilled sections no source is set. The callback returns false for a section that is not
// in the list, which tells the caller that nothing was sent to the sink.
void readSpilledSections(const std::vector<SpilledSection> &spilled, RunFile::Contents &contents)
{
    if (spilled.empty())
        return;
    // The list is captured by value because the caller's vector is gone by the time the file is
    // written.
    contents.sectionSource = [spilled](size_t index, const RunFile::ByteSink &sink) {
        const auto found = std::find_if(spilled.begin(), spilled.end(), [index](const SpilledSection &s) { return s.index == index; });
        if (found == spilled.end())
            return false;
        // Passes the bytes on piece by piece, so the section need not be held in memory whole.
        found->area->readBytes(found->position, found->size, [&sink](const uint8_t *bytes, uint32_t n) {
            sink(reinterpret_cast<const char *>(bytes), n);
        });
        return true;
    };
}

// With streamed tables the line and symbol sources are not touched, and both tables stay empty in
// the contents.
void collectTables(const RunFileSources &sources, RunFile::Contents &contents)
{
    contents.streamed = sources.streamed;
    if (sources.lines && !sources.streamed)
        contents.lines = sources.lines->takeRecords();
    if (sources.symbols && !sources.streamed) {
        contents.symbolSlots = sources.symbols->slotBytes();
        contents.stringTable = sources.symbols->stringTable();
    }
}

// The program-info block counts these tables in 16 bits; the reason names the table.
bool checkTableCounts(const RunFile::Contents &contents, QString *reason)
{
    const struct
    {
        size_t count;
        const char *what;
    } counted[] = {{contents.includes.size(), "include files"},
                   {RunFile::lineCountOf(contents), "line records"},
                   {RunFile::symbolSlotCountOf(contents), "symbol-table slots"}};
    for (const auto &table : counted) {
        // 65535 still fits the 16-bit field; 65536 would be stored as 0.
        if (table.count > 65535)
            return fail(reason, QStringLiteral("too many %1 for the run file: %2, at most 65535").arg(QLatin1String(table.what)).arg(table.count));
    }
    return true;
}

// A library is marked as having relocations even if both lists are missing, because its format
// includes them, empty or not.
void collectRelocations(const RunFileSources &sources, RunFile::Contents &contents)
{
    if (!sources.library)
        return;
    contents.hasRelocations = true;
    if (sources.fixups)
        contents.fixups = sources.fixups->values();
    if (sources.operandAddresses)
        contents.operandAddresses = sources.operandAddresses->values();
}

} // namespace

bool collectRunFileContents(const RunFileSources &sources, RunFile::Contents &contents, QString *reason)
{
    contents = RunFile::Contents();
    collectProgramInfo(sources, contents);
    contents.includes = sources.includes;
    std::vector<SpilledSection> spilled;
    if (sources.sections && !collectSections(*sources.sections, contents, spilled, reason))
        return false;
    readSpilledSections(spilled, contents);
    collectTables(sources, contents);
    // Has to follow collectTables, since the counts come from the lines, slots or stream set
    // there.
    if (!checkTableCounts(contents, reason))
        return false;
    collectRelocations(sources, contents);
    return true;
}

// The checksum is reset before the body is written and read only after layOut has returned, as the
// tail must cover the complete body. Opening, replacing and reporting are left to writeReplacing,
// which also receives finished.
bool writeRunFile(const QString &path, RunFile::Contents &contents, QString *reason, QString *finished)
{
    OutputChecksum &checksum = OutputChecksum::shared();
    checksum.reset();
    return BinaryFile::writeReplacing(
        path,
        [&](BinaryFile &file) {
            RunFile::layOut(contents, [&file](const char *bytes, uint32_t n) { file.write(bytes, n); });
            const QByteArray tail = RunFile::envelopeTail(contents.magic, checksum.sum(0));
            file.write(tail.constData(), uint32_t(tail.size()));
        },
        reason, finished);
}
