#include "frontend/ExpressionTypes.h"

#include "common/CompilerState.h"
#include "frontend/FrontendState.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/FunctionRecordFormat.h"
#include "sysfiles/InstructionRecords.h"
#include "sysfiles/ModuleGeneration.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

// Some functions here are marked always_inline, for their callers in the other files of the
// library as well, and stay out of line for the library's plain code: GCC warns that they
// might not be inlinable.
#pragma GCC diagnostic ignored "-Wattributes"

namespace {

// Kept here, where the compiler can inline it into the walk of every expression.
int declaredTypeCode(const SymbolEntry *symbol)
{
    return symbol->type ? symbol->type->code : TypeLong;
}

// The right sides that wait while expressionResultType follows left links: asked for every
// expression the code generator evaluates, the walk reuses one stack instead of allocating
// its own.
std::vector<const Operand *> &waitingRightSides()
{
    static thread_local std::vector<const Operand *> pending;
    return pending;
}

bool isLeaf(const Operand *operand)
{
    return operand->symbol() != nullptr;
}

int lengthWidth()
{
    return ModuleGenerations::stringLengthWidth(compilerState().options.generation);
}

int32_t declaredLength(const SymbolEntry *symbol)
{
    return symbol->type && symbol->type->size > 0 ? symbol->type->size : 0;
}

// The operands that wait while a walk of string elements follows left links: asked for every
// string assignment and temporary, the walk reuses one stack.
std::vector<const Operand *> &waitingStringOperands()
{
    static thread_local std::vector<const Operand *> pending;
    return pending;
}

// Calls `visit` with the string operands of an expression list from left to right (`+` nodes
// hold them in their left and right) until it returns false.
template <typename Visit>
void forEachStringElement(const Operand *value, Visit visit)
{
    std::vector<const Operand *> &pending = waitingStringOperands();
    pending.clear();
    for (const Operand *operand = value;;) {
        if (operand && !isLeaf(operand)) {
            pending.push_back(static_cast<const Operand *>(operand->right()));
            operand = static_cast<const Operand *>(operand->left());
            continue;
        }
        if (operand && !visit(operand))
            return;
        if (pending.empty())
            return;
        operand = pending.back();
        pending.pop_back();
    }
}

int32_t elementLength(const Operand *operand)
{
    const SymbolEntry *symbol = operand->symbol();
    switch (symbol->kind) {
    case SP_STRING_Text:
    case SP_STRING_Code:
    case SP_FileName_Const:
        return declaredLength(symbol) + lengthWidth();
    case SP_ARRAYStrVar:
        return int32_t(stringElementLength(symbol)) + lengthWidth();
    case SP_STRINGVar:
    case SP_TempStrVar:
        if (symbol->storageClass == 2)
            return frontendState().temporaryStringLength;
        return declaredLength(symbol) + lengthWidth();
    default:
        return 0;
    }
}

bool namesTarget(const Operand *element, const Operand *target)
{
    if (!element->symbol() || !target->symbol())
        return false;
    const int kind = element->symbol()->kind;
    if (kind == SP_STRINGVar || kind == SP_TempStrVar)
        return std::strcmp(element->symbol()->name(), target->symbol()->name()) == 0;
    if (kind == SP_ARRAYStrVar)
        return sameElement(element, target);
    return false;
}

} // namespace

bool isComparisonCode(int operatorCode)
{
    return operatorCode >= SP_L && operatorCode <= SP_E;
}

bool isDimensionLink(int typeCode)
{
    return typeCode == TypeArray || typeCode == 16 || typeCode == 32;
}

bool isStringOperandKind(int symbolKind)
{
    return symbolKind == SP_STRING_Text || symbolKind == SP_STRING_Code || symbolKind == SP_ARRAYStrVar || symbolKind == SP_STRINGVar || symbolKind == SP_TempStrVar || symbolKind == SP_FileName_Const;
}

__attribute__((always_inline)) int typeCodeOf(const SymbolEntry *symbol)
{
    return symbol ? declaredTypeCode(symbol) : TypeLong;
}

