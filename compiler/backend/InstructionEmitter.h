#pragma once

#include "backend/BackendState.h"
#include "backend/MemoryArea.h"
#include "sysfiles/InstructionRecords.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Framed instructions for the module's interpreter: 0x80, the translated opcode in the
// generation's opcode width, a length field, then the operands. Everything goes into the
// current memory area.
namespace Opcode {
constexpr uint8_t programStart = 4;
constexpr uint8_t taskEnd = 29;
constexpr uint8_t mainRelease = 32;
constexpr uint8_t interruptTaskEnd = 34;
constexpr uint8_t nativeBlock = 48;
constexpr uint8_t ifThenElse = 50;
constexpr uint8_t switchIndex = 51;
constexpr uint8_t jump = 52;
constexpr uint8_t forLoop = 53;
constexpr uint8_t next = 54;
constexpr uint8_t call = 55;
constexpr uint8_t returnFromSubroutine = 56;
constexpr uint8_t loop = 60;
constexpr uint8_t endLoop = 61;
constexpr uint8_t switchNumeric = 76;
constexpr uint8_t switchString = 77;
} // namespace Opcode

constexpr uint8_t nativeBlockStart = 0xA8;
constexpr uint8_t nativeArgumentBlockStart = 0xA9;

// Width in bytes of every instruction's length field: 1 with the makefile option -v 1, else 2.
inline int lengthFieldWidth()
{
    return backend().target.lengthFieldWidth == 1 ? 1 : 2;
}

// Puts the opcode's head for this target into the table (the table restarts for another target).
void learnInstructionHead(uint8_t opcode);

// Writes 0x80, the opcode and a zero length field; returns the length field's position.
// Inline: every statement starts at least one instruction, nearly always with a known head.
Q_ALWAYS_INLINE uint32_t emitInstructionHead(uint8_t opcode)
{
    const InstructionHeads &heads = backend().lookups.heads;
    if (Q_UNLIKELY(heads.head[opcode] == 0 || InstructionHeads::targetOf(backend().target) != heads.target))
        learnInstructionHead(opcode);
    MemoryArea &area = currentArea();
    const uint32_t lengthField = area.writePosition() + 1 + uint32_t(heads.opcodeWidth);
    area.appendValue(heads.head[opcode], heads.width);
    return lengthField;
}

// Fills the length field with the number of bytes behind it; false when that number does
// not fit the field (the field then holds its low bytes).
inline bool closeInstruction(uint32_t lengthFieldPosition)
{
    const int width = lengthFieldWidth();
    MemoryArea &area = currentArea();
    const uint32_t length = area.writePosition() - lengthFieldPosition - uint32_t(width);
    area.patchValue(lengthFieldPosition, length, width);
    return length < (1u << (8 * width));
}
uint32_t instructionLength(uint32_t lengthFieldPosition);

// Appends a 4-byte code address and, for a library, its position to the fixup relocations.
void emitCodeAddress(uint32_t address);
// Patches a code address field emitted earlier and records its relocation; false outside
// the image.
bool patchCodeAddress(uint32_t position, uint32_t address);
uint32_t currentCodeAddress();
uint32_t currentCodePosition();

void emitJump(uint32_t target);
uint32_t emitForwardJump();
void emitProgramStart();
void emitPlainReturn();
void emitTaskEnd(uint8_t taskIndex, bool interruptTask);
void emitMainEnd();

// What a record operand contributes to its slots, taken from the operand's symbol.
struct SlotOperand
{
    bool isConstant = false;
    double constant = 0;
    uint32_t valueField = 0; // address or frame offset
    uint32_t typeByteSize = 0;
    int storageClass = 0;
    bool isFifo = false;
    bool isString = false;
};

// Numbers beyond 32 bits are held at their ends, NaN is 0.
inline int32_t saturatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value > 4294967295.0)
        return 0x7FFFFFFF;
    if (value < -2147483648.0)
        return int32_t(0x80000000u);
    return int32_t(uint32_t(int64_t(value)));
}

inline bool isSmallVectorTypeCode(int typeCode)
{
    return typeCode == 8 || typeCode == 12 || typeCode == 24 || typeCode == 28;
}

