/*
 * Matches a call's arguments against the definitions of the called name. resolveCall tries the
 * definitions in chain order through checkCallArguments, which pairs arguments with parameters,
 * gets type codes from argumentType and applies the rules for subroutines, strict builtins or
 * converting builtins. A failed rule can leave its type pair in the shared FunctionDefinitionLists
 * for reportTypeMismatch, so the report has to follow the check directly. Messages about
 * mismatched types and argument counts are held back until the last definition is tried.
 */
#include "common/MessageIds.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

namespace {

// Relies on the codes from ParamByte to ParamLong being contiguous and rising with width;
// checkSubroutineType and argumentType compare them by size as well.
bool isInteger(int code)
{
    return code >= ParamByte && code <= ParamLong;
}

bool isVariableKind(int kind)
{
    return kind >= SP_Variable && kind <= SP_STRINGVar;
}

__attribute__((always_inline)) inline bool isIntegerConstant(const Operand *operand)
{
    return operand && (operand->kind == SP_Num || operand->kind == SP_DataLabel) && operand->symbol() && operand->symbol()->type && isInteger(operand->symbol()->type->code);
}

void remember(int actual, int formal)
{
    FunctionDefinitionLists &lists = frontendState().functions;
    // A later failure overwrites the pair, so it has to be reported before the next argument is
    // checked.
    lists.mismatchRemembered = true;
    lists.mismatchActual = actual;
    lists.mismatchFormal = formal;
}

bool passesSet(int actual, int formal)
{
    switch (actual) {
    case ParamString: return formal == 12 || formal == 20 || formal == 28 || formal == 32 || formal == 36;
    case ParamByte:
    case ParamWord:
    case ParamLong: return formal == 8 || formal == 12 || formal == 24 || formal == 28;
    case ParamNumericArray: return formal == 16 || formal == 20 || formal == 24 || formal == 28;
    case ParamStringArray: return formal == 32 || formal == 36;
    default: return false;
    }
}

bool checkSubroutineType(int actual, int formal, bool constant)
{
    switch (formal) {
    case ParamByte:
    case ParamWord:
    case ParamLong:
        // Widening is for constants alone: the constant 5 is a ParamByte and passes for a
        // ParamWord formal, while a BYTE variable does not. The constant 300 is already a
        // ParamWord and fails for ParamByte.
        if (actual == ParamUntyped || actual == formal || (actual < formal && constant))
            return true;
        break;
    case ParamReal:
    case ParamString:
    case ParamFifo:
    case ParamArray:
    case ParamNumericArray:
    case ParamStringArray:
        if (actual == formal)
            return true;
        break;
    default: return false;
    }
    remember(actual, formal);
    return false;
}

// A pointer formal refuses constants, and its distance from ParamPointerToByte serves as the
// expected value code, so the pointer codes have to keep the order of the value codes.
bool checkStrictBuiltinType(int actual, int formal, bool constant)
{
    bool passes;
    if (isInteger(formal) || formal == ParamUntyped)
        passes = isInteger(actual) || (actual == ParamReal && formal == ParamUntyped);
    else if (isVectorTypeCode(formal))
        passes = passesSet(actual, formal);
    else if (formal >= ParamPointerToByte && formal <= ParamPointerToReal)
        passes = !constant && actual == formal - ParamPointerToByte;
    else
        passes = actual == formal;
    if (!passes)
        remember(actual, formal);
    return passes;
}

// Integers and REAL replace each other here, with a warning when report is set; it affects the
// warnings alone, not the result.
bool checkConvertingBuiltinType(int actual, int formal, int argumentNumber, bool report)
{
    bool passes;
    if (isInteger(formal)) {
        passes = isInteger(actual) || actual == ParamReal;
        if (actual == ParamReal && report)
            reportNumber(MessageId::RealConvertedToNumeric, argumentNumber, SeverityWarning);
    } else if (formal == ParamReal) {
        passes = actual == ParamReal || isInteger(actual);
        if (isInteger(actual) && report)
            reportNumber(MessageId::NumericConvertedToReal, argumentNumber, SeverityWarning);
    } else if (formal == ParamString || formal == ParamFifo || formal == ParamArray) {
        passes = actual == formal;
    } else if (isVectorTypeCode(formal) && formal != ParamNumericArray) {
        passes = passesSet(actual, formal);
    } else if (formal >= ParamPointerToByte && formal < ParamPointerToReal) {
        passes = isInteger(actual);
    } else if (formal == ParamPointerToReal) {
        passes = actual == ParamReal;
    } else if (formal == ParamOwnKind) {
        passes = actual == ParamOwnKind;
    } else {
        return false;
    }
    if (!passes)
        remember(actual, formal);
    return passes;
}

// The dimension counts of an array type, outermost first, and the type of its elements.
int arrayShape(const TypeDescriptor *type, int32_t *counts, const TypeDescriptor *&element)
{
    int dimensions = 0;
    element = type;
    while (element && element->code == TypeArray) {
        const auto *range = static_cast<const TypeDescriptor *>(element->indexType);
        // Counting goes on past kMaxDimensions while storing stops, so the returned number can
        // exceed the filled part of counts and callers have to bound their index.
        if (dimensions < DimensionRecord::kMaxDimensions)
            counts[dimensions] = range ? int32_t(range->upper) : 0;
        ++dimensions;
        element = element->elementType;
    }
    return dimensions;
}

void reportTypeMismatch(int argumentNumber)
{
    const FunctionDefinitionLists &lists = frontendState().functions;
    QByteArray extra = QByteArray::number(argumentNumber);
    if (lists.mismatchRemembered)
        extra += QByteArray("  ( ") + typeName(lists.mismatchActual) + " -> " + typeName(lists.mismatchFormal) + " )";
    reportSourceMessage(MessageId::IncorrectParameterType, extra, 0, SeverityError);
}

} // namespace

