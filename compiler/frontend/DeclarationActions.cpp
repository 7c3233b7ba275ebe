/*
 * Turns parsed declarations into finished symbol entries: kind, type, storage class, marker and,
 * for ROM constants, a chain of initial values. The kind and type being declared come from the
 * shared parser flags, which must be set before the names arrive. An array is built in stages in
 * the flags' `pending` record: begin, the dimensions, the element type, the name, the initial
 * values, finish. Refused input usually gives a message, after which a substitute value is used or
 * the name is left as it was.
 */
#include "frontend/DeclarationActions.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/FlashData.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/Scopes.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/ModuleGeneration.h"

namespace {

// ROM constants and variables share the kind SP_Variable; this marker is what lets checkedConstant
// tell them apart.
constexpr uint8_t romConstantMarker = 253;
constexpr uint8_t readOnlyMarker = 252;
// Offsets into RAM are 32-bit: a larger array could not be addressed.
constexpr uint64_t largestArrayBytes = 0x7FFFFFFF;

ParserFlags &parser()
{
    return frontendState().parser;
}

QByteArray nameOf(const SymbolEntry *entry)
{
    return QByteArray(entry->name(), entry->nameLength);
}

// The length is the size of the text's type, so a plain number, or a text without a type, counts 0
// bytes.
InitialValue *newInitialValue(double number, const SymbolEntry *text)
{
    auto *value = frontendMake<InitialValue>();
    value->number = number;
    value->text = text;
    value->length = text && text->type ? text->type->size : 0;
    return value;
}

void markRomConstant(SymbolEntry *entry)
{
    if (parser().constantDeclaration)
        entry->marker = romConstantMarker;
}

// A length in brackets: above the generation's maximum it is reported and the maximum taken.
int32_t declaredLength(const SymbolEntry *length)
{
    // The comparison is made on the double, before the cast, so a huge constant never reaches
    // int32_t. With a maximum of 100, 250 gives 100 and a message, 20.7 gives 20, and -3 gives 0
    // without a message.
    const int32_t maximum = ModuleGenerations::maxStringLength(compilerState().options.generation);
    const double value = constantValue(length);
    if (value > maximum) {
        reportNumber(MessageId::StringTooLong, maximum);
        return maximum;
    }
    return value < 0 ? 0 : int32_t(value);
}

// Null types and sizes of 0 or below, such as the -1 of an array level, all give 0.
int32_t typeSize(const TypeDescriptor *type)
{
    return type && type->size > 0 ? type->size : 0;
}

} // namespace

// The flag stays set until endConstantDeclaration, and the declaring functions called in between
// read it. Without the closing call, later variables would be marked as ROM constants too.
void beginConstantDeclaration()
{
    parser().constantDeclaration = true;
}

void endConstantDeclaration()
{
    parser().constantDeclaration = false;
}

void constantWithoutType()
{
    reportSourceMessage(MessageId::ConstantBeforeInitialisation, QByteArray(), 0, SeverityError);
}

// Null gives 0, just like a real zero, so a caller that must tell them apart tests the pointer
// itself, as addArrayDimension does.
double constantValue(const SymbolEntry *value)
{
    if (!value)
        return 0;
    if (value->kind == SP_Process)
        return taskIndexOf(value->name());
    if (value->kind == SP_Variable) {
        const InitialValue *initial = initialValueOf(value);
        return initial ? initial->number : 0;
    }
    return value->value.number;
}

// Null passes through silently, so a value that was already refused isn't reported again.
SymbolEntry *checkedConstant(SymbolEntry *value, bool realAllowed)
{
    if (!value)
        return nullptr;
    if (value->kind == SP_Variable && value->marker != romConstantMarker) {
        reportSourceMessage(MessageId::VariableNotAllowedHere, QByteArray(), 0, SeverityError);
        return nullptr;
    }
    // A task is exempt, because its value is a task index whatever its type says.
    if (!realAllowed && value->kind != SP_Process && value->type && value->type->code == TypeReal) {
        reportSourceMessage(MessageId::RealConstantInvalid, QByteArray(), 0, SeverityError);
        return nullptr;
    }
    return value;
}

// Parameters are settled before the owner is looked at, so a VAR parameter gets 2 even where the
// innermost owner is a subroutine.
int declaredStorageClass(bool array)
{
    const ParserFlags &flags = parser();
    if (flags.inParameters)
        return flags.varParameter || array ? 2 : 1;
    const SymbolEntry *owner = innermostOwner();
    return owner && owner->kind == SP_Subroutine ? 1 : 0;
}

