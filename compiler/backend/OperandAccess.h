#pragma once

#include "backend/InstructionEmitter.h"

struct Operand;
struct SymbolEntry;

// What a symbol contributes to the operand fields of an instruction record filled by values,
// which never read the operand's type: its size and string flag stay unset.
SlotOperand valueSlotOf(const SymbolEntry *symbol);

// Loads and stores of an operand through the records of the system image; false when the
// image offers no record (the lookup has reported it).
bool emitLoad(const Operand *operand, int typeCode, uint8_t direction);
bool emitVariableAccess(const Operand *operand, int typeCode, uint8_t direction);
// flag 1: into the second register.
bool emitTypedAccess(const Operand *operand, int typeCode, uint8_t direction, uint8_t flag = 0);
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
