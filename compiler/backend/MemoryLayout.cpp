/*
 * Gives variables their RAM addresses or frame offsets, and writes string literals, constants and
 * array descriptors into the current memory area. Each pass walks a symbol table and stores its
 * result in the entries themselves: an address or offset in value.words[0], a byte size in the
 * type, a descriptor address in layoutWord1. The entry's marker decides the route, since constants
 * marked for ROM are passed over by the RAM layout and picked up by the flash passes. Emission
 * appends at the area's current address, so an entry's address is taken just before its bytes go
 * out.
 */
#include "backend/MemoryLayout.h"

#include "backend/BackendState.h"
#include "backend/OperandAccess.h"
#include "backend/RamAllocator.h"
#include "frontend/ConstantTable.h"
#include "frontend/DeclarationActions.h"
#include "frontend/FrontendState.h"
#include "frontend/SymbolTable.h"
#include "frontend/Temporaries.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/ModuleGeneration.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t romConstantMarker = 253;
constexpr uint8_t caseStringMarker = 251;
constexpr uint32_t taskControlBlockSize = 192;
constexpr uint32_t referenceSize = 5;
constexpr int32_t largestSize = 0x7FFFFFFF;

int lengthWidth()
{
    return ModuleGenerations::stringLengthWidth(backend().target.generation);
}

bool isVariableKind(int kind)
{
    // A range test, which holds only while the variable kinds stay consecutive in the token codes.
    return kind >= SP_Variable && kind <= SP_STRINGVar;
}

// Walks down nested array types to the first type that is no array, multiplying the upper bounds:
// 3 by 4 gives a count of 12. A dimension without an index type or with an upper bound below 1
// makes the count 0; a type that is no array counts as 1.
const TypeDescriptor *elementOf(const TypeDescriptor *type, uint64_t &count)
{
    count = 1;
    while (type && type->code == TypeArray) {
        const auto *index = static_cast<const TypeDescriptor *>(type->indexType);
        count *= index && index->upper > 0 ? uint64_t(index->upper) : 0;
        // Capped at every dimension, so that the next multiplication by a 31-bit bound still fits
        // 64 bits.
        if (count > uint64_t(largestSize))
            count = uint64_t(largestSize);
        type = type->elementType;
    }
    return type;
}

uint32_t sizeOf(const TypeDescriptor *type)
{
    return type && type->size > 0 ? uint32_t(type->size) : 0;
}

// An array's type receives its byte size: elements times element size (for strings the
// declared length); what does not fit 31 bits was refused at its declaration.
uint64_t sizeArray(SymbolEntry *array, uint64_t &count, const TypeDescriptor *&element)
{
    element = elementOf(array->type, count);
    const uint64_t bytes = count * sizeOf(element);
    if (array->type && array->type->code == TypeArray)
        array->type->size = int32_t(bytes > uint64_t(largestSize) ? largestSize : bytes);
    return bytes;
}

void placeVariable(SymbolEntry *entry)
{
    // sizeArray is called for its effect on the type's size; the count and the element are not
    // used here.
    if (entry->kind == SP_ARRAYVar || entry->kind == SP_ARRAYStrVar) {
        uint64_t count = 0;
        const TypeDescriptor *element = nullptr;
        sizeArray(entry, count, element);
    }
    symbolAddress(entry, 0, false);
}

// Globals and task locals live in RAM; ROM constants are placed in flash when linking.
void layoutStaticTable(SymbolTable *table)
{
    for (SymbolEntry *entry = table ? table->first : nullptr; entry; entry = entry->orderLink) {
        if (entry->marker == romConstantMarker || !isVariableKind(entry->kind))
            continue;
        placeVariable(entry);
    }
}

// The bytes an entry takes in its routine's frame. Storage class 2 is passed by reference and
// takes a fixed slot, whatever the size of the variable behind it.
uint32_t frameBytes(SymbolEntry *entry)
{
    const bool reference = entry->storageClass == 2;
    if (entry->kind == SP_ARRAYVar || entry->kind == SP_ARRAYStrVar) {
        uint64_t count = 0;
        const TypeDescriptor *element = nullptr;
        // Done before the test for a reference, so that the type of an array passed by reference
        // gets its size too.
        const uint64_t bytes = sizeArray(entry, count, element);
        if (reference)
            return referenceSize;
        // The byte count covers the characters alone; each element adds its length field. With a
        // 2-byte field, 3 strings of 10 characters take 30 + 3 * 2 = 36 bytes.
        const uint64_t total = bytes + (entry->kind == SP_ARRAYStrVar ? count * uint64_t(lengthWidth()) : 0);
        return uint32_t(total > uint64_t(largestSize) ? largestSize : total);
    }
    const bool isString = entry->kind == SP_STRINGVar || (entry->type && entry->type->code == TypeString);
    if (reference)
        return isString ? uint32_t(ModuleGenerations::stringParameterSlotSize(backend().target.generation)) : referenceSize;
    return isString ? sizeOf(entry->type) + uint32_t(lengthWidth()) : sizeOf(entry->type);
}