// Only an entry still of kind SP_Name is taken; one that already has another kind keeps its
// declaration.
void declareListedName(SymbolEntry *name)
{
    const ParserFlags &flags = parser();
    if (!name || name->kind != SP_Name)
        return;
    if (flags.declarationKind == SP_DataLabel)
        return declareDataLabel(name);
    name->kind = flags.declarationKind;
    name->type = flags.declarationType;
    if (flags.declarationKind != SP_Variable)
        return;
    name->storageClass = declaredStorageClass(false);
    if (flags.inParameters && !flags.varParameter)
        name->marker = readOnlyMarker;
    // The constant is marked although it has no value, so later uses pass checkedConstant instead
    // of being refused as a variable. constantValue then reads it as 0.
    if (flags.constantDeclaration) {
        markRomConstant(name);
        reportSourceMessage(MessageId::NumericRomConstantUninitialised, nameOf(name), 0, SeverityError);
    }
}

void declareInitialisedName(SymbolEntry *name, SymbolEntry *value)
{
    if (!name || name->kind != SP_Name)
        return;
    // The name is declared all the same, so that later uses find it; only the value is dropped.
    // declareListedName can't add its message about a missing value here, since it gives that only
    // for variables inside CONST.
    if (!parser().constantDeclaration || parser().declarationKind != SP_Variable) {
        declareListedName(name);
        reportSourceMessage(MessageId::VariableInitialisationIllegal, QByteArray(), 0, SeverityError);
        return;
    }
    name->kind = SP_Variable;
    name->type = parser().declarationType;
    name->storageClass = declaredStorageClass(false);
    markRomConstant(name);
    name->extra = newInitialValue(constantValue(value), nullptr);
}

void declareStringName(SymbolEntry *name, SymbolEntry *length, SymbolEntry *text)
{
    if (!name || name->kind != SP_String_Name)
        return;
    const ParserFlags &flags = parser();
    const int32_t stringLength = length ? declaredLength(length) : frontendState().defaultStringLength;
    name->kind = SP_STRINGVar;
    name->type = newStringType(stringLength, nullptr);
    name->storageClass = declaredStorageClass(false);
    if (flags.inParameters && !flags.varParameter)
        name->marker = readOnlyMarker;
    if (!flags.constantDeclaration) {
        if (text)
            reportSourceMessage(MessageId::StringInitialisationIllegal, QByteArray(), 0, SeverityError);
        return;
    }
    markRomConstant(name);
    if (!text) {
        reportSourceMessage(MessageId::StringRomConstantUninitialised, nameOf(name), 0, SeverityError);
        return;
    }
    const_cast<SymbolEntry *>(text)->marker = romConstantMarker;
    InitialValue *value = newInitialValue(0, text);
    // Without brackets the text is cut to the default length: 60 bytes under a default of 40 count
    // as 40. With brackets the value keeps the text's full length, while the type has the declared
    // one.
    if (length)
        reportSourceMessage(MessageId::StringConstantLengthIgnored, QByteArray(), 0, SeverityWarning);
    else if (value->length > stringLength)
        value->length = stringLength;
    name->extra = value;
}

// Clears the links, values and flags of the previous array. The count starts at 1 because each
// dimension multiplies it.
void beginArrayDeclaration()
{
    parser().pending = DeclarationInProgress{};
    parser().pending.elementCount = 1;
}

// Hangs one more level under the previous one: sizes 3 and 4 give a level with upper bound 3 whose
// element is a level with upper bound 4, and a count of 12. The last level gets its element type
// in declareArrayName.
void addArrayDimension(SymbolEntry *count)
{
    DeclarationInProgress &pending = parser().pending;
    // A value refused already counts as 0 without a second message.
    double n = count ? constantValue(count) : 0;
    if (count && n < 1) {
        reportSourceMessage(MessageId::ArrayDimensionZero, QByteArray(), compilerState().currentLine - 1, SeverityError);
        n = 0;
    }
    // A dimension past the largest array makes the array too large to be addressed, however far
    // past it lies: it counts one more, so that neither the dimension nor the product of the
    // dimensions wraps around to a small count, and the bounds stay within every integer type.
    const auto extent = n <= double(largestArrayBytes) ? uint64_t(n) : largestArrayBytes + 1;
    TypeDescriptor *level = newTypeDescriptor(-1, TypeArray, nullptr);
    // An extent of 255 still has a byte index; from 256 on it is a word.
    TypeDescriptor *index = newTypeDescriptor(extent < 256 ? 1 : 2, extent < 256 ? TypeByte : TypeWord, nullptr);
    index->upper = double(extent);
    index->lower = 0;
    level->indexType = index;
    if (pending.lastDimension)
        pending.lastDimension->elementType = level;
    else
        pending.firstDimension = level;
    pending.lastDimension = level;
    // A count past the limit is frozen. Before that both factors are at most 2^31, so the product
    // fits in 64 bits.
    pending.elementCount = pending.elementCount > largestArrayBytes ? pending.elementCount : pending.elementCount * extent;
}

