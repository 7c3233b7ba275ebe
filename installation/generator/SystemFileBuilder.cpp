/*
 * Builds the three system files of one generation from a SystemFileSpec, not yet sealed. The image
 * is written front to back, tables with zeroed entries first and the records behind them; entries
 * and header words are patched once positions are known. The header-info file hands out slots in
 * the system code from one running address and appends that code behind its words. Both system
 * code files take their addresses from InstallationLayout, which keeps them in step.
 */
#include "installation/generator/SystemFileBuilder.h"

#include "compiler/backend/ProgramHeader.h"
#include "compiler/runfile/ByteWriter.h"
#include "compiler/sysfiles/FunctionRecordFormat.h"
#include "compiler/sysfiles/ModuleGeneration.h"
#include "compiler/sysfiles/SystemImageFormat.h"
#include "installation/generator/InstallationLayout.h"

#include <vector>

using namespace InstallationLayout;
namespace Format = SystemImageFormat;

SystemFileSpec::SystemFileSpec(int generation_)
    : generation(generation_)
    , formatNumber(SystemFileBuilder::defaultFormatNumber(generation_))
    , pairTableMagic(Format::pairTableMagic)
    , opcodePairs(reinterpret_cast<const char *>(InstallationLayout::opcodePairs), sizeof InstallationLayout::opcodePairs)
{
}