// Storage classes 1 and 2 get consecutive frame offsets in table order; other variables of the
// routine get a RAM address like globals. A 5-byte reference followed by a 4-byte value lie at the
// start offset and 5 behind it, and the routine's size becomes the start offset + 9.
void layoutFrame(SymbolEntry *subroutine)
{
    uint64_t offset = frameStartOffset;
    for (SymbolEntry *entry = subroutine->routineTable ? subroutine->routineTable->first : nullptr; entry; entry = entry->orderLink) {
        if (entry->marker == romConstantMarker || !isVariableKind(entry->kind))
            continue;
        if (entry->storageClass != 1 && entry->storageClass != 2) {
            placeVariable(entry);
            continue;
        }
        entry->value.words[0] = int32_t(offset);
        offset += frameBytes(entry);
    }
    subroutine->size = int32_t(offset > uint64_t(largestSize) ? largestSize : offset);
}

void allocateTempVariables(SymbolTable *table)
{
    // Temporaries are listed by name only; one that the table does not hold is skipped.
    for (TempEntry *temp = frontendState().temporaries.numeric.head; temp; temp = temp->next) {
        if (SymbolEntry *entry = symtabFind(table, temp->name))
            symbolAddress(entry, 0, false);
    }
}

void emitLength(uint32_t length)
{
    appendValue(length, lengthWidth());
}

uint32_t currentAddress()
{
    return currentArea().currentAddress();
}

void emitBytes(const char *bytes, uint32_t n)
{
    // appendBytes reads a count of 0 as "measure the zero-terminated source", so an empty text
    // must not reach it.
    if (n)
        currentArea().appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>(bytes), n);
}

QByteArray textOf(const InitialValue *value)
{
    if (!value || !value->text)
        return QByteArray();
    // The stored length counts, not a terminator, so zero bytes inside a text survive. A negative
    // length becomes 0, because QByteArray would otherwise measure the text itself.
    return QByteArray(value->text->name(), value->length > 0 ? value->length : 0);
}

// Values without an initialiser are 0, texts without one a single zero byte.
const QByteArray &fillText()
{
    static const QByteArray text(1, '\0');
    return text;
}

void emitNumber(double value, uint32_t width)
{
    // Truncates toward zero and keeps the low bytes in two's complement: -1.9 in 2 bytes becomes
    // -1, written FF FF.
    appendValue(uint64_t(int64_t(std::trunc(value))), int(width > 8 ? 8 : width));
}

void emitFlashConstant(SymbolEntry *entry)
{
    entry->value.words[0] = int32_t(currentAddress());
    const InitialValue *value = initialValueOf(entry);
    const TypeDescriptor *type = entry->type;
    if (entry->kind == SP_Variable && type && type->code <= TypeLong) {
        entry->size = type->size;
        emitNumber(value ? value->number : 0, sizeOf(type));
    } else if (entry->kind == SP_Variable && type && type->code == TypeReal) {
        // A REAL constant's bytes are its double, as operands carry it.
        const double number = value ? value->number : 0;
        uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        entry->size = 8;
        appendValue(bits, 8);
    } else if (entry->kind == SP_STRINGVar) {
        const QByteArray text = value ? textOf(value) : fillText();
        // The type takes the length of the actual text, matching the length field written next.
        entry->type->size = text.size();
        emitLength(uint32_t(text.size()));
        emitBytes(text.constData(), uint32_t(text.size()));
    } else if (entry->kind == SP_ARRAYVar) {
        uint64_t count = 0;
        const TypeDescriptor *element = nullptr;
        sizeArray(entry, count, element);
        // Initialisers are used up in step with the elements: with 5 elements and 2 values the
        // last three are 0, and surplus values are ignored.
        for (uint64_t i = 0; i < count; ++i, value = value ? value->next : nullptr)
            emitNumber(value ? value->number : 0, sizeOf(element));
    } else if (entry->kind == SP_ARRAYStrVar) {
        uint64_t count = 0;
        elementOf(entry->type, count);
        // Every element takes the length of the first text; without texts a single byte.
        const uint32_t length = value ? uint32_t(textOf(value).size()) : uint32_t(fillText().size());
        for (uint64_t i = 0; i < count; ++i, value = value ? value->next : nullptr) {
            // Keeps all slots equally long. After a first text of 3 characters, one of 5 is cut to
            // 3, and one of 1 gets length 1 and two zero bytes of padding. An element without a
            // text gets the full length and zero bytes.
            QByteArray text = value ? textOf(value).left(int(length)) : fillText().repeated(int(length)).left(int(length));
            emitLength(value ? uint32_t(text.size()) : length);
            text.append(QByteArray(int(length) - text.size(), '\0'));
            emitBytes(text.constData(), length);
        }
    }
}

