/*
 * Turns a symbol of the compiled program into machine-code operands, by two routes. The access
 * functions look up an instruction record and have it filled with the symbol's value, sizes or
 * address; without a record they emit nothing and return false. The descriptor functions append a
 * type byte and its value fields through the encoders of OperandEncoding. Writing a descriptor can
 * change the symbol: a global numeric variable or array that has no address yet gets its RAM place
 * at that moment.
 */
#include "backend/OperandAccess.h"

#include "backend/CodegenSymbols.h"
#include "backend/MemoryArea.h"
#include "backend/OperandEncoding.h"
#include "backend/RamAllocator.h"
#include "frontend/DeclarationActions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr uint8_t constantClass = 3;
constexpr uint8_t arrayKind = 5;
constexpr uint32_t addressTypeFlag = 0x40;
// Must stay equal to the constant of the same name in RamAllocator.cpp, where symbolAddress
// returns the stored word of such a symbol instead of giving it RAM.
constexpr uint8_t romConstantMarker = 253;

bool isArray(const SymbolEntry *symbol)
{
    return symbol->kind == SP_ARRAYVar || symbol->kind == SP_ARRAYStrVar;
}

// A symbol without a type gives 0, which is also the code of a byte, so callers cannot tell the
// two apart.
__attribute__((always_inline)) inline int typeCodeOf(const SymbolEntry *symbol)
{
    return symbol->type ? symbol->type->code : 0;
}

// arrayDimensions hands the element type back through its second argument; the dimension counts it
// returns are not needed here.
int elementTypeOf(const SymbolEntry *symbol)
{
    const TypeDescriptor *element = nullptr;
    CodegenSymbols::arrayDimensions(symbol->type, element);
    return element ? element->code : 0;
}

// Constants and FIFOs take the records of class 3.
uint8_t accessClass(const SymbolEntry *symbol)
{
    return isConstantSymbol(symbol) || symbol->kind == SP_FIFOVar ? constantClass : uint8_t(symbol->storageClass);
}

// Numbers are truncated towards zero; what lies beyond 64 bits is held at its end.
int64_t integerOf(double value)
{
    if (std::isnan(value))
        return 0;
    // The bounds lie a little inside 2^63, about 9.223e18, so the cast below never meets a value
    // out of range, which C++ leaves undefined. 9.21e18 therefore already becomes INT64_MAX.
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return int64_t(value);
}

double romConstantValue(const SymbolEntry *symbol)
{
    const InitialValue *initial = initialValueOf(symbol);
    return initial ? initial->number : 0;
}

// Globals receive their address on first use; locals and parameters carry their offset.
uint32_t addressOrOffset(SymbolEntry *symbol)
{
    // With 0 and false, symbolAddress sizes the place from the symbol itself and counts it as used
    // RAM. A placed symbol keeps its address, so repeated operands agree.
    if (symbol->storageClass == StorageClass::global || symbol->storageClass == StorageClass::staticVariable)
        return symbolAddress(symbol, 0, false);
    return uint32_t(symbol->value.words[0]);
}

// Records that take the operand's sizes also read its type.
SlotOperand slotOperandOf(const SymbolEntry *symbol)
{
    SlotOperand slot = valueSlotOf(symbol);
    slot.typeByteSize = typeByteSizeOf(symbol);
    slot.isString = typeCodeOf(symbol) == TypeString;
    return slot;
}

bool emit(const InstructionRecord *record, const SlotOperand &x, RecordMode mode, int typeCode)
{
    if (!record)
        return false;
    emitInstructionRecord(*record, &x, nullptr, mode, typeCode);
    return true;
}

bool emitValues(const InstructionRecord *record, const SymbolEntry *symbol, int typeCode)
{
    if (!record)
        return false;
    emitValueRecord(*record, symbol, typeCode);
    return true;
}

} // namespace

// The lookup pairs the requested type with the symbol's own. An array is looked up by its element
// type under the array class, whatever its storage class; a FIFO uses code 2 on both sides,
// whatever its elements are.
bool emitVariableAccess(const Operand *operand, int typeCode, uint8_t direction)
{
    const SymbolEntry *symbol = operand->symbol();
    const InstructionRecord *record;
    if (isArray(symbol))
        record = lookupAccessInstruction(int16_t(typeCode), int16_t(elementTypeOf(symbol)), arrayKind, direction, 0);
    else if (symbol->kind == SP_FIFOVar)
        record = lookupAccessInstruction(2, 2, constantClass, direction, 0);
    else
        record = lookupAccessInstruction(int16_t(typeCode), int16_t(typeCodeOf(symbol)), accessClass(symbol), direction, 0);
    return emitValues(record, symbol, typeCode);
}

bool emitTypedAccess(const Operand *operand, int typeCode, uint8_t direction, uint8_t flag)
{
    const SymbolEntry *symbol = operand->symbol();
    const InstructionRecord *record = lookupTypeInstruction(accessClass(symbol), direction, flag);
    // The usual record's one slot takes the operand's size, or a parameter's frame offset.
    if (uint8_t *code = record ? appendSingleSlotRecord(*record, typeCode) : nullptr) {
        // The record's own value1 is added to either number: a 12-byte type with value1 2 stores
        // 14. The code is already appended at this point, so only the width1 bytes at position1
        // are overwritten.
        const uint32_t value = symbol->storageClass == StorageClass::reference ? uint32_t(symbol->value.words[0]) : typeByteSizeOf(symbol);
        storeLittleEndian(code + record->position1, value + record->value1, record->width1);
        return true;
    }
    // Also reached without a record; emit then returns false and leaves the area as it was.
    return emit(record, slotOperandOf(symbol), RecordMode::Sizes, typeCode);
}