// ParamMixed is the answer where no single type can be given: a null operand, an assignment, a
// symbol without a type or operands that do not combine.
int argumentType(const Operand *expression)
{
    if (!expression || expression->kind == SP_Assign)
        return ParamMixed;
    if (expression->kind == SP_ARRAYVar || expression->kind == SP_ARRAYStrVar)
        return ParamArray;
    if (expression->symbol()) {
        if (isIntegerConstant(expression)) {
            const double value = expression->symbol()->value.number;
            // A constant is typed by its value and not by its symbol's type: 200 gives ParamByte,
            // 300 ParamWord and 70000 ParamLong.
            return value < 256 ? ParamByte : value < 65536 ? ParamWord
                                                           : ParamLong;
        }
        return expression->symbol()->type ? expression->symbol()->type->code : ParamMixed;
    }
    // An operator: its operands' types combine.
    const int left = argumentType(static_cast<const Operand *>(expression->left()));
    if (!expression->right())
        return left;
    const int right = argumentType(static_cast<const Operand *>(expression->right()));
    // The wider operand wins, as the codes rise towards REAL: BYTE with LONG gives LONG, LONG with
    // REAL gives REAL.
    if (left >= ParamByte && left <= ParamReal && right >= ParamByte && right <= ParamReal)
        return left > right ? left : right;
    if (left == ParamString && right == ParamString)
        return ParamString;
    return ParamMixed;
}

bool checkArgumentType(int actual, int formal, int callKind, int conversion, int argumentNumber, bool report, bool actualIsConstant)
{
    if (callKind == CallSubroutine)
        return checkSubroutineType(actual, formal, actualIsConstant);
    if (conversion == 0)
        return checkStrictBuiltinType(actual, formal, actualIsConstant);
    return checkConvertingBuiltinType(actual, formal, argumentNumber, report);
}

