/*
 * Emits the instruction records that bring operands into registers or push them, and the code of
 * built-in functions. emitArrayIndex computes an element's address; emitElementOperand and the
 * array arguments build on it. emitFunctionCall looks up the function's record, hands over the
 * arguments by position and parameter type, the first two in registers and later ones pushed, and
 * then appends the function's code. openNativeBlock clears frameReady, so that frameSetUp emits
 * its record once in each block that asks for it.
 */
#include "backend/ExpressionOperands.h"

#include "backend/MemoryArea.h"
#include "backend/RamAllocator.h"
#include "backend/StatementCodegen.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/FunctionDefinitions.h"
#include "sysfiles/ModuleGeneration.h"

#include <array>

namespace {

namespace Indexed = ExpressionIndexed;

constexpr uint8_t registerKind = ExpressionKinds::registerOperand;
constexpr uint8_t arrayElementKind = ExpressionKinds::arrayElement;
constexpr uint8_t constantKind = ExpressionKinds::constant;
constexpr uint8_t readDirection = ExpressionKinds::read;
constexpr uint8_t pushDirection = ExpressionKinds::push;
constexpr int maxFunctionArguments = 16;

// Width of a string's length field, which depends on the module generation.
int lengthWidth()
{
    return ModuleGenerations::stringLengthWidth(backend().target.generation);
}

// An array element handed to parameter `index`: the second and later parameters are
// bracketed, since computing the element needs the registers that hold the earlier ones.
void emitArrayArgument(const Operand *argument, size_t index)
{
    // The opening and closing sequences have to pair up, so the conditions on `index` here must
    // stay the same as those at the end of the function.
    if (index == 1) {
        for (int n : Indexed::openSecondArgument)
            emitIndexed(n);
    } else if (index > 1) {
        for (int n : Indexed::openLaterArgument)
            emitIndexed(n);
    }
    emitArrayIndex(argument, false);
    const SymbolEntry *array = argument->symbol();
    if (array->kind != SP_ARRAYStrVar) {
        const int e = elementType(array);
        // Elements narrower than LONG are widened: a WORD element is handed over as LONG, while a
        // REAL one stays REAL.
        const int w = e == TypeReal ? TypeReal : TypeLong;
        if (index < 2) {
            emitRecord(lookupAccessInstruction(int16_t(w), int16_t(e), arrayElementKind, readDirection, 0), argument, TypeLong);
            if (index == 1)
                emitRecord(lookupLoadStoreInstruction(int16_t(w), 0), nullptr, TypeLong);
        } else {
            // From the third argument on, the value is loaded and then pushed instead of staying
            // in a register.
            emitLoad(argument, e, readDirection);
            emitRecord(lookupAccessInstruction(int16_t(w), int16_t(w), registerKind, pushDirection, 0), nullptr, TypeLong);
        }
    } else {
        // A string element is handed over as its address and its length. For the first two
        // arguments an indexed instruction carries the length; for later ones the address is
        // pushed first, then the length.
        const uint32_t length = stringElementLength(array);
        if (index == 0) {
            emitRecord(lookupLoadStoreInstruction(TypeLong, 1), nullptr, TypeLong);
            emitIndexed(Indexed::stringSourceAdjust, length);
        } else if (index == 1) {
            emitIndexed(Indexed::secondStringArgument, length);
        } else {
            // The pushed length is a WORD for generation 1 and a LONG for the others.
            const int g = backend().target.generation == 1 ? TypeWord : TypeLong;
            emitRecord(lookupAccessInstruction(TypeLong, TypeLong, registerKind, pushDirection, 1), argument, TypeLong);
            emitCarried(lookupAccessInstruction(int16_t(g), TypeLong, constantKind, pushDirection, 0), length, g);
        }
    }
    if (index == 1) {
        for (int n : Indexed::closeSecondArgument)
            emitIndexed(n);
    } else if (index > 1) {
        for (int n : Indexed::closeLaterArgument)
            emitIndexed(n);
    }
}

// A whole array, or a variable, handed to a parameter that takes a vector.
void emitVectorArgument(const Operand *argument, size_t index)
{
    const SymbolEntry *symbol = argument->symbol();
    const uint8_t direction = index < 2 ? readDirection : pushDirection;
    const uint8_t secondRegister = index == 1 ? 1 : 0;
    if (isWholeArray(argument)) {
        const uint32_t bits = symbol->kind == SP_ARRAYStrVar ? 32 : 16;
        emitRecord(lookupAccessInstruction(TypeLong, TypeLong, uint8_t(symbol->storageClass), direction, secondRegister), argument, TypeLong);
        if (index < 2)
            emitIndexed(Indexed::stringSourceAdjust, bits);
        else
            emitCarried(lookupAccessInstruction(TypeLong, TypeWord, constantKind, pushDirection, 0), bits, TypeWord);
        // The instruction is picked by position: the first argument takes firstVectorArgument
        // itself, the third firstVectorArgument + 2.
        emitIndexed(Indexed::firstVectorArgument + int(index), symbol->layoutWord1);
        return;
    }
    const int type = operandType(argument);
    // A variable's byte size is emitted ahead of its value for the first two arguments; a later
    // argument is pushed without it.
    const uint32_t size = typeByteSizeOf(argument->symbol());
    if (index == 0) {
        emitIndexed(Indexed::stringSourceAdjust, size);
        emitLoad(argument, type, readDirection);
        return;
    }
    if (index == 1)
        emitIndexed(Indexed::secondStringArgument, size);
    // A type code below LONG is raised to LONG, so a WORD variable is accessed with LONG as its
    // working width.
    emitRecord(lookupAccessInstruction(int16_t(qMax(type, int(TypeLong))), int16_t(type), operandKind(argument), direction, secondRegister),
               argument, type);
}

} // namespace

