/*
 * Finds instruction and function records in the loaded system image and keeps them decoded. An
 * instruction lookup turns its arguments into an entry number of one of the image's tables, tries
 * the flat index, and only then reads the entry, checks the record's availability and decodes it
 * into the cache. The indexes hold bare pointers into that cache, so forgetInstructionRecords has
 * to run before another image is used. A record that is not offered yields null, while an image
 * that cannot be read where a record should be ends the lookup with an exception.
 */
#include "sysfiles/InstructionRecords.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "runfile/ByteView.h"
#include "sysfiles/FunctionRecordFormat.h"
#include "sysfiles/SysfilesState.h"
#include "sysfiles/SystemImage.h"
#include "sysfiles/SystemImageFormat.h"

#include <algorithm>

// Code generation asks for the same few hundred records again and again: each is decoded
// once per loaded image, and found again through the flat index of its table entry or the
// index by its lookup's arguments.
InstructionRecordCache &instructionRecordCache()
{
    return sysfilesState().instructionRecords;
}

// Works out once, at decoding, the tests that would otherwise be repeated at each use of the
// record. The flags go stale if codeLength, a width or position1 changes afterwards, so call this
// again then. An empty code does not count as short.
void settleRecordShape(InstructionRecord &record)
{
    const int codeLength = record.codeLength;
    record.shape = 0;
    if (codeLength >= 1 && codeLength <= shortRecordCode)
        record.shape |= RecordShape::shortCode;
    if (slotFits(record.width1, record.position1, codeLength))
        record.shape |= RecordShape::firstSlotInside;
    if (record.width2 == RecordSlot::none)
        record.shape |= RecordShape::noSecondSlot;
}

namespace {

// Pointers into the cache's records, null where nothing has been kept yet. The arrays must stay
// where they are, because filledPlaces remembers the addresses of their elements.
InstructionRecordIndexes theIndexes;

} // namespace

InstructionRecordIndexes &instructionRecordIndexes()
{
    return theIndexes;
}

