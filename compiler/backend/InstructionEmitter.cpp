#include "backend/InstructionEmitter.h"

#include "backend/BackendState.h"
#include "backend/OperandEncoding.h"
#include "sysfiles/ModuleGeneration.h"

#include <array>

namespace {

constexpr uint8_t instructionStart = 0x80;
constexpr uint32_t smallVectorMarker = 0xFFFD;

bool isPlainVariable(const SlotOperand &s)
{
    return !s.isConstant && !s.isFifo && s.storageClass == 0;
}

uint32_t truncated(const SlotOperand &s)
{
    return s.isConstant ? uint32_t(int64_t(s.constant)) : s.valueField;
}

int recordCodeLength(const InstructionRecord &record)
{
    return qBound(0, int(record.codeLength), maximumRecordCode);
}

// The code array holds whole chunks past any length.
static_assert(maximumRecordCode % MemoryArea::chunk == 0, "record code is read in whole chunks");
static_assert(shortRecordCode == int(MemoryArea::chunk), "short record code is one chunk");

// Appends the record's code (codeLength bytes, at least 1) and returns where it went, so that
// its slots receive their values in place; null when it was not appended.
uint8_t *appendRecordCode(const InstructionRecord &record, int codeLength)
{
    return currentArea().appendPaddedBytesAt(record.code.data(), uint32_t(codeLength));
}

// As appendRecordCode where the image need not grow; else null, and nothing appended.
inline uint8_t *appendRecordCodeInPlace(const InstructionRecord &record, int codeLength)
{
    return currentArea().appendPaddedBytesInPlace(record.code.data(), uint32_t(codeLength));
}

} // namespace

uint32_t currentCodePosition()
{
    return currentArea().writePosition();
}

uint32_t currentCodeAddress()
{
    return currentArea().currentAddress();
}

namespace {
void startHeads(const TargetOptions &target)
{
    InstructionHeads &heads = backend().lookups.heads;
    heads.target = InstructionHeads::targetOf(target);
    heads.opcodeWidth = ModuleGenerations::opcodeWidth(target.generation);
    heads.width = 1 + heads.opcodeWidth + lengthFieldWidth();
    heads.head.fill(0);
}
} // namespace

void learnInstructionHead(uint8_t opcode)
{
    const TargetOptions &target = backend().target;
    if (InstructionHeads::targetOf(target) != backend().lookups.heads.target)
        startHeads(target);
    uint64_t &head = backend().lookups.heads.head[opcode];
    if (head == 0)
        head = instructionStart | uint64_t(translateOpcode(opcode)) << 8;
}

uint32_t instructionLength(uint32_t lengthFieldPosition)
{
    return currentCodePosition() - lengthFieldPosition - uint32_t(lengthFieldWidth());
}

void emitCodeAddress(uint32_t address)
{
    if (backend().target.library)
        backend().fixupRelocations.append(currentCodePosition());
    appendValue(address, 4);
}

bool patchCodeAddress(uint32_t position, uint32_t address)
{
    if (!patchValue(position, address, 4))
        return false;
    if (backend().target.library)
        backend().fixupRelocations.append(position);
    return true;
}

void emitJump(uint32_t target)
{
    const uint32_t head = emitInstructionHead(Opcode::jump);
    currentArea().emitByte(MemoryArea::Append, 0);
    emitCodeAddress(target);
    closeInstruction(head);
}

uint32_t emitForwardJump()
{
    const uint32_t head = emitInstructionHead(Opcode::jump);
    currentArea().emitByte(MemoryArea::Append, 0);
    const uint32_t field = currentCodePosition();
    appendValue(0, 4);
    closeInstruction(head);
    return field;
}

void emitProgramStart()
{
    closeInstruction(emitInstructionHead(Opcode::programStart));
}

void emitPlainReturn()
{
    closeInstruction(emitInstructionHead(Opcode::returnFromSubroutine));
}

void emitTaskEnd(uint8_t taskIndex, bool interruptTask)
{
    const uint32_t head = emitInstructionHead(interruptTask ? Opcode::interruptTaskEnd : Opcode::taskEnd);
    currentArea().emitByte(MemoryArea::Append, 0x20);
    currentArea().emitByte(MemoryArea::Append, taskIndex);
    closeInstruction(head);
}

void emitMainEnd()
{
    const uint32_t releaseLoop = currentCodeAddress();
    closeInstruction(emitInstructionHead(Opcode::mainRelease));
    emitJump(releaseLoop);
}