uint8_t operandKind(const Operand *operand)
{
    // A flag per symbol kind from the FIFO kind on: one load for the operand's kind.
    constexpr int first = SP_FIFOVar;
    constexpr int span = 128;
    static_assert(SP_Num - first < span && SP_DataLabel - first < span && SP_STRING_Text - first < span && SP_STRING_Code - first < span,
                  "every kind of the constant records has its flag");
    // Filled at compile time: the FIFO kind and two string kinds count as constants in addition to
    // those isConstantKind accepts.
    static constexpr auto constant = [] {
        std::array<bool, span> flags = {};
        for (int kind = first; kind < first + span; ++kind)
            flags[size_t(kind - first)] = isConstantKind(kind) || kind == SP_FIFOVar || kind == SP_STRING_Text || kind == SP_STRING_Code;
        return flags;
    }();
    const SymbolEntry *symbol = operand->symbol();
    // A kind below `first` wraps round to a huge unsigned offset, 4294967295 for the kind just
    // before it, so one comparison with `span` rejects kinds on both sides of the table.
    const unsigned offset = unsigned(symbol->kind - first);
    // Any other operand uses its storage class as operand kind, so the numbering of the two has to
    // agree.
    return offset < span && constant[offset] ? constantKind : uint8_t(symbol->storageClass);
}

void emitCarried(const InstructionRecord *record, uint32_t value, int typeCode)
{
    // A lookup may yield no record; nothing is emitted then.
    if (!record)
        return;
    SlotOperand slot;
    slot.isConstant = true;
    // A double holds every 32-bit value exactly, so addresses and lengths pass through unchanged.
    slot.constant = double(value);
    emitInstructionRecord(*record, &slot, nullptr, RecordMode::Values, typeCode);
}

void frameSetUp()
{
    if (expressionCodegen().frameReady)
        return;
    emitIndexed(Indexed::frameSetUp, ramState().workAreaAddress);
    expressionCodegen().frameReady = true;
}