namespace {

namespace Format = SystemImageFormat;
namespace Record = FunctionRecordFormat;

// The order is used twice: headerWordOf lists its header words in it, and tableSlot counts the
// tables from LoadTable to IndexedTable as one unbroken run. A new table has to respect both.
enum Table {
    OperatorTable,
    LoadTable,
    StoreTable,
    ElementTableA,
    ElementTableB,
    IndexedTable,
    FunctionTable
};

// A code's place in this list is its entry number in the operator table, so the places filled with
// -1 must stay: without them 324 would move from 16 to 13 and find another operator's records.
constexpr int operatorListSize = 35;
constexpr int16_t operatorList[operatorListSize] = {
    311, 312, 313, 314, 315, 318, 317, 316, 319, 320, 321, 322, 323, -1, -1, -1, 324, -1, -1, -1, -1,
    301, 300, 302, 303, 306, 307, 309, 308, 305, 304, -1, -1, 488, 489};
// One past the list: codes that are not listed share entry 35 of the operator table.
constexpr int otherOperators = 35;

ByteView imageView()
{
    const QByteArray &image = systemImageState().image;
    return ByteView(image);
}

// Being noreturn, it lets the readers below use their values right after a failed read has been
// ruled out, without passing an error upwards.
[[noreturn]] void reportDamagedImage()
{
    reportMessageId(MessageId::SystemFileCorrupted, systemImageState().names.systemImage, -1, SeverityFatal);
    throw 1;
}

// Throws nothing itself, unlike reportDamagedImage, so the lookups return null after calling it.
void reportSystemError(const char *number)
{
    reportMessageId(MessageId::SystemError, QByteArray(number), 0, SeverityFatal);
}

uint32_t headerWordOf(Table table)
{
    static const int words[] = {Format::H2OperatorTable, Format::H4LoadTable, Format::H6StoreTable,
                                Format::H5ElementTableA, Format::H7ElementTableB, Format::H8IndexedTable,
                                Format::H3FunctionTable};
    return systemImageState().header[size_t(words[table])];
}

// Entry k of the table at offset: a position in the image, or the damaged-image stop.
uint32_t entryAt(uint32_t tableOffset, int64_t k)
{
    // Entries are four bytes each and follow a two-byte field, which in the function table is the
    // count: entry 3 of a table at 100 lies at 114. A negative k is refused before the conversion
    // to unsigned would make it huge.
    uint32_t entry = 0;
    if (k < 0 || !imageView().u32(uint64_t(tableOffset) + 2 + 4 * uint64_t(k), entry))
        reportDamagedImage();
    return entry;
}

// Read ahead of the decoding, so that the rest of a record the system does not offer is left
// untouched.
uint8_t availabilityAt(uint32_t position)
{
    uint8_t availability = 0;
    if (!imageView().u8(position, availability))
        reportDamagedImage();
    return availability;
}

// The record has a fixed head of 20 bytes, with the code's length in bytes 18 and 19 and the code
// right after it. Both slots are packed without padding, 7 bytes each from 4 and 11, so each field
// is read at its own offset.
InstructionRecord decodeInstructionRecord(const ByteView &view, uint32_t position)
{
    InstructionRecord record;
    uint16_t length = 0;
    if (!view.u8(position, record.availability) || !view.u8(position + 1, record.formFlag) || !view.u16(position + 2, record.notInterpreted) || !view.u8(position + 4, record.width1) || !view.i16(position + 5, record.position1) || !view.u32(position + 7, record.value1) || !view.u8(position + 11, record.width2) || !view.i16(position + 12, record.position2) || !view.u32(position + 14, record.value2) || !view.u16(position + 18, length))
        reportDamagedImage();
    // As a signed number, a length of 0x8000 or more turns negative and is refused with the too
    // long ones.
    record.codeLength = int16_t(length);
    if (record.codeLength < 0 || record.codeLength > maximumRecordCode)
        reportDamagedImage();
    const uint8_t *code = view.at(uint64_t(position) + 20, uint64_t(record.codeLength));
    if (!code)
        reportDamagedImage();
    std::copy_n(code, record.codeLength, record.code.begin());
    settleRecordShape(record);
    return record;
}

constexpr int64_t operatorSlotSpan = 32;
constexpr int64_t tableSlotSpan = 256;
// 36 operator places of 32 entries make 1152 slots, and five tables of 256 add 1280, in all 2432.
// Changing a span means changing instructionRecordSlots too.
constexpr size_t operatorSlots = size_t(otherOperators + 1) * size_t(operatorSlotSpan);
constexpr size_t cacheSlots = operatorSlots + size_t(IndexedTable - LoadTable + 1) * size_t(tableSlotSpan);
static_assert(cacheSlots == instructionRecordSlots, "the flat index has a place for every slot");
constexpr size_t uncached = SIZE_MAX;

// Places of the flat index: the entries of each operator's own record table (an entry number
// alone names a different record for every operator), then those of the load, store, element
// and indexed tables. Entries beyond a span are read from the image each time.
size_t operatorSlot(int position, int64_t entry)
{
    // Operator place 7 with entry 10 gives slot 234. The range check keeps a larger entry from
    // landing in the next operator's slots.
    return entry >= 0 && entry < operatorSlotSpan ? size_t(position * operatorSlotSpan + entry) : uncached;
}

size_t tableSlot(Table table, int64_t k)
{
    // The store table is second in the run, so its entry 36 gets slot 1152 + 256 + 36 = 1444.
    return k >= 0 && k < tableSlotSpan ? operatorSlots + size_t((table - LoadTable) * tableSlotSpan + k) : uncached;
}

const InstructionRecord *indexedRecord(size_t slot)
{
    return slot == uncached ? nullptr : theIndexes.entries[slot];
}

// Each pointer put into an index has to pass through here: a place missing from filledPlaces would
// keep pointing at a freed record after the cache is emptied.
void fillPlace(InstructionRecordCache &cache, const InstructionRecord *&place, const InstructionRecord *record)
{
    place = record;
    cache.filledPlaces.push_back(&place);
}

// The offered record at `position`, kept at `slot` of the flat index.
const InstructionRecord *keepRecord(InstructionRecordCache &cache, size_t slot, uint32_t position)
{
    // Records are keyed by their position in the image, so table entries that lead to the same
    // position share one decoded record. The pointers handed out rely on the container leaving its
    // elements in place as it grows.
    auto found = cache.records.find(position);
    if (found == cache.records.end())
        found = cache.records.emplace(position, decodeInstructionRecord(imageView(), position)).first;
    if (slot != uncached)
        fillPlace(cache, theIndexes.entries[slot], &found->second);
    return &found->second;
}

// The record at entry k of a table that the flat index does not hold yet. Out of line, so that
// the lookups, which nearly always find their record in the index, save no registers for it.
Q_NEVER_INLINE const InstructionRecord *readOfferedRecord(InstructionRecordCache &cache, size_t slot, Table table, int64_t k,
                                                          const char *systemError)
{
    const uint32_t position = entryAt(headerWordOf(table), k);
    // The refusal is not cached, so asking again reports the error again.
    if (availabilityAt(position) != 0) {
        reportSystemError(systemError);
        return nullptr;
    }
    return keepRecord(cache, slot, position);
}

// The record at entry k of a table, or the system error when the system does not offer it.
inline const InstructionRecord *offeredRecord(Table table, int64_t k, const char *systemError)
{
    InstructionRecordCache &cache = instructionRecordCache();
    const size_t slot = tableSlot(table, k);
    if (const InstructionRecord *known = indexedRecord(slot))
        return known;
    return readOfferedRecord(cache, slot, table, k, systemError);
}

// These three codes use the records of 316, 317 and 318. Lookup and probe both have to convert
// first, or they would reach different tables for the same operator.
int normalizedOperator(int code)
{
    switch (code) {
    case 300: return 316;
    case 301: return 317;
    case 302: return 318;
    default: return code;
    }
}

// The place of each operator code between the first and last listed one, so that code
// generation finds an operator's table without searching the list.
struct OperatorPositions
{
    int8_t at[listedOperatorCount] = {};
};

constexpr OperatorPositions listedOperatorPositions()
{
    // Codes in the range that the list lacks keep otherOperators. The -1 fillers fall outside the
    // range and are passed over.
    OperatorPositions positions;
    for (int8_t &position : positions.at)
        position = otherOperators;
    // From the end, so that a code listed twice keeps its first place, as a search finds it.
    for (int i = operatorListSize - 1; i >= 0; --i) {
        if (operatorList[i] >= firstListedOperator && operatorList[i] <= lastListedOperator)
            positions.at[operatorList[i] - firstListedOperator] = int8_t(i);
    }
    return positions;
}

constexpr OperatorPositions operatorPositions = listedOperatorPositions();

int operatorPosition(int code)
{
    const int16_t listed = int16_t(code);
    if (listed >= firstListedOperator && listed <= lastListedOperator)
        return operatorPositions.at[listed - firstListedOperator];
    // Only codes outside the range covered by the array get here.
    const int16_t *found = std::find(operatorList, operatorList + operatorListSize, listed);
    return found == operatorList + operatorListSize ? otherOperators : int(found - operatorList);
}

// Widths 1 to 4 each have a group of four entries after the first group: form 2 with width 3 is
// entry 14. Other widths stay in the first group.
int widthEntry(int form, int width)
{
    return width >= 1 && width <= 4 ? form + 4 * width : form;
}

// For most operators forms 0 and 1 are looked up as form 2; the four codes named here have records
// of their own for them.
int primedForm(int code, int form)
{
    const bool keepsForm = code == 321 || code == 322 || code == 488 || code == 489;
    return (form == 0 || form == 1) && !keepsForm ? 2 : form;
}

// Kinds 0 to 3 start at 4, 8, 12 and 16, moved by 36 when a is not 2 and by 16 when the flag is
// set: kind 1 with a = 3 and the flag gives 8 + 36 + 16 = 60. The caller adds the last step.
int startOfLoad(uint8_t kind, int16_t a, uint8_t flag)
{
    if (kind == 5)
        return a == 2 ? 0 : 36;
    if (kind > 3)
        return 0;
    const int base = 4 + 4 * kind;
    return base + (a == 2 ? 0 : 36) + (flag != 0 ? 16 : 0);
}

// For kinds 0 to 2 the start moves by 20 when a is not 2, so kind 2 with a = 3 starts at 28. Kind
// 4 alone looks at the flag, and combinations without a start of their own fall back to 0.
int startOfStore(uint8_t kind, int16_t a, uint8_t flag)
{
    switch (kind) {
    case 0:
    case 1:
    case 2: return 4 * kind + (a == 2 ? 0 : 20);
    case 3: return a == 2 || a == 1 ? 12 : 32;
    case 4: return flag == 0 ? (a == 2 ? 16 : 39) : flag == 1 ? 18
                                                              : 0;
    default: return 0;
    }
}

// Each c up to 2 has eight entries, two for each a: c = 1 with a = 3 starts at 22. With c = 5 the
// entries below 8 are used, and there a = 0 has no pair of its own.
int startOfElementA(int16_t a, uint8_t c)
{
    if (a < 0 || a > 3)
        return 0;
    if (c <= 2)
        return 8 + 8 * c + 2 * a;
    return c == 5 && a > 0 ? 2 * a : 0;
}

// Here c steps by 4 and an a other than 2 moves the start by 16, so c = 1 with a = 3 gives 20.
// Only c = 4 depends on the flag.
int startOfElementB(int16_t a, uint8_t c, uint8_t flag)
{
    if (c <= 2)
        return (a == 2 ? 0 : 16) + 4 * c;
    if (c != 4 || flag > 1)
        return 0;
    if (flag == 1)
        return a == 2 ? 14 : 30;
    return a == 2 ? 12 : a == 3 ? 28
                     : a == 4   ? 32
                                : 0;
}

// Counts b from 2: start 22 with b = 3 gives 23, while a b below 2 leaves the start as it is.
int64_t plusB(int start, int16_t b)
{
    return b >= 2 ? int64_t(start) + b - 2 : start;
}

// Keeps an offered record at its place in an index by lookup arguments. A key is below the
// index's size or LookupKey::none; compared with the size, GCC sees that the place lies inside
// the index (compared with none, it warned that the write might pass its end).
template <size_t Slots>
const InstructionRecord *rememberRecord(std::array<const InstructionRecord *, Slots> &index, size_t key, const InstructionRecord *record)
{
    if (record && key < Slots)
        fillPlace(instructionRecordCache(), index[key], record);
    return record;
}

// The record at entry `entry` of an operator's own table that the flat index does not hold yet;
// out of line as readOfferedRecord.
Q_NEVER_INLINE const InstructionRecord *readOperatorRecord(InstructionRecordCache &cache, size_t slot, int operatorIndex,
                                                           int entry)
{
    // Two steps lead to the record: the operator table gives the offset of the operator's own
    // table, and that table gives the record's position. An offset of 0 marks an operator without
    // records.
    const uint32_t recordTable = entryAt(headerWordOf(OperatorTable), operatorIndex);
    if (recordTable == 0) {
        reportSystemError("300");
        return nullptr;
    }
    const uint32_t position = entryAt(recordTable, entry);
    if (availabilityAt(position) != 0) {
        reportSystemError("300");
        return nullptr;
    }
    return keepRecord(cache, slot, position);
}

} // namespace