namespace SystemFileBuilder {

namespace {

// Decides on the extra fields of the second header, the function records and the header-info
// words, so that all three agree on the format.
bool extended(const SystemFileSpec &spec)
{
    return spec.formatNumber > Format::extendedFormatAbove;
}

bool alignsCode(int generation)
{
    return generation >= 3 && generation <= 5;
}

// The 30 bytes every second header starts with.
void writeBasicSecondHeader(ByteWriter &out, const SystemFileSpec &spec)
{
    out.raw(QByteArray(versionText, Format::versionTextLength));
    out.u8(0);
    out.u8(spec.variantFlag);
    out.u32(0);
    out.u16(spec.formatNumber);
    out.u32(ramBaseOf(spec.generation));
    out.u32(systemAreaEndOf(spec.generation));
    out.u32(secondFileSize);
    out.u32(paddingEndOf(spec.generation));
}

// A table: signed 16-bit count and count entries, patched once the records exist.
struct Table
{
    uint32_t offset = 0;
    int entries = 0;
    // The 2 skips the count: in a table at offset 100, entry 3 is at 100 + 2 + 12 = 114.
    uint32_t entry(int k) const { return offset + 2 + 4 * uint32_t(k); }
};

Table writeTable(ByteWriter &out, int entries)
{
    out.alignTo(4);
    Table table{out.position(), entries};
    out.u16(static_cast<uint16_t>(entries));
    out.fill(4 * uint32_t(entries), 0);
    return table;
}

void writeInstructionRecord(ByteWriter &out, uint8_t formFlag, const QByteArray &code)
{
    out.u8(0);
    out.u8(formFlag);
    out.u16(0);
    // Two operand fields of four bytes behind the four bytes that name the record: a REAL
    // constant needs both, its low word in the first and its high word in the second.
    out.u8(4);
    out.u16(4);
    out.u32(0);
    out.u8(4);
    out.u16(8);
    out.u32(0);
    out.u16(static_cast<uint16_t>(code.size()));
    out.raw(code);
}

// Each record's code names its own table and index, and the form flag is 0 for even and 1 for odd
// entries. Padding comes before the patch, so the entry points at the record and not at the gap.
void fillTable(ByteWriter &out, const Table &table, uint8_t tableId)
{
    for (int k = 0; k < table.entries; ++k) {
        out.alignTo(4);
        out.patchU32(table.entry(k), out.position());
        writeInstructionRecord(out, uint8_t(k & 1), instructionCode(tableId, uint8_t(k), uint8_t(k >> 8)));
    }
}

void writeFunctionRecord(ByteWriter &out, const SystemFileSpec &spec, const BuiltinFunctionSpec &function, int number)
{
    out.u8(function.offered ? 0 : 1);
    out.u8(function.attribute);
    QByteArray name = function.name;
    // A name that fills the field has no end character. leftJustified does not cut a longer one,
    // which would shift the fields behind it, so names must be checked beforehand, as
    // FunctionCatalog::read does.
    if (name.size() < FunctionRecordFormat::nameFieldLength)
        name.append(FunctionRecordFormat::nameEnd);
    out.raw(name.leftJustified(FunctionRecordFormat::nameFieldLength, '\0'));
    out.u8(1);
    out.u8(function.resultType);
    out.u8(function.stringFlag);
    out.u8(function.conversion);
    // From format 2 on a count precedes the types, so two parameters take three bytes. Older
    // records have a fixed number of type bytes, with noParameter in the unused ones.
    if (spec.formatNumber >= 2) {
        out.u8(static_cast<uint8_t>(function.parameterTypes.size()));
        for (uint8_t type : function.parameterTypes)
            out.u8(type);
    } else {
        for (int i = 0; i < FunctionRecordFormat::oldParameterCount; ++i)
            out.u8(i < function.parameterTypes.size() ? function.parameterTypes[i] : FunctionRecordFormat::noParameter);
    }
    if (extended(spec)) {
        out.u8(1);
        out.u8(1);
    }
    const QByteArray code = QByteArray(1, char(functionCodeTag)) + char(number) + char(spec.generation)
                            + char(function.parameterTypes.size()) + QByteArray(4, '\0');
    // The size is that of the code alone; padding between it and the code is not counted.
    out.u16(static_cast<uint16_t>(code.size()));
    if (alignsCode(spec.generation))
        out.alignTo(4);
    out.raw(code);
}

} // namespace

// These defaults are all 2 or more, so function records with the fixed parameter bytes appear only
// when a spec sets a lower format number.
uint16_t defaultFormatNumber(int generation)
{
    switch (ModuleGenerations::normalized(generation)) {
    case 1: return 2;
    case 2: return 259;
    default: return 3;
    }
}

QByteArray instructionCode(uint8_t table, uint8_t first, uint8_t second)
{
    QByteArray code;
    code.append(char(instructionCodeTag));
    code.append(char(table));
    code.append(char(first));
    code.append(char(second));
    code.append(8, '\0');
    return code;
}

QByteArray systemImage(const SystemFileSpec &spec)
{
    ByteWriter out;
    out.u32(Format::magic(spec.generation));
    out.fill(64 - 4, 0);

    const uint32_t secondHeader = out.position();
    writeBasicSecondHeader(out, spec);
    if (extended(spec)) {
        out.u8(0);
        out.u32(identificationAreaSize);
        out.u32(spec.variantId);
        out.u32(spec.pairTableMagic);
        out.u16(static_cast<uint16_t>(spec.opcodePairs.size()));
        if (spec.pairTableMagic == Format::pairTableMagic)
            out.raw(spec.opcodePairs);
        out.u8(spec.interruptsFlag);
        out.u8(spec.initializationsFlag);
    }

    // Operators take two steps: each of the 36 entries points to a table of 20 entries, which
    // point to the records, 720 in all.
    const Table operators = writeTable(out, operatorTableEntries);
    std::vector<Table> operatorRecords;
    for (int i = 0; i < operatorTableEntries; ++i) {
        operatorRecords.push_back(writeTable(out, operatorRecordEntries));
        out.patchU32(operators.entry(i), operatorRecords.back().offset);
    }
    const Table functions = writeTable(out, spec.functions.size());
    const Table load = writeTable(out, loadTableEntries);
    const Table elementA = writeTable(out, elementTableAEntries);
    const Table store = writeTable(out, storeTableEntries);
    const Table elementB = writeTable(out, elementTableBEntries);
    const Table indexed = writeTable(out, indexedTableEntries);

    // The table ids run from 0x10 to 0x33. More than 48 operator tables would run into LoadTable
    // at 0x40.
    for (int i = 0; i < operatorTableEntries; ++i)
        fillTable(out, operatorRecords[size_t(i)], uint8_t(OperatorTables + i));
    fillTable(out, load, LoadTable);
    fillTable(out, store, StoreTable);
    fillTable(out, elementA, ElementTableA);
    fillTable(out, elementB, ElementTableB);
    fillTable(out, indexed, IndexedTable);
    for (int n = 0; n < spec.functions.size(); ++n) {
        // The entry is kept and marked, because a function's number is its index and later ones
        // must not move up.
        if (!spec.functions[n].hasRecord) {
            out.patchU32(functions.entry(n), FunctionRecordFormat::noRecord);
            continue;
        }
        out.alignTo(4);
        out.patchU32(functions.entry(n), out.position());
        writeFunctionRecord(out, spec, spec.functions[n], n);
    }
    out.alignTo(4);

    // Word 0 is the file length including the four checksum bytes that sealing appends. The table
    // offsets stand in header order, which differs from the order in which the tables were filled.
    const uint32_t header[Format::headerWordCount] = {
        out.position() + 4, secondHeader, operators.offset, functions.offset, load.offset,
        elementA.offset, store.offset, elementB.offset, indexed.offset};
    for (int i = 0; i < Format::headerWordCount; ++i)
        out.patchU32(Format::headerOffset + 4 * i, header[i]);
    // H9 and H10 are not interpreted; H11 names no memory-range table.
    return out.bytes();
}

// Unlike the image, this file's header holds addresses: for generation 4 the area starts at
// 0x90004000, and the fourth word points just behind the header. secondFileHeaderWords must match
// the four words written here.
QByteArray secondSystemCodeFile(const SystemFileSpec &spec)
{
    ByteWriter out;
    const uint32_t ownHeader = 4 * Format::secondFileHeaderWords;
    const uint32_t areaEnd = systemAreaEndOf(spec.generation);
    out.u32(areaEnd);
    out.u32(secondFileSize);
    out.u32(0);
    out.u32(areaEnd + ownHeader);
    writeBasicSecondHeader(out, spec);
    while (out.position() < secondFileSize)
        out.u8(static_cast<uint8_t>(0xA0 + out.position() % 16));
    return out.bytes();
}

QByteArray headerInfoFile(const SystemFileSpec &spec)
{
    ByteWriter out;
    const int generation = ModuleGenerations::normalized(spec.generation);
    // Hides the InstallationLayout constant of the same name; below, it means the base of this
    // generation, such as 0x08040000 for generation 3.
    const uint32_t imageBase = imageBaseOf(generation);
    out.u32(imageBase);
    out.u32(0); // header length, patched below

    // Address words: each gets a slot of its own in the system code, wide enough for the
    // largest field linking writes there.
    auto slotWidth = [](int word) -> uint32_t {
        // A field that grows needs its width raised here, or it would reach into the next word's
        // slot.
        switch (word) {
        case 11: return 32 * 4;
        case 13: return 64 * 4;
        case 15:
        case 16:
        case 17: return 8;
        case 21: return 130;
        case 28:
        case 29:
        case 30: return 34;
        case 45: return 256;
        case 46: return 4 * (ProgramHeader::firstErrorTextCount + ProgramHeader::secondErrorTextCount);
        case 66: return 12;
        default: return 4;
        }
    };
    uint32_t slot = imageBase + firstSlotOffset;
    for (int word = 0; word < ProgramHeader::addressHeaderWords; ++word) {
        // This word is a count and not an address, so it uses up no slot.
        if (word == ProgramHeader::firstErrorTextCountWord) {
            out.u32(ProgramHeader::firstErrorTextCount);
            continue;
        }
        out.u32(slot);
        slot += slotWidth(word);
    }
    if (extended(spec)) {
        out.u32(slot); // identification area
        slot += identificationAreaSize;
        out.u32(slot); // task kinds
        slot += 32;
    }
    if (generation >= 2) {
        // Generation 2 gets these seven words, generation 3 ten and generation 4 eleven. After
        // each group slot moves on by four bytes for every slot address in it, here two.
        std::vector<uint32_t> words = {slot,
                                       slot + 4,
                                       imageBase,
                                       0,
                                       0,
                                       internalFlashBaseOf(generation),
                                       internalFlashSizeOf(generation)};
        slot += 8;
        if (generation >= 3) {
            words.insert(words.end(), {slot, slot + 4, slot + 8});
            slot += 12;
        }
        if (generation == 4) {
            words.push_back(slot);
            slot += 4;
        }
        for (uint32_t word : words)
            out.u32(word);
    }
    const uint32_t codeStart = out.position();
    // The length leaves out the first two words, the base and the length itself.
    out.patchU32(4, codeStart - 8);

    // A writer of its own makes positions count from the start of the system code, as the
    // InstallationLayout offsets do.
    ByteWriter code;
    while (code.position() < systemCodeSize)
        code.u8(static_cast<uint8_t>(0x30 + code.position() % 64));
    // Clears the filler from the slots handed out above. They must end before the check data
    // patched in next, which for generations 1 and 2 starts at offset 4353.
    for (uint32_t at = firstSlotOffset; at < slot - imageBase; ++at)
        code.patchU8(at, 0);
    if (generation <= 2) {
        // The address is stored low byte first: generation 1 has q at 0x00401400, giving 00 14 40.
        // Three bytes are enough because the bases of generations 1 and 2 lie below 0x01000000.
        const uint32_t q = imageBase + checkQOffset;
        code.patchU8(checkPointerOffset, uint8_t(q));
        code.patchU8(checkPointerOffset + 1, uint8_t(q >> 8));
        code.patchU8(checkPointerOffset + 2, uint8_t(q >> 16));
        code.patchU32(checkQOffset - 8, imageBase + checkBlockOffset);
        code.patchU32(checkQOffset - 4, checkBlockLength);
    } else {
        // The marker lands at 2048 + 4049 = 6097, inside the 0x3000 bytes of system code.
        code.patchU32(secondFileSize + 4049, checkMarker);
    }
    out.raw(code.bytes());
    return out.bytes();
}

} // namespace SystemFileBuilder