void openNativeBlock()
{
    currentArea().emitByteAligned(MemoryArea::Append, nativeBlockStart, backend().target.generation);
    expressionCodegen().frameReady = false;
}

// Combines the indices into one element number, scales it by the element size and adds the array's
// base. For an array of 4 by 5 elements the first index is stored as it is, the second goes with
// an indexStep of 4, and indexTotal gets 20.
void emitArrayIndex(const Operand *array, bool stringTarget)
{
    const SymbolEntry *symbol = array->symbol();
    uint64_t product = 1;
    bool first = true;
    const TypeDescriptor *level = symbol->type;
    for (const Operand *index : listItems(array)) {
        if (!level || level->code != TypeArray)
            break;
        // `indexLevel` keeps the dimension whose range belongs to this index while `level` moves
        // inwards; after the last index `level` is the element type, whose size is read below.
        const TypeDescriptor *indexLevel = level;
        level = level->elementType;
        if (!index || !index->symbol())
            continue;
        if (operandType(index) == TypeReal)
            reportMessageId(MessageId::RealArrayIndex, QByteArray(), statementCodegen().currentLine);
        emitLoad(index, TypeLong, readDirection);
        if (first)
            emitRecord(lookupLoadStoreInstruction(TypeLong, 0), nullptr, TypeLong);
        else
            emitIndexed(Indexed::indexStep, uint32_t(product));
        first = false;
        const auto *range = static_cast<const TypeDescriptor *>(indexLevel->indexType);
        // Both bounds belong to the range, so 2..6 counts 5. A missing or reversed range counts 1
        // and leaves the product as it is.
        const uint64_t count = range && range->upper >= range->lower ? uint64_t(range->upper - range->lower) + 1 : 1;
        product *= count;
        // The product grows in 64 bits and is held at 0x7FFFFFFF once it gets there, so it fits
        // the 32-bit operand of the instructions. Reaching exactly 0x7FFFFFFF is already reported.
        if (product >= 0x7FFFFFFFu) {
            reportMessageId(MessageId::IndexLimitExceeded, QByteArray(), statementCodegen().currentLine);
            product = 0x7FFFFFFFu;
        }
    }
    emitIndexedInline(Indexed::indexTotal, true, uint32_t(product));
    const int element = elementType(symbol);
    if (element >= TypeByte && element <= TypeReal) {
        // The scaling instructions are numbered in the order of the type codes, so the element's
        // code is simply added.
        emitIndexedInline(Indexed::scaleByte + element, true, 0);
    } else {
        // A string element takes up its length field as well: with a field of 2 bytes, strings of
        // 10 bytes are scaled by 12.
        const uint32_t elementSize = level && level->size > 0 ? uint32_t(level->size) : 0;
        emitIndexed(Indexed::scaleString, elementSize + uint32_t(lengthWidth()));
    }
    // Storage class 0 has a fixed address as its base; the others take the local form with their
    // offset.
    if (symbol->storageClass == 0)
        emitIndexedInline(Indexed::globalBase, true, uint32_t(symbol->value.words[0]));
    else
        emitIndexed(Indexed::localBase, uint32_t(symbol->value.words[0]));
    if (symbol->kind == SP_ARRAYStrVar) {
        const uint32_t size = typeByteSizeOf(symbol);
        // The bytes of one element: an array of 120 bytes with 10 elements gives 12. A local array
        // leaves out the length field, which with 2 bytes makes 10.
        const uint32_t adjust = uint32_t(product ? size / product : 0) - (symbol->storageClass != 0 ? uint32_t(lengthWidth()) : 0);
        emitIndexed(stringTarget ? Indexed::stringTargetAdjust : Indexed::stringSourceAdjust, adjust);
    }
}