const InstructionRecord *lookupOperatorInstruction(int code, int form, int width)
{
    code = normalizedOperator(code);
    const int operatorIndex = operatorPosition(code);
    // For code 300, form 0 and width 2 the code becomes 316 at place 7, the form becomes 2 and the
    // entry 2 + 8 = 10.
    const int entry = widthEntry(primedForm(code, form), width);
    InstructionRecordCache &cache = instructionRecordCache();
    const size_t slot = operatorSlot(operatorIndex, entry);
    if (const InstructionRecord *known = indexedRecord(slot))
        return known;
    return readOperatorRecord(cache, slot, operatorIndex, entry);
}

// Asks whether a record exists without reporting its absence, though a damaged image still stops
// the compile. The form is taken as given, without the change that the lookup makes to forms 0 and
// 1.
bool probeOperatorInstruction(int code, int form, int width)
{
    code = normalizedOperator(code);
    const int operatorIndex = operatorPosition(code);
    const int entry = widthEntry(form, width);
    // A record in the index was offered, so it is available.
    if (indexedRecord(operatorSlot(operatorIndex, entry)))
        return true;
    const uint32_t recordTable = entryAt(headerWordOf(OperatorTable), operatorIndex);
    if (recordTable == 0)
        return false;
    // Only 255 counts as absent here, whereas the lookup accepts nothing but 0, so a true answer
    // does not promise a record.
    return availabilityAt(entryAt(recordTable, entry)) != 255;
}