namespace {
// Hands each slot's value to `fill(width, position, value, relocate)` by the mode's rules; a slot
// that does not lie inside the record's code gets none.
template <typename Fill>
inline void fillSlots(const InstructionRecord &record, int codeLength, const SlotOperand *x, const SlotOperand *y,
                      RecordMode mode, int typeCode, Fill fill)
{
    const auto fillInside = [codeLength, &fill](uint8_t width, int16_t position, uint32_t value, bool relocate) {
        if (slotFits(width, position, codeLength))
            fill(width, position, value, relocate);
    };
    const bool smallVector = isSmallVectorTypeCode(typeCode);
    if (x && record.width1 != RecordSlot::none) {
        const SlotOperand &s = *x;
        uint32_t value = 0;
        bool relocate = false;
        switch (mode) {
        case RecordMode::Values:
            if (smallVector) {
                value = smallVectorMarker;
            } else if (s.isConstant) {
                value = constantSlotValue(s.constant, typeCode);
            } else {
                value = s.valueField;
                relocate = isPlainVariable(s);
            }
            break;
        case RecordMode::Sizes:
            // The usual typed access fills this slot inline by the same rule (emitTypedAccess).
            if (s.storageClass == StorageClass::reference)
                value = s.valueField;
            else if (smallVector && !s.isString)
                value = smallVectorMarker;
            else
                value = s.typeByteSize;
            break;
        case RecordMode::TypeSizes:
            value = s.typeByteSize;
            break;
        }
        fillInside(record.width1, record.position1, value + record.value1, relocate);
    }

    if (record.width2 == RecordSlot::none)
        return;
    const auto fill2 = [&fillInside, &record](uint32_t value, bool relocate) {
        fillInside(record.width2, record.position2, value + record.value2, relocate);
    };
    const bool valuesOfX = mode != RecordMode::Values || typeCode == 3 || smallVector;
    if (valuesOfX && x) {
        const SlotOperand &s = *x;
        if (mode == RecordMode::Values && typeCode == 3)
            fill2(s.isConstant ? doubleWord(s.constant, true) : s.valueField, isPlainVariable(s));
        else if (mode == RecordMode::Values)
            fill2(truncated(s), isPlainVariable(s));
        else if (mode == RecordMode::Sizes && (y || s.storageClass != StorageClass::reference))
            fill2(smallVector ? truncated(s) : s.valueField, isPlainVariable(s));
        else if (mode == RecordMode::TypeSizes)
            fill2(s.valueField, false);
    } else if (!valuesOfX && y) {
        fill2(truncated(*y), isPlainVariable(*y));
    }
}

// Where the code cannot go in place or its slots are relocated: out of line, so that the usual
// record saves no registers for the calls here.
Q_NEVER_INLINE void emitRecordOutOfLine(const InstructionRecord &record, int codeLength, const SlotOperand *x,
                                        const SlotOperand *y, RecordMode mode, int typeCode)
{
    const uint32_t start = currentArea().writePosition();
    uint8_t *code = appendRecordCode(record, codeLength);
    const bool library = backend().target.library;
    fillSlots(record, codeLength, x, y, mode, typeCode, [code, start, library](uint8_t width, int16_t position, uint32_t value, bool relocate) {
        if (code)
            storeLittleEndian(code + position, value, width);
        if (library && relocate)
            backend().operandRelocations.append(start + uint32_t(position));
    });
}
} // namespace

void emitInstructionRecord(const InstructionRecord &record, const SlotOperand *x, const SlotOperand *y,
                           RecordMode mode, int typeCode)
{
    const int codeLength = recordCodeLength(record);
    if (codeLength == 0)
        return;
    uint8_t *code = nullptr;
    if (Q_LIKELY(!backend().target.library))
        code = appendRecordCodeInPlace(record, codeLength);
    if (Q_UNLIKELY(!code)) {
        emitRecordOutOfLine(record, codeLength, x, y, mode, typeCode);
        return;
    }
    fillSlots(record, codeLength, x, y, mode, typeCode, [code](uint8_t width, int16_t position, uint32_t value, bool) {
        storeLittleEndian(code + position, value, width);
    });
}

void emitRecordCodeOutOfLine(const InstructionRecord &record)
{
    const int codeLength = recordCodeLength(record);
    if (codeLength != 0)
        appendRecordCode(record, codeLength);
}

namespace {
constexpr int fillerOpcode = Opcode::nativeBlock;
constexpr int leaveBlock = 7;

const InstructionRecord *indexedRecord(int n)
{
    const InstructionRecord **slot = IndexedRecordsDetail::knownSlot(n);
    if (slot && *slot)
        return *slot;
    const InstructionRecord *record = instructionByIndex(n);
    if (record && slot)
        *slot = record;
    return record;
}

// Out of line, the slot is checked itself: a record whose shape was never settled loses no
// value here.
void fillFirstSlot(uint8_t *code, const InstructionRecord &record, int codeLength, uint32_t value)
{
    if (slotFits(record.width1, record.position1, codeLength))
        storeLittleEndian(code + record.position1, value + record.value1, record.width1);
}

} // namespace

namespace IndexedRecordsDetail {
// A record not found yet, one without code or longer than a chunk, or an image that grows: out
// of line, so that the usual indexed record, appended in place, saves no registers for the calls
// here.
Q_NEVER_INLINE bool emitOutOfLine(int n, bool withValue, uint32_t value)
{
    const InstructionRecord *record = indexedRecord(n);
    if (!record)
        return false;
    const int codeLength = recordCodeLength(*record);
    if (codeLength == 0)
        return true;
    uint8_t *code = appendRecordCode(*record, codeLength);
    if (code && withValue)
        fillFirstSlot(code, *record, codeLength, value);
    return true;
}
} // namespace IndexedRecordsDetail

void forgetImageLookups()
{
    backend().lookups = ImageLookups();
}

bool emitIndexed(int n)
{
    return emitIndexedInline(n, false, 0);
}

bool emitIndexed(int n, uint32_t value)
{
    return emitIndexedInline(n, true, value);
}

uint32_t minimumFillerSize()
{
    return 4 + uint32_t(lengthFieldWidth());
}

void emitFiller(uint32_t n)
{
    // A filler longer than the length field can count continues in further blocks; the module
    // runs the first instruction of each, which leaves it.
    const uint32_t largest = (1u << (8 * lengthFieldWidth())) - 1;
    int64_t instructions = qMax<int64_t>(int64_t(n) - minimumFillerSize(), 0) + 1;
    while (instructions > 0) {
        const uint32_t head = emitInstructionHead(fillerOpcode);
        currentArea().emitByteAligned(MemoryArea::Append, nativeBlockStart, backend().target.generation);
        uint32_t step = 0;
        do {
            const uint32_t before = currentCodePosition();
            emitIndexed(leaveBlock);
            step = currentCodePosition() - before;
            --instructions;
        } while (instructions > 0 && instructionLength(head) + step <= largest);
        closeInstruction(head);
    }
}