bool emitAddressOperand(const Operand *operand, int typeCode, uint8_t direction, uint8_t flag)
{
    const SymbolEntry *symbol = operand->symbol();
    const InstructionRecord *record = lookupTypeInstruction(accessClass(symbol), direction, flag);
    // The carrier hands the operand's type byte to slot 1 and its address to slot 2.
    SlotOperand carrier;
    // Type code 3 becomes 0x43; a symbol without a type gives plain 0x40.
    carrier.typeByteSize = uint32_t(typeCodeOf(symbol)) | addressTypeFlag;
    carrier.valueField = uint32_t(symbol->value.words[0]);
    return emit(record, carrier, RecordMode::TypeSizes, typeCode);
}

bool emitElementAccess(const Operand *operand, int typeCode, uint8_t direction, uint8_t flag, int typeOverride)
{
    const SymbolEntry *symbol = operand->symbol();
    // The override counts only when flag is set and it is not -1; otherwise an array gives its
    // element type and any other symbol its own type.
    const int element = flag && typeOverride != -1 ? typeOverride : isArray(symbol) ? elementTypeOf(symbol)
                                                                                    : typeCodeOf(symbol);
    const uint8_t c = isArray(symbol) ? arrayKind : accessClass(symbol);
    const InstructionRecord *record = lookupElementInstruction(int16_t(element), int16_t(typeCode), c, direction, 0);
    return emitValues(record, symbol, typeCode);
}

void emitVariableOperand(SymbolEntry *symbol, bool typeRequested, int requestedType)
{
    const int type = typeCodeOf(symbol);
    switch (symbol->kind) {
    case SP_STRING_Text:
    case SP_STRING_Code:
    case SP_STRINGVar:
    case SP_TempStrVar: {
        // emitStringOperand expects an operand, so the symbol is wrapped in a leaf. It reads the
        // address as stored, without addressOrOffset, so a global string must have been placed
        // before.
        Operand operand{};
        operand.makeLeaf(symbol->kind, symbol);
        emitStringOperand(&operand);
        break;
    }
    case SP_Variable:
    case SP_TempVar:
        // A ROM constant has no RAM and, in a subroutine, no frame slot: its value goes in.
        if (symbol->marker == romConstantMarker) {
            emitTypedImmediate(type, integerOf(romConstantValue(symbol)));
            break;
        }
        emitNumericVariableOperand(symbol->storageClass, type, addressOrOffset(symbol));
        break;
    case SP_ARRAYVar:
    case SP_ARRAYStrVar:
        emitWholeArrayOperand(symbol->storageClass, symbol->kind == SP_ARRAYStrVar, elementTypeOf(symbol), addressOrOffset(symbol));
        break;
    case SP_Num:
    case SP_DataLabel:
        // A REAL constant keeps its 8-byte form even if another type is requested. Otherwise the
        // fraction is dropped first, and -1 lets the encoder pick the width: 300.9 becomes 300 and
        // takes a word.
        if (type == TypeReal)
            emitRealImmediate(symbol->value.number);
        else
            emitNumericImmediate(integerOf(symbol->value.number), typeRequested ? requestedType : -1);
        break;
    default:
        break;
    }
}

// On false, value stays untouched, so a caller must test the result before reading it. A ROM
// constant without an initial value succeeds with 0.
bool constantValueOf(const SymbolEntry *symbol, double &value)
{
    if (symbol && (symbol->kind == SP_Num || symbol->kind == SP_DataLabel))
        value = symbol->value.number;
    else if (symbol && symbol->kind == SP_Variable && symbol->marker == romConstantMarker)
        value = romConstantValue(symbol);
    else
        return false;
    return true;
}

bool emitConstantValue(const SymbolEntry *symbol, int width, int factor)
{
    double value;
    if (!constantValueOf(symbol, value))
        return false;
    // The fraction goes before the factor is applied: 3.7 with factor 4 gives 12, not 14. The
    // product is unsigned, so an overflow wraps instead of being undefined.
    uint64_t integer = uint64_t(integerOf(value));
    if (factor != 0)
        integer *= uint64_t(int64_t(factor));
    appendValue(integer, width);
    return true;
}

void emitStringOperand(const Operand *operand)
{
    const SymbolEntry *symbol = operand->symbol();
    const uint32_t size = typeByteSizeOf(symbol);
    if (symbol->kind == SP_STRING_Text || symbol->kind == SP_STRING_Code)
        emitStringConstantOperand(size, uint32_t(symbol->value.words[0]));
    else
        emitStringVariableOperand(symbol->storageClass, size, uint32_t(symbol->value.words[0]));
}

void emitFifoOperand(const SymbolEntry *fifo)
{
    const TypeDescriptor *element = fifo->type ? fifo->type->elementType : nullptr;
    emitFifoOperand(element ? element->code : 0, uint32_t(fifo->value.words[0]));
}

uint32_t emitArrayDescriptor(const SymbolEntry *array)
{
    ArrayShape shape;
    const TypeDescriptor *element = nullptr;
    shape.dimensions = CodegenSymbols::arrayDimensions(array->type, element);
    shape.storageClass = array->storageClass;
    shape.isStringArray = array->kind == SP_ARRAYStrVar;
    // Here a missing type must be -1, not the 0 of elementTypeOf, because the descriptor encodes
    // an untyped array differently from one of bytes.
    shape.elementType = element ? element->code : -1;
    shape.stringArrayByteSize = typeByteSizeOf(array);
    return emitArrayDescriptor(shape);
}