int operatorInstructionForm(int code, int form, int width)
{
    // Answered without touching the image. In the remaining cases a missing record, already
    // reported by the lookup, also gives 2.
    if ((form == 0 || form == 1) && code != 321 && code != 322)
        return 2;
    const InstructionRecord *record = lookupOperatorInstruction(code, form, width);
    return record && record->formFlag == 0 ? 1 : 2;
}

// The key must stand for exactly these arguments, since the record is kept under it in byAccess. A
// direction other than 1 means the store table.
const InstructionRecord *findAccessInstruction(size_t key, int16_t a, int16_t b, uint8_t kind, uint8_t direction, uint8_t flag)
{
    const bool load = direction == 1;
    const int start = load ? startOfLoad(kind, a, flag) : startOfStore(kind, a, flag);
    // Kind 3 steps by a, the others by b: a load of kind 1 with a = 2, b = 3 and no flag is entry
    // 8 + 3 = 11. A kind 4 store counts b from 2 instead, which replaces the sum.
    int64_t entry = start + (kind == 3 ? a : b);
    if (kind == 4 && direction == 2)
        entry = plusB(start, b);
    return rememberRecord(theIndexes.byAccess, key, offeredRecord(load ? LoadTable : StoreTable, entry, load ? "301" : "302"));
}

