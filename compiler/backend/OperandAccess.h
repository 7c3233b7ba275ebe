#pragma once

#include "backend/InstructionEmitter.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <array>

struct Operand;

// Numbers, data labels and string and file-name constants, whose value goes into a record.
inline bool isConstantSymbol(const SymbolEntry *symbol)
{
    // A flag per kind from the first constant kind on: one load for the operand's kind.
    constexpr int first = SP_STRING_Text;
    constexpr int span = 128;
    static constexpr auto flags = [] {
        std::array<bool, span> constant = {};
        for (int kind : {SP_STRING_Text, SP_STRING_Code, SP_Num, SP_DataLabel, SP_FileName_Const})
            constant[size_t(kind - first)] = true;
        return constant;
    }();
    const unsigned offset = unsigned(symbol->kind - first);
    return offset < span && flags[offset];
}

// What a symbol contributes to the operand fields of an instruction record filled by values,
// which never read the operand's type: its size and string flag stay unset. Inline: nearly
// every operand emitted goes through it.
inline SlotOperand valueSlotOf(const SymbolEntry *symbol)
{
    SlotOperand slot;
    slot.isConstant = isConstantSymbol(symbol);
    slot.constant = symbol->value.number;
    slot.valueField = uint32_t(symbol->value.words[0]);
    slot.storageClass = symbol->storageClass;
    slot.isFifo = symbol->kind == SP_FIFOVar;
    return slot;
}

// As emitInstructionRecord filled by values from the symbol alone; the usual record goes in
// without a call.
Q_ALWAYS_INLINE void emitValueRecord(const InstructionRecord &record, const SymbolEntry *symbol, int typeCode)
{
    if (uint8_t *code = appendSingleSlotRecord(record, typeCode)) {
        const uint32_t value = isConstantSymbol(symbol) ? constantSlotValue(symbol->value.number, typeCode) : uint32_t(symbol->value.words[0]);
        storeLittleEndian(code + record.position1, value + record.value1, record.width1);
        return;
    }
    const SlotOperand slot = valueSlotOf(symbol);
    emitInstructionRecord(record, &slot, nullptr, RecordMode::Values, typeCode);
}

// Loads and stores of an operand through the records of the system image; false when the
// image offers no record (the lookup has reported it).
bool emitVariableAccess(const Operand *operand, int typeCode, uint8_t direction);
// flag 1: into the second register.
bool emitTypedAccess(const Operand *operand, int typeCode, uint8_t direction, uint8_t flag = 0);

// The bytes of the symbol's type; 0 for a symbol without a sized type.
inline uint32_t typeByteSizeOf(const SymbolEntry *symbol)
{
    const TypeDescriptor *type = symbol->type;
    return type && type->size > 0 ? uint32_t(type->size) : 0;
}

// Inline: nearly every operand loaded comes through here, to one of the two accesses.
inline bool emitLoad(const Operand *operand, int typeCode, uint8_t direction)
{
    const int type = typeCode < 2 ? 2 : typeCode;
    if (isVectorTypeCode(type) || type == TypeString)
        return emitTypedAccess(operand, type, direction);
    return emitVariableAccess(operand, type, direction);
}
bool emitAddressOperand(const Operand *operand, int typeCode, uint8_t direction, uint8_t flag);
bool emitElementAccess(const Operand *operand, int typeCode, uint8_t direction, uint8_t flag, int typeOverride);

// The appended descriptor of a variable, temporary, whole array, string or numeric
// constant; a ROM constant goes in as its value. A number takes the requested type when
// `typeRequested` is set, else the smallest width that holds it.
void emitVariableOperand(SymbolEntry *symbol, bool typeRequested, int requestedType);
// The value of a number or ROM constant; false for any other symbol.
bool constantValueOf(const SymbolEntry *symbol, double &value);
// Appends the integer value of a number or ROM constant in `width` bytes, multiplied by
// `factor` unless that is 0; false, and nothing emitted, for any other symbol.
bool emitConstantValue(const SymbolEntry *symbol, int width, int factor);

// Stand-alone descriptors of a string operand, of a FIFO and of an array symbol.
void emitStringOperand(const Operand *operand);
void emitFifoOperand(const SymbolEntry *fifo);
uint32_t emitArrayDescriptor(const SymbolEntry *array);