namespace {

// The type of an array's elements below all its dimensions.
__attribute__((always_inline)) inline const TypeDescriptor *innermostElement(const SymbolEntry *symbol)
{
    const TypeDescriptor *type = symbol ? symbol->type : nullptr;
    while (type && isDimensionLink(type->code))
        type = type->elementType;
    return type;
}

} // namespace

uint32_t stringElementLength(const SymbolEntry *array)
{
    const TypeDescriptor *type = innermostElement(array);
    return type && type->size > 0 ? uint32_t(type->size) : 0;
}

__attribute__((always_inline)) int elementType(const SymbolEntry *symbol)
{
    const TypeDescriptor *type = innermostElement(symbol);
    return type ? type->code : TypeLong;
}

namespace {

uint8_t widening(int code)
{
    return code >= TypeByte && code <= TypeReal ? uint8_t(code) : 0;
}

// A call's arguments widen the type, unless the call declares its result's type, which then
// replaces the type so far.
__attribute__((noinline)) uint8_t callTypeFlags(const Operand *call)
{
    uint8_t widest = 0;
    for (const Operand *v : listItems(call)) {
        if (!v || !v->symbol())
            continue;
        if (isStringOperandKind(v->symbol()->kind))
            widest = std::max(widest, widening(TypeLong));
        else if (v->symbol()->kind == SP_ARRAYVar)
            widest = std::max(widest, widening(elementType(v->symbol())));
        else
            widest = std::max(widest, widening(typeCodeOf(v->symbol())));
    }
    const int declared = call->left().number();
    return declared >= TypeByte && declared <= TypeReal ? uint8_t(OperatorTypeSet | declared) : widest;
}

// The type bits that the leaf brings into its expression.
__attribute__((always_inline)) inline uint8_t leafTypeFlags(const Operand *leaf)
{
    const SymbolEntry *symbol = leaf->symbol();
    switch (symbol->kind) {
    case SP_Variable:
    case SP_TempVar:
    case SP_Num:
    case SP_DataLabel:
        return widening(declaredTypeCode(symbol));
    case SP_ARRAYVar:
        return widening(elementType(symbol));
    case SP_StdFunc:
        return callTypeFlags(leaf);
    default:
        return 0;
    }
}

// Asked for both operands of every operator the parser makes: inlined there.
__attribute__((always_inline)) inline uint8_t typeFlagsOf(const Operand *operand)
{
    if (!operand)
        return 0;
    return operand->symbol() ? leafTypeFlags(operand) : operand->flags & (OperatorTypeCode | OperatorTypeSet);
}

// The type after `result` met the leaves that the bits stand for.
int applyTypeFlags(int result, uint8_t flags)
{
    const int code = flags & OperatorTypeCode;
    return flags & OperatorTypeSet ? code : std::max(result, code);
}

// Left links are followed in place; only right sides wait on the stack.
__attribute__((noinline)) int widenByTree(int result, const Operand *root)
{
    std::vector<const Operand *> *pending = nullptr;
    for (const Operand *operand = root; operand || (pending && !pending->empty()); operand = nullptr) {
        if (!operand) {
            operand = pending->back();
            pending->pop_back();
        }
        while (!operand->symbol()) {
            if (operand->right()) {
                if (!pending) {
                    pending = &waitingRightSides();
                    pending->clear();
                }
                pending->push_back(static_cast<const Operand *>(operand->right()));
            }
            if (!operand->left())
                break;
            operand = static_cast<const Operand *>(operand->left());
        }
        if (operand->symbol())
            result = applyTypeFlags(result, leafTypeFlags(operand));
    }
    return result;
}

} // namespace

int expressionResultType(const Operand *root, bool smallestStart)
{
    const int result = smallestStart ? TypeByte : TypeLong;
    // A lone leaf, the most common value, needs no walk.
    if (root && root->symbol())
        return applyTypeFlags(result, leafTypeFlags(root));
    return widenByTree(result, root);
}

__attribute__((always_inline)) int builtExpressionType(const Operand *root)
{
    return applyTypeFlags(TypeLong, typeFlagsOf(root));
}