const InstructionRecord *lookupTypeInstruction(uint8_t kind, uint8_t direction, uint8_t flag)
{
    int entry = 0;
    if (direction == 1) {
        static const int loadEntries[] = {72, 73, 74, 72};
        // The flag picks the second group of three: kind 1 gives 73, or 76 with the flag. Stores
        // ignore the flag.
        if (kind <= 3)
            entry = loadEntries[kind] + (flag != 0 ? 3 : 0);
        return offeredRecord(LoadTable, entry, "301");
    }
    static const int storeEntries[] = {36, 37, 38, 36, 41};
    if (kind <= 4)
        entry = storeEntries[kind];
    return offeredRecord(StoreTable, entry, "302");
}

const InstructionRecord *lookupLoadStoreInstruction(int16_t type, uint8_t flag)
{
    int entry = 0;
    // Types 0 to 2 share entries 78 and 79, type 3 has 80 and 81, type 4 has 82 and 83; the flag
    // picks the second of each pair. Other types use entry 0.
    if (type >= 0 && type <= 4)
        entry = (type <= 2 ? 78 : type == 3 ? 80
                                            : 82)
                + (flag != 0 ? 1 : 0);
    return offeredRecord(LoadTable, entry, "303");
}

const InstructionRecord *findElementInstruction(size_t key, int16_t a, int16_t b, uint8_t c, uint8_t selector, uint8_t flag)
{
    // Selector 4 chooses the first element table, where the flag plays no part: a = 1, c = 2 and b
    // = 3 give 26 + 1 = 27.
    const InstructionRecord *record = selector == 4 ? offeredRecord(ElementTableA, plusB(startOfElementA(a, c), b), "304")
                                                    : offeredRecord(ElementTableB, plusB(startOfElementB(a, c, flag), b), "305");
    return rememberRecord(theIndexes.byElement, key, record);
}