void emitElementOperand(const Operand *element, int t, bool turned)
{
    const int e = operandType(element);
    frameSetUp();
    // The work register is pushed before the index is computed, because emitArrayIndex loads every
    // index through it and would overwrite the value computed so far.
    emitRecord(lookupAccessInstruction(int16_t(t), int16_t(t), registerKind, pushDirection, 0), nullptr, t);
    emitArrayIndex(element, false);
    ExpressionCodegenState &state = expressionCodegen();
    if (state.elementPlaces) {
        emitRecord(lookupLoadStoreInstruction(TypeLong, 1), nullptr, TypeLong);
        // publishedType reads this type later, when the step hands over the element's place.
        state.lastElementType = uint8_t(e);
    } else {
        emitLoad(element, e, readDirection);
    }
    if (turned)
        emitRecord(lookupLoadStoreInstruction(int16_t(t), 0), nullptr, t);
    emitRecord(lookupElementInstruction(int16_t(e), int16_t(e), 4, 8, turned ? 0 : 1), nullptr, t);
}

void appendFunctionCode(const FunctionRecord &record)
{
    // A negative length counts as no code, and one above maximumRecordCode is cut to that maximum.
    const int length = qBound(0, int(record.codeLength), maximumRecordCode);
    if (length)
        currentArea().appendBytes(MemoryArea::Append, record.code.data(), uint32_t(length));
}

void emitFunctionCall(const Operand *call, int resultType)
{
    const SymbolEntry *function = call->symbol();
    const FunctionDefinition *definition = findFunctionDef(builtinDefinitions(), function->name());
    if (!definition)
        return;
    const FunctionRecord *record = lookupFunctionRecord(definition->number, true);
    if (!record)
        return;
    std::array<const Operand *, maxFunctionArguments> arguments;
    size_t count = 0;
    for (const Operand *argument : listItems(call)) {
        // The list is copied into an array of fixed size, so items past the sixteenth are not
        // taken.
        if (count == arguments.size())
            break;
        arguments[count++] = argument;
    }
    // Emitted directly, not through frameSetUp: the record comes with each call of three or more
    // arguments, and frameReady stays as it was.
    if (count >= 3)
        emitIndexed(Indexed::frameSetUp, ramState().workAreaAddress);
    for (size_t i = 0; i < count; ++i) {
        const Operand *argument = arguments[i];
        // A skipped argument still uses up its position, so the ones after it keep their registers
        // and parameter types.
        if (!argument || !argument->symbol())
            continue;
        // The declared parameter types decide how each argument is handed over; a number
        // is converted to its parameter's type on the way.
        const int parameter = record->parameterTypes[i];
        const int type = operandType(argument);
        // A WORD argument for a REAL parameter works in REAL; when either side is no number, the
        // argument keeps its own type.
        const int working = parameter <= TypeReal && type <= TypeReal ? parameter : type;
        const int kind = argument->symbol()->kind;
        const bool variable = kind == SP_Variable || kind == SP_STRINGVar || kind == SP_TempStrVar || isTemporary(argument);
        // The order of the cases matters: whole arrays and variables for vector parameters are
        // taken out before the cases by position, which would hand over a plain value.
        if (isWholeArray(argument) || (isVectorTypeCode(parameter) && variable)) {
            emitVectorArgument(argument, i);
        } else if (isArrayElement(argument)) {
            emitArrayArgument(argument, i);
        } else if (isVectorTypeCode(parameter) && i == 1) {
            emitTypedAccess(argument, parameter, readDirection, 1);
        } else if (i == 0) {
            emitLoad(argument, working, readDirection);
        } else if (i == 1) {
            if (type == TypeString)
                emitTypedAccess(argument, type, readDirection, 1);
            else
                emitRecord(lookupAccessInstruction(int16_t(qMax(working, int(TypeLong))), int16_t(type), operandKind(argument), readDirection, 1),
                           argument, working);
        } else {
            emitLoad(argument, working, pushDirection);
        }
    }
    // The function's code is placed inline right after its arguments, so each use of the function
    // brings its own copy.
    appendFunctionCode(*record);
    Q_UNUSED(resultType);
}