uint8_t operatorTypeFlags(const Operand *left, const Operand *right)
{
    const uint8_t l = typeFlagsOf(left);
    const uint8_t r = typeFlagsOf(right);
    if (r & OperatorTypeSet)
        return r;
    return uint8_t((l & OperatorTypeSet) | std::max(l & OperatorTypeCode, r & OperatorTypeCode));
}

int builtinStringLength(const char *name)
{
    struct Entry
    {
        const char *name;
        int length; // 0: the temporary string length
    };
    static const Entry table[] = {{"FILL$", 0}, {"SYSVAR$", 0}, {"STR$", 128}, {"STRI$", 128}, {"CHR$", 8}};
    const size_t length = std::strlen(name);
    for (const Entry &entry : table) {
        if (length <= std::strlen(entry.name) && strncasecmp(name, entry.name, length) == 0)
            return entry.length ? entry.length : frontendState().temporaryStringLength;
    }
    return frontendState().temporaryStringLength;
}

int32_t stringResultLength(const Operand *value)
{
    int64_t sum = 0;
    forEachStringElement(value, [&sum](const Operand *element) {
        if (element->symbol()->kind == SP_StdStrFunc) {
            for (const Operand *argument : listItems(element)) {
                if (argument && isLeaf(argument))
                    sum += elementLength(argument);
            }
            sum += builtinStringLength(element->symbol()->name());
        } else {
            sum += elementLength(element);
        }
        return true;
    });
    const int32_t limit = ModuleGenerations::maxStringLength(compilerState().options.generation);
    if (sum == 0)
        return frontendState().temporaryStringLength;
    return sum > limit ? limit : int32_t(sum);
}

bool isPlainStringFunction(const char *name)
{
    const FunctionDefinition *definition = findFunctionDef(builtinDefinitions(), name);
    // Without a loaded function table there is no record to ask.
    if (!definition || systemFunctionTable().records.empty())
        return false;
    const FunctionRecord *record = lookupFunctionRecord(definition->number, false);
    return record && record->head[FunctionRecordFormat::stringFlagOffset] == 0;
}

int stringAssignmentKind(const Operand *target, const Operand *value)
{
    // The value may begin with the target (an append); any further use needs a temporary.
    bool startsWithTarget = false;
    bool throughTemporary = false;
    bool first = true;
    forEachStringElement(value, [&](const Operand *element) {
        const bool atStart = first;
        first = false;
        const int kind = element->symbol()->kind;
        if (kind == SP_STRINGVar || kind == SP_TempStrVar || kind == SP_ARRAYStrVar) {
            if (!namesTarget(element, target))
                return true;
            throughTemporary = !atStart;
            startsWithTarget = atStart;
            return atStart;
        }
        if (kind != SP_StdStrFunc && kind != SP_StdFunc)
            return true;
        for (const Operand *v : listItems(element)) {
            if (!v || !v->symbol())
                continue;
            const bool usesTarget = v->symbol()->kind == SP_ARRAYStrVar
                                        ? sameElement(v, target)
                                        : std::strcmp(v->symbol()->name(), target->symbol()->name()) == 0
                                              && !isPlainStringFunction(element->symbol()->name());
            if (usesTarget) {
                throughTemporary = true;
                return false;
            }
        }
        return true;
    });
    if (throughTemporary)
        return StringThroughTemporary;
    return startsWithTarget ? StringAppend : StringInitialise;
}

bool sameElement(const Operand *a, const Operand *b)
{
    if (!a->symbol() || !b->symbol() || std::strcmp(a->symbol()->name(), b->symbol()->name()) != 0)
        return false;
    const int count = std::min(listCount(a), listCount(b));
    for (int i = 0; i < count; ++i) {
        const Operand *u = listItem(a, i);
        const Operand *v = listItem(b, i);
        if (!u || !v || !u->symbol() || !v->symbol() || std::strcmp(u->symbol()->name(), v->symbol()->name()) != 0)
            return false;
    }
    return true;
}
