#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Instruction and built-in function records of the loaded system image.

constexpr int maximumRecordCode = 512;
// Code up to this length is copied as one block.
constexpr int shortRecordCode = 32;

// What code generation may take for granted about a record, settled once with the record.
namespace RecordShape {
constexpr uint8_t shortCode = 1;       // 1 to shortRecordCode bytes of code
constexpr uint8_t firstSlotInside = 2; // slot 1 lies inside the code
constexpr uint8_t noSecondSlot = 4;
} // namespace RecordShape

// An operand field of an instruction record is `width` bytes (this value: none) at its position
// in the code, receiving the operand plus the field's addend.
namespace RecordSlot {
constexpr uint8_t none = 255;
}

inline bool slotFits(uint8_t width, int16_t position, int codeLength)
{
    // Unsigned, a width of 0 and a position before the code fall out of range too (as 16 bits,
    // a negative position stays far beyond any code).
    return unsigned(width) - 1 < 4 && uint32_t(uint16_t(position)) + width <= uint32_t(codeLength);
}

struct InstructionRecord
{
    uint8_t availability = 0;
    uint8_t formFlag = 0;
    uint16_t notInterpreted = 0;
    uint8_t width1 = 0;
    int16_t position1 = 0;
    uint32_t value1 = 0;
    uint8_t width2 = 0;
    int16_t position2 = 0;
    uint32_t value2 = 0;
    int16_t codeLength = 0;
    uint8_t shape = 0; // RecordShape flags; none until settled
    std::array<uint8_t, maximumRecordCode> code = {};
};

// Sets the record's shape flags from its slots and code length, once these are final.
void settleRecordShape(InstructionRecord &record);

// Places of the flat index of decoded instruction records (InstructionRecords.cpp lays them out).
constexpr size_t instructionRecordSlots = 2432;

// The operator codes that have a place of their own in the operator list's index.
constexpr int firstListedOperator = 300;
constexpr int lastListedOperator = 489;
constexpr int listedOperatorCount = lastListedOperator - firstListedOperator + 1;

// Places of the indexes by the arguments of the access, element and register-operator lookups:
// type codes and kinds below 8, directions below 4 and flags below 2, the ranges code generation
// asks for; other arguments have no place and find their record each time.
namespace LookupKey {
constexpr size_t none = SIZE_MAX;
constexpr size_t accessSlots = 4096;
constexpr size_t elementSlots = 2048;

inline size_t access(int16_t a, int16_t b, uint8_t kind, uint8_t direction, uint8_t flag)
{
    if ((uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) | kind) >= 8 || direction >= 4 || flag >= 2)
        return none;
    return size_t(a) << 9 | size_t(b) << 6 | size_t(kind) << 3 | size_t(direction) << 1 | flag;
}

// The element lookup tells selector 4 from all others.
inline size_t element(int16_t a, int16_t b, uint8_t c, uint8_t selector, uint8_t flag)
{
    if ((uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) | c) >= 8 || flag >= 2)
        return none;
    return size_t(a) << 8 | size_t(b) << 5 | size_t(c) << 2 | size_t(selector == 4) << 1 | flag;
}

// An operator applied to the second register: a listed operator in form 2 or 3, no width.
constexpr size_t registerOperatorSlots = listedOperatorCount * 2;
inline size_t registerOperator(int code, int form)
{
    const unsigned place = unsigned(code - firstListedOperator);
    if (place >= unsigned(listedOperatorCount) || unsigned(form - 2) > 1)
        return none;
    return size_t(place) * 2 + size_t(form - 2);
}
} // namespace LookupKey

struct FunctionRecord
{
    std::array<uint8_t, 27> head = {}; // availability, attribute A, name, flags, result, count
    std::array<uint8_t, 16> parameterTypes = {};
    uint8_t optionFlag = 0; // X
    uint8_t optionByte = 0; // Y, when X is not 0
    uint16_t codeLength = 0;
    std::array<uint8_t, maximumRecordCode> code = {};
};

// `entries` keeps, by table and entry, the offered record each lookup found (null: not asked
// yet), so that a repeated request reads neither the tables nor the hash again; `byAccess`,
// `byElement` and `byRegisterOperator` keep it by the lookup's arguments, so that a repeated
// request computes no entry either. Releasing the image forgets them all.
// The indexes live in static storage of their own, zero from the start: they cost no start-up
// work, and a compile touches only the pages of the places it fills.
struct InstructionRecordIndexes
{
    std::array<const InstructionRecord *, instructionRecordSlots> entries = {};
    std::array<const InstructionRecord *, LookupKey::accessSlots> byAccess = {};
    std::array<const InstructionRecord *, LookupKey::elementSlots> byElement = {};
    std::array<const InstructionRecord *, LookupKey::registerOperatorSlots> byRegisterOperator = {};
};
InstructionRecordIndexes &instructionRecordIndexes();