const InstructionRecord *findRegisterOperatorInstruction(size_t key, int code, int form)
{
    // With width 0 the entry is the form itself, after the lookup's change to forms 0 and 1.
    return rememberRecord(theIndexes.byRegisterOperator, key, lookupOperatorInstruction(code, form, 0));
}

const InstructionRecord *instructionByIndex(int index)
{
    return offeredRecord(IndexedTable, index, "307");
}

// Records returned by earlier lookups are invalid after this call. Only the places that were
// filled are reset, which spares a sweep over the whole of the indexes.
void forgetInstructionRecords()
{
    InstructionRecordCache &cache = instructionRecordCache();
    for (const InstructionRecord **place : cache.filledPlaces)
        *place = nullptr;
    cache.filledPlaces.clear();
    cache.records.clear();
    cache.functions.clear();
}

namespace {

// Function record `number` as the image holds it for the compile's generation, into the work
// record; null, and the system error when `report` is set, where the system does not offer it.
const FunctionRecord *decodeFunctionRecord(int number, bool report)
{
    const uint32_t position = entryAt(headerWordOf(FunctionTable), number);
    // noRecord is compared before the entry is used as a position, because 255 would otherwise be
    // read as a place in the image.
    if (position == Record::noRecord || availabilityAt(position) != 0) {
        if (report)
            reportSystemError("306");
        return nullptr;
    }
    const ByteView view = imageView();
    const uint16_t formatNumber = systemImageState().secondHeader.formatNumber;
    const int generation = compilerState().options.generation;
    FunctionRecord record;
    // Formats below 2 fill only 26 bytes of the head, so its last byte carries over from the work
    // record.
    record.head = sysfilesState().workFunction.head;
    record.parameterTypes.fill(Record::noParameter);
    const int headLength = formatNumber >= 2 ? 27 : 26;
    const uint8_t *head = view.at(position, uint64_t(headLength));
    if (!head)
        reportDamagedImage();
    std::copy_n(head, headLength, record.head.begin());
    uint64_t next = uint64_t(position) + uint64_t(headLength);
    const int count = formatNumber >= 2 ? std::min<int>(record.head[Record::parameterCountOffset], Record::maximumParameters)
                                        : Record::oldParameterCount;
    const uint8_t *parameters = view.at(formatNumber >= 2 ? next : uint64_t(position) + Record::oldParametersOffset, uint64_t(count));
    if (!parameters)
        reportDamagedImage();
    std::copy_n(parameters, count, record.parameterTypes.begin());
    // Steps over all the declared parameters, even those beyond the 16 that are kept; otherwise
    // the option and the code length would be read from the wrong bytes.
    next = formatNumber >= 2 ? next + uint64_t(record.head[Record::parameterCountOffset])
                             : uint64_t(position) + Record::oldParametersOffset + Record::oldParameterCount;
    if (formatNumber > 2) {
        // The option byte is present only after a nonzero flag, so next moves by one or by two.
        if (!view.u8(next++, record.optionFlag) || (record.optionFlag != 0 && !view.u8(next++, record.optionByte)))
            reportDamagedImage();
    }
    if (!view.u16(next, record.codeLength) || record.codeLength > maximumRecordCode)
        reportDamagedImage();
    next += 2;
    // The code is aligned within the image for these generations. In format 3, a record at 100
    // with two parameters and an option byte has its length at 131, and its code at 136 instead of
    // 133.
    if (generation >= 3 && generation <= 5)
        next = (next + 3) / 4 * 4;
    const uint8_t *code = view.at(next, record.codeLength);
    if (!code)
        reportDamagedImage();
    std::copy_n(code, record.codeLength, record.code.begin());
    FunctionRecord &workFunction = sysfilesState().workFunction;
    // Copied only once everything has been read, so a damaged record leaves the work record as it
    // was. The next decoding overwrites what the returned pointer shows.
    workFunction = record;
    return &workFunction;
}

} // namespace