// Strings get a new type with their own length, while other elements share the named type. A name
// without a type leaves null, which declareArrayName replaces by LONG.
void setArrayElementType(SymbolEntry *typeName, SymbolEntry *length)
{
    const TypeDescriptor *named = typeName ? typeName->type : basicTypes().stringsType;
    TypeDescriptor *element = const_cast<TypeDescriptor *>(named);
    if (named && named->code == TypeString) {
        const int32_t elementLength = length ? declaredLength(length) : frontendState().defaultStringLength;
        if (length && parser().constantDeclaration)
            reportSourceMessage(MessageId::StringConstantLengthIgnored, QByteArray(), 0, SeverityWarning);
        element = newStringType(elementLength, nullptr);
    }
    parser().pending.elementType = element;
}

void declareArrayName(SymbolEntry *name)
{
    DeclarationInProgress &pending = parser().pending;
    if (!name || (name->kind != SP_Name && name->kind != SP_String_Name && name->kind != SP_Name_FORWARD))
        return;
    TypeDescriptor *element = pending.elementType ? pending.elementType : basicTypes().longType;
    const uint64_t bytes = pending.elementCount * uint64_t(typeSize(element) > 0 ? typeSize(element) : 1);
    // The count is tested on its own because, once past the limit, its product with the element
    // size could wrap around to a small number. For bytes, 40000 by 60000 is 2400000000 and is
    // refused.
    if (pending.elementCount > largestArrayBytes || bytes > largestArrayBytes) {
        reportTextMessage("Array too large to be addressed: ", nameOf(name), currentMessageLine());
        // The array keeps no elements, so that nothing behind it is placed over its end.
        if (pending.firstDimension)
            static_cast<TypeDescriptor *>(pending.firstDimension->indexType)->upper = 0;
    }
    // This closes the chain of levels. Without any dimension, the element type itself becomes the
    // type of the name.
    if (pending.lastDimension)
        pending.lastDimension->elementType = element;
    name->kind = element->code == TypeString ? SP_ARRAYStrVar : SP_ARRAYVar;
    name->type = pending.firstDimension ? pending.firstDimension : element;
    name->storageClass = declaredStorageClass(true);
    markRomConstant(name);
    // Set only for an accepted name, so finishArrayInitialisers drops the values of a refused one.
    pending.arrayName = name;
}

// Values are linked at the tail, which keeps them in source order; a negated 5 is stored as -5.
void addArrayInitialiser(SymbolEntry *value, bool negated)
{
    DeclarationInProgress &pending = parser().pending;
    const double number = constantValue(value);
    InitialValue *entry = newInitialValue(negated ? -number : number, nullptr);
    (pending.lastValue ? pending.lastValue->next : pending.firstValue) = entry;
    pending.lastValue = entry;
    pending.numericValues = true;
}

void addArrayStringInitialiser(SymbolEntry *text)
{
    DeclarationInProgress &pending = parser().pending;
    if (text)
        text->marker = romConstantMarker;
    // A null text still adds an entry, of length 0, so the values after it keep their positions.
    InitialValue *entry = newInitialValue(0, text);
    (pending.lastValue ? pending.lastValue->next : pending.firstValue) = entry;
    pending.lastValue = entry;
    pending.stringValues = true;
}

// Values of the wrong kind, or outside CONST, are dropped without a message.
void finishArrayInitialisers()
{
    DeclarationInProgress &pending = parser().pending;
    SymbolEntry *array = pending.arrayName;
    if (!array || !parser().constantDeclaration || (pending.stringValues && pending.numericValues))
        return;
    const bool stringArray = array->kind == SP_ARRAYStrVar;
    // A numeric array without values passes this test and gets an empty chain.
    if (stringArray != pending.stringValues)
        return;
    array->extra = pending.firstValue;
}