// The instruction records decoded from the loaded system image, by their position in it.
// `functions` keeps the offered function records code generation asked for, by number, as
// decoded for `functionGeneration` (the code's alignment follows the generation).
struct InstructionRecordCache
{
    std::unordered_map<uint32_t, InstructionRecord> records;
    // The places of the indexes filled since the last forgetting, which clears only these.
    std::vector<const InstructionRecord **> filledPlaces;
    std::unordered_map<int, FunctionRecord> functions;
    int functionGeneration = -1;
};
InstructionRecordCache &instructionRecordCache();

struct BuiltinFunctionRecord
{
    char name[21] = {};
    int32_t tokenKind = 0;
    int32_t resultType = 0;
    std::array<int32_t, 16> parameterTypes = {};
    int16_t reserved = 0;
    int16_t functionNumber = 0;
    uint8_t parameterCount = 0;
    uint8_t attributeA = 0;
    uint8_t attributeB = 0;
    uint8_t option = 0;
};

// Token kinds of built-in functions and the code that ends a parameter list.
constexpr int32_t builtinFunctionKind = 443;       // SP_StdFunc
constexpr int32_t builtinStringFunctionKind = 444; // SP_StdStrFunc
constexpr int32_t parameterListEnd = 35;

// A record the system does not offer stops the compile with a system error; a
// record that lies outside the image stops it as a corrupted system file. An instruction
// record returned stays valid while its image stays loaded; a function record until the
// next function lookup.
const InstructionRecord *lookupOperatorInstruction(int code, int form, int width);
bool probeOperatorInstruction(int code, int form, int width);
int operatorInstructionForm(int code, int form, int width);
const InstructionRecord *lookupTypeInstruction(uint8_t kind, uint8_t direction, uint8_t flag);
const InstructionRecord *lookupLoadStoreInstruction(int16_t type, uint8_t flag);
// The access, element and register-operator records where the index by arguments has none yet
// (key: its place).
const InstructionRecord *findAccessInstruction(size_t key, int16_t a, int16_t b, uint8_t kind, uint8_t direction, uint8_t flag);
const InstructionRecord *findElementInstruction(size_t key, int16_t a, int16_t b, uint8_t c, uint8_t selector, uint8_t flag);
const InstructionRecord *findRegisterOperatorInstruction(size_t key, int code, int form);

// The record kept at `key` of an index; null for no place or none kept yet.
template <size_t Slots>
inline const InstructionRecord *keptRecord(const std::array<const InstructionRecord *, Slots> &index, size_t key)
{
    return key == LookupKey::none ? nullptr : index[key];
}

// Inline: code generation asks for one of these for nearly every operand, mostly with constant
// direction and flag, which then cost nothing to place.
inline const InstructionRecord *lookupAccessInstruction(int16_t a, int16_t b, uint8_t kind, uint8_t direction, uint8_t flag)
{
    const size_t key = LookupKey::access(a, b, kind, direction, flag);
    if (const InstructionRecord *known = keptRecord(instructionRecordIndexes().byAccess, key))
        return known;
    return findAccessInstruction(key, a, b, kind, direction, flag);
}

inline const InstructionRecord *lookupElementInstruction(int16_t a, int16_t b, uint8_t c, uint8_t selector, uint8_t flag)
{
    const size_t key = LookupKey::element(a, b, c, selector, flag);
    if (const InstructionRecord *known = keptRecord(instructionRecordIndexes().byElement, key))
        return known;
    return findElementInstruction(key, a, b, c, selector, flag);
}

// The operator applied to the second register (form 2, or 3 for REAL), asked for nearly every
// operator that code generation emits.
inline const InstructionRecord *lookupRegisterOperatorInstruction(int code, int form)
{
    const size_t key = LookupKey::registerOperator(code, form);
    if (const InstructionRecord *known = keptRecord(instructionRecordIndexes().byRegisterOperator, key))
        return known;
    return findRegisterOperatorInstruction(key, code, form);
}
const InstructionRecord *instructionByIndex(int index);
// Forgets the instruction and function records and clears the index places filled: for an
// image that is being released or replaced, and for a reset of the whole state.
void forgetInstructionRecords();
const FunctionRecord *lookupFunctionRecord(int number, bool report);

struct SystemFunctionTable
{
    int16_t count = 0;
    std::vector<BuiltinFunctionRecord> records; // the offered functions, in the image's order
};
int buildSystemFunctionTable();
void releaseSystemFunctionTable();
const SystemFunctionTable &systemFunctionTable();

uint8_t translateOpcode(uint8_t code);