const FunctionRecord *lookupFunctionRecord(int number, bool report)
{
    InstructionRecordCache &cache = instructionRecordCache();
    const int generation = compilerState().options.generation;
    // The same image decodes differently for another generation, because the code's alignment
    // depends on it. Emptying the cache also ends the life of the function records returned
    // before.
    if (cache.functionGeneration != generation) {
        cache.functions.clear();
        cache.functionGeneration = generation;
    }
    const auto found = cache.functions.find(number);
    if (found != cache.functions.end())
        return &found->second;
    const FunctionRecord *record = decodeFunctionRecord(number, report);
    // An older format's head is one byte short: its last byte stays from the record before,
    // which makes the record depend on the lookups before it.
    if (!record || systemImageState().secondHeader.formatNumber < 2)
        return record;
    return &cache.functions.emplace(number, *record).first->second;
}

int buildSystemFunctionTable()
{
    // Released first, so that an image without functions leaves an empty table instead of the
    // previous one.
    releaseSystemFunctionTable();
    const uint32_t table = headerWordOf(FunctionTable);
    int16_t count = 0;
    if (table == 0 || !imageView().i16(table, count) || count <= 0)
        return 0;
    SystemFunctionTable &functionTable = sysfilesState().functionTable;
    functionTable.count = count;
    const uint16_t formatNumber = systemImageState().secondHeader.formatNumber;
    for (int n = 0; n < count; ++n) {
        // Functions that are not offered are skipped silently, so a record's place in the list can
        // differ from its function number. The count still includes them.
        const FunctionRecord *record = decodeFunctionRecord(n, false);
        if (!record)
            continue;
        BuiltinFunctionRecord builtin;
        QByteArray name;
        Record::readName(ByteView(record->head.data(), record->head.size()), 0, name);
        std::copy_n(name.constData(), name.size(), builtin.name);
        builtin.resultType = record->head[Record::resultTypeOffset];
        builtin.tokenKind = builtin.resultType == Record::stringResultType ? builtinStringFunctionKind : builtinFunctionKind;
        // Older formats store no count: all 16 places are taken, and the unused ones become
        // parameterListEnd below.
        builtin.parameterCount = formatNumber >= 2 ? record->head[Record::parameterCountOffset] : Record::maximumParameters;
        for (int i = 0; i < Record::maximumParameters; ++i) {
            const uint8_t type = record->parameterTypes[size_t(i)];
            builtin.parameterTypes[size_t(i)] = i >= builtin.parameterCount || type == Record::noParameter ? parameterListEnd : type;
        }
        builtin.functionNumber = int16_t(n);
        builtin.attributeA = record->head[Record::attributeAOffset];
        builtin.attributeB = record->head[Record::attributeBOffset];
        builtin.option = formatNumber > 2 ? (record->optionFlag != 0 ? record->optionByte : 0) : 1;
        functionTable.records.push_back(builtin);
    }
    return count;
}

void releaseSystemFunctionTable()
{
    sysfilesState().functionTable = SystemFunctionTable();
}

const SystemFunctionTable &systemFunctionTable()
{
    return sysfilesState().functionTable;
}

// The table is a run of byte pairs, the code and its replacement. The first match decides and its
// result is not translated again: with the pairs 5, 9 and 9, 5 the code 5 becomes 9. Without a
// loaded image, or in formats up to 2, codes stay as they are.
uint8_t translateOpcode(uint8_t code)
{
    const SystemImageState &image = systemImageState();
    const QByteArray &pairs = image.opcodePairs;
    if (!image.loaded || image.secondHeader.formatNumber <= 2 || pairs.size() < 2)
        return code;
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        if (uint8_t(pairs[i]) == code)
            return uint8_t(pairs[i + 1]);
    }
    return code;
}