bool checkArrayArgument(const Operand *argument, const ParameterDefinition *parameter, bool indexed, int callKind, int conversion, int argumentNumber)
{
    const TypeDescriptor *type = argument && argument->symbol() ? argument->symbol()->type : nullptr;
    int32_t counts[DimensionRecord::kMaxDimensions] = {};
    const TypeDescriptor *element = nullptr;
    const int dimensions = arrayShape(type, counts, element);
    const int elementCode = element ? element->code : ParamMixed;
    // An element is checked like a variable's value, with report off, so it draws no conversion
    // warning.
    if (indexed)
        return checkArgumentType(elementCode, parameter->typeCode, callKind, conversion, argumentNumber, false, false);
    if (parameter->typeCode != ParamArray || !parameter->dims)
        return true;
    const DimensionRecord &record = *parameter->dims;
    bool passes = true;
    for (int i = 0; i < DimensionRecord::kMaxDimensions && i < dimensions; ++i) {
        // A size of 0 in the record marks a dimension the parameter lacks, so an argument with too
        // many fails here: counts 3, 4 against sizes 3, 0 are a collision in dimension 2.
        if (counts[i] != record.sizes[i]) {
            reportNumber(MessageId::ArrayDimensionCollision, i + 1, SeverityError);
            passes = false;
            break;
        }
    }
    // The opposite case, too few dimensions: a single count of 3 against sizes 3, 4 finds the 4 at
    // index 1. The bound is tested first because dimensions can reach kMaxDimensions.
    if (dimensions < DimensionRecord::kMaxDimensions && record.sizes[dimensions] != 0) {
        reportSourceMessage(MessageId::ArrayDimensionCountCollision, QByteArray(), 0, SeverityError);
        passes = false;
    }
    if (elementCode != record.elementType) {
        reportSourceMessage(MessageId::ArrayElementTypeCollision, QByteArray(), 0, SeverityError);
        passes = false;
    }
    return passes;
}

// Arguments form a list of nodes, the value on the left and the next node on the right. A failure
// does not end the walk, so one call can report several wrong arguments.
bool checkCallArguments(const Operand *arguments, const ParameterDefinition *parameters, int count, int callKind, bool report, const char *name)
{
    bool passes = true;
    int number = 0;
    const Operand *argument = arguments;
    const ParameterDefinition *parameter = parameters;
    for (; argument && parameter; argument = static_cast<const Operand *>(argument->right()), parameter = parameter->next) {
        ++number;
        const auto *value = static_cast<const Operand *>(argument->left());
        int actual = argumentType(value);
        const bool stringConstant = value && (value->kind == SP_STRING_Text || value->kind == SP_STRING_Code);
        bool ok;
        // A whole array reports its own collisions; an element is checked like any value.
        bool reportsOwnFailure = false;
        if (actual == ParamArray && !stringConstant) {
            const bool indexed = value && value->right();
            ok = checkArrayArgument(value, parameter, indexed, callKind, parameter->conversion, number);
            reportsOwnFailure = !indexed;
        } else {
            if (actual == ParamArray)
                actual = ParamString;
            ok = checkArgumentType(actual, parameter->typeCode, callKind, parameter->conversion, number, report, isIntegerConstant(value));
        }
        if (!ok) {
            if (report && !reportsOwnFailure)
                reportTypeMismatch(number);
            passes = false;
        }
        if (parameter->varFlag && !(value && isVariableKind(value->kind) && value->symbol() && value->symbol()->marker != 252)) {
            reportNumber(MessageId::ConstantForVarParameter, number, SeverityError);
            passes = false;
        }
    }
    // The loop stops at the shorter list. A leftover argument means too many were given; a number
    // below count means too few, such as 2 for a count of 3.
    if (argument || number != count) {
        if (report)
            reportSourceMessage(MessageId::IncorrectParameterCount, QByteArray(name), 0, SeverityError);
        passes = false;
    }
    return passes;
}

// The first definition that fits wins, so chain order decides between two that would both accept
// the arguments. The result is 0 for a subroutine, the result type for other definitions and -1
// when none fits.
int resolveCall(const FunctionDefinitionList &list, const Operand *arguments, const char *name)
{
    const FunctionDefinitionList::NameChain *chain = definitionsOf(list, name);
    if (!chain) {
        reportSourceMessage(MessageId::CallOfUndefinedFunction, QByteArray(), 0, SeverityError);
        return -1;
    }
    for (const FunctionDefinition *definition = chain->first; definition; definition = definition->nextOfName) {
        if (checkCallArguments(arguments, definition->parameters, definition->parameterCount, definition->callKind, definition == chain->last, name))
            return definition->callKind == CallSubroutine ? 0 : definition->resultType;
    }
    return -1;
}