// Each array's descriptor goes into the current area; the array keeps its address for the
// code that hands the whole array to a built-in function.
void writeArrayDescriptors(SymbolTable *table)
{
    for (SymbolEntry *entry = table ? table->first : nullptr; entry; entry = entry->orderLink) {
        if ((entry->kind == SP_ARRAYVar || entry->kind == SP_ARRAYStrVar) && entry->type)
            entry->layoutWord1 = emitArrayDescriptor(entry);
    }
}

void emitTableConstants(const SymbolTable *table)
{
    for (SymbolEntry *entry = table ? table->first : nullptr; entry; entry = entry->orderLink) {
        if (entry->marker == romConstantMarker && isVariableKind(entry->kind))
            emitFlashConstant(entry);
    }
}

} // namespace

void layoutVariables(SymbolTable *globals, int taskCount, uint32_t stackSize)
{
    RamState &ram = ramState();
    ram.layoutStart = ram.next;
    ram.stackSize = stackSize;
    // One request covers the blocks of all tasks; with 3 tasks it is 576 bytes, and the first
    // block ends 192 bytes behind the returned address. The stacks below follow the same pattern.
    const uint32_t blocks = symbolAddress(nullptr, taskControlBlockSize * uint32_t(taskCount), false);
    ram.firstTaskBlockEnd = blocks + taskControlBlockSize;
    const uint32_t stacks = symbolAddress(nullptr, stackSize * uint32_t(taskCount), false);
    ram.firstTaskStackEnd = stacks + stackSize;
    beginLocalAllocation(uint32_t(frontendState().temporaries.stringSpacePeak));
    allocateTempVariables(globals);
    // Taken after the task blocks, stacks and temporaries and before the first user variable is
    // placed, so this order must stay.
    ram.userVariablesStart = ram.next;
    internConstant("", SP_STRING_Text, 0);

    layoutStaticTable(globals);
    for (SymbolEntry *entry = globals ? globals->first : nullptr; entry; entry = entry->orderLink) {
        if (entry->kind == SP_Process)
            layoutStaticTable(entry->routineTable);
        else if (entry->kind == SP_Subroutine && entry->value.code)
            layoutFrame(entry);
    }
    // Descriptors wait for a second walk, when the variables of the globals, processes and
    // subroutines with code have been placed.
    writeArrayDescriptors(globals);
    for (SymbolEntry *entry = globals ? globals->first : nullptr; entry; entry = entry->orderLink) {
        if (entry->kind == SP_Process || (entry->kind == SP_Subroutine && entry->value.code))
            writeArrayDescriptors(entry->routineTable);
    }
}

// Follows the hash buckets, so literals lie in flash in bucket order, not in source order. An
// empty literal still gets an address and a length field.
void emitStringLiterals()
{
    const SymbolTable *table = frontendState().stringTable;
    for (int32_t bucket = 0; table && bucket < table->bucketCount; ++bucket) {
        for (SymbolEntry *entry = table->buckets[bucket]; entry; entry = entry->bucketLink) {
            if (entry->marker == caseStringMarker || entry->marker == romConstantMarker)
                continue;
            const uint32_t length = sizeOf(entry->type);
            entry->value.words[0] = int32_t(currentAddress());
            entry->value.words[1] = 0;
            emitLength(length);
            emitBytes(entry->name(), length);
        }
    }
}

// Globals' constants come first, then those of each process and subroutine in table order, whether
// or not the subroutine has code.
void emitFlashConstants(const SymbolTable *table)
{
    emitTableConstants(table);
    for (SymbolEntry *entry = table ? table->first : nullptr; entry; entry = entry->orderLink) {
        if (entry->kind == SP_Process || entry->kind == SP_Subroutine)
            emitTableConstants(entry->routineTable);
    }
}