enum class RecordMode {
    Values = 0,
    Sizes = 2,
    TypeSizes = 3
};

// Fills the slots from operands X and Y by the mode's rules and appends the code bytes; a
// slot that does not lie inside the record's code stays as it is.
void emitInstructionRecord(const InstructionRecord &record, const SlotOperand *x, const SlotOperand *y,
                           RecordMode mode, int typeCode);

// The code of the usual record, one chunk of code with a first slot only, appended in place
// for the caller to fill that slot; null, and nothing appended, for any other
// record or where the image grows. Inline: nearly every operand goes through here.
Q_ALWAYS_INLINE uint8_t *appendSingleSlotRecord(const InstructionRecord &record, int typeCode)
{
    constexpr uint8_t single = RecordShape::shortCode | RecordShape::firstSlotInside | RecordShape::noSecondSlot;
    if (Q_LIKELY((record.shape & single) == single && !isSmallVectorTypeCode(typeCode) && !backend().target.library))
        return currentArea().appendChunkInPlace(record.code.data(), uint32_t(record.codeLength));
    return nullptr;
}

// A REAL's low or high word of its bits; a negative zero's high word without its sign.
inline uint32_t doubleWord(double value, bool high)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (high && value == 0.0)
        bits &= ~(uint64_t(1) << 63);
    return uint32_t(high ? bits >> 32 : bits);
}

// What a constant puts into a record's first slot filled by values: a REAL's low word of its
// bits, any other number its saturated integer.
inline uint32_t constantSlotValue(double constant, int typeCode)
{
    return typeCode == 3 ? doubleWord(constant, false) : uint32_t(saturatedInteger(constant));
}

// A record none of whose slots receives an operand: its code alone.
void emitRecordCodeOutOfLine(const InstructionRecord &record);
// Inline: the usual record, of one chunk of code, goes in place without a call.
inline void emitRecordCode(const InstructionRecord &record)
{
    if (Q_LIKELY(record.shape & RecordShape::shortCode)
        && currentArea().appendChunkInPlace(record.code.data(), uint32_t(record.codeLength)))
        return;
    emitRecordCodeOutOfLine(record);
}

// Indexed instruction n of the system image; false when the image does not offer it (the
// lookup has reported that). With a value, its first slot receives the value plus its addend.
bool emitIndexed(int n);
bool emitIndexed(int n, uint32_t value);

// The indexed records this compile has found (ImageLookups): its image stays loaded until the
// compile ends.
namespace IndexedRecordsDetail {
// Where the indexed record n is kept once found; null for a number beyond the kept ones.
inline const InstructionRecord **knownSlot(int n)
{
    auto &known = backend().lookups.indexedRecords;
    return n >= 0 && n < int(known.size()) ? &known[size_t(n)] : nullptr;
}
bool emitOutOfLine(int n, bool withValue, uint32_t value);
} // namespace IndexedRecordsDetail

// As emitIndexed, without a call where the record was found before and goes in place; for
// the few sites that emit most indexed records (withValue is known there).
Q_ALWAYS_INLINE bool emitIndexedInline(int n, bool withValue, uint32_t value)
{
    const InstructionRecord *const *slot = IndexedRecordsDetail::knownSlot(n);
    const InstructionRecord *record = slot ? *slot : nullptr;
    const uint8_t shape = withValue ? RecordShape::shortCode | RecordShape::firstSlotInside : RecordShape::shortCode;
    uint8_t *code = record && (record->shape & shape) == shape
                        ? currentArea().appendChunkInPlace(record->code.data(), uint32_t(record->codeLength))
                        : nullptr;
    if (!code)
        return IndexedRecordsDetail::emitOutOfLine(n, withValue, value);
    if (withValue)
        storeLittleEndian(code + record->position1, value + record->value1, record->width1);
    return true;
}
// Forgets the indexed records and instruction heads found in the last compile, whose image is
// gone.
void forgetImageLookups();

// At least `n` bytes that do nothing: framed instruction 48 whose native block leaves at its
// first instruction 7, the rest filling; as many such blocks as the length field needs.
void emitFiller(uint32_t n);
uint32_t minimumFillerSize();
