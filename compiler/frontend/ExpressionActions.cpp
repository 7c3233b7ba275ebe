#include "frontend/ExpressionActions.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/ConstantTable.h"
#include "frontend/ExpressionBuilders.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/ParserStacks.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QByteArray>
#include <cstdio>

// Some functions here are marked always_inline, for their callers in the other files of the
// library as well, and stay out of line for the library's plain code: GCC warns that they
// might not be inlinable.
#pragma GCC diagnostic ignored "-Wattributes"

namespace {

constexpr uint8_t notAssignableMarker = 252;
constexpr uint8_t romConstantMarker = 253;
constexpr int resultNoValue = 255;

enum OperandClass : uint8_t {
    ClassNothing = 0,
    ClassProductAfterSum = 1,
    ClassSum = 2,
    ClassProduct = 4,
};

ExpressionState &expressions()
{
    return frontendState().expressions;
}

int statementLine()
{
    return frontendState().stacks.statementLine;
}

void recordStatementLine()
{
    frontendState().stacks.statementLine = compilerState().currentLine - 1;
}

bool isPlain(const Operand *operand)
{
    return operand && operand->symbol() && operand->symbol()->kind != SP_ARRAYVar;
}

bool isLeaf(const Operand *operand)
{
    return operand && operand->symbol();
}

Operand *toTemporary(Operand *value, int line)
{
    return assignToTemporary(value, SP_TempVar, 2, line);
}

Operand *plainAt(Operand *operand, int line)
{
    return !operand || isPlain(operand) ? operand : toTemporary(operand, line);
}

// Logical operators take the line of the IF or WHILE they belong to.
int conditionLine()
{
    const ParserStacksState &stacks = frontendState().stacks;
    return stacks.ifStack.count > 0 ? topIf()->line : statementLine();
}

// The code generator combines a tree from its left: the right side of an operator must be
// a single operand.
Operand *operatorNode(int operatorCode, Operand *left, Operand *right)
{
    if (right && !isLeaf(right))
        right = toTemporary(right, statementLine());
    return newOperand(operatorCode, left, right);
}

Operand *logical(int operatorCode, Operand *left, Operand *right)
{
    const int line = conditionLine();
    left = plainAt(left, line);
    right = plainAt(right, line);
    if (!expressions().conditionActive)
        reportSourceMessage(MessageId::LogicalOutsideCondition, QByteArray(), 0, SeverityError);
    return newOperand(bitwiseOperatorFor(operatorCode), left, right);
}

void noteComparison()
{
    if (expressions().conditionActive)
        expressions().comparisonSeen = true;
    else
        reportSourceMessage(MessageId::RelationOutsideCondition, QByteArray(), 0, SeverityError);
}

int dimensionsOf(const SymbolEntry *array)
{
    int count = 0;
    for (const TypeDescriptor *type = array->type; type && type->code == TypeArray; type = type->elementType)
        ++count;
    return count;
}

__attribute__((always_inline)) inline bool isRealOperand(const Operand *operand)
{
    if (!operand || !operand->symbol())
        return false;
    if (operand->symbol()->kind == SP_ARRAYVar)
        return elementType(operand->symbol()) == TypeReal;
    return typeCodeOf(operand->symbol()) == TypeReal;
}

bool targetIsReal(const Operand *target)
{
    if (isRealOperand(target))
        return true;
    for (const Operand *index : listItems(target)) {
        if (isRealOperand(index))
            return true;
    }
    return false;
}

bool checkAssignable(const Operand *target)
{
    if (!target || !target->symbol())
        return false;
    const uint8_t marker = target->symbol()->marker;
    if (marker == notAssignableMarker || marker == romConstantMarker) {
        reportSourceMessage(MessageId::ConstantNotAssignable, QByteArray(), 0, SeverityError);
        return false;
    }
    return true;
}

// The nodes that the indices of an array target left behind its marker, cut out of the
// selected list together with the marker.
IrNode *takeTargetIndexChain()
{
    IrNode *marker = expressions().arrayTargetMarker;
    if (!marker)
        return nullptr;
    IrNode *chain = nextWhileBuilt(marker);
    detachFromList(marker, static_cast<IrNode *>(marker->payload));
    return chain;
}

} // namespace

__attribute__((always_inline)) void beginValue()
{
    recordStatementLine();
    beginExpression();
    expressions().expectedType = TypeLong;
    expressions().expressionType = TypeLong;
}

IrNode *finishValue(Operand *value, int line)
{
    // A string value may have read a REAL among its functions' arguments (STR$): only a
    // number can be REAL where a statement wants an integer.
    if (expressions().expressionType == TypeReal && !isStringValue(value))
        reportSourceMessage(MessageId::RealInvalidHere, QByteArray(), 0, SeverityError);
    finishExpression(value, line > 0 ? line : statementLine(), FinishValue);
    return expressionResult();
}

void beginCondition()
{
    recordStatementLine();
    ExpressionState &state = expressions();
    state.conditionActive = true;
    state.comparisonSeen = false;
    beginExpression();
    state.expectedType = TypeLong;
    state.expressionType = TypeLong;
}

IrNode *finishCondition(Operand *condition)
{
    ExpressionState &state = expressions();
    finishExpression(condition, conditionLine(), FinishValue);
    state.conditionActive = false;
    if (!state.comparisonSeen)
        reportSourceMessage(MessageId::ComparisonMissingInCondition, QByteArray(), conditionLine(), SeverityWarning);
    return expressionResult();
}

__attribute__((always_inline)) Operand *completeExpression(Operand *value)
{
    ExpressionState &state = expressions();
    const int16_t flag = popOperatorFlag();
    if (state.expressionType == TypeLong || state.expressionType == TypeReal) {
        state.expressionType = builtExpressionType(value);
        state.typedExpression = value;
        if (state.expressionType == TypeReal && flag == 1) {
            const int line = compilerState().currentLine - (frontendState().scanner.current == '\r' ? 2 : 1);
            reportSourceMessage(MessageId::IllegalRealArithmetic, QByteArray(), line, SeverityError);
        }
    }
    return value;
}

Operand *notExpression(Operand *value)
{
    return newConstantOperator("1", SP_Num, SP_XOR, value, nullptr);
}

Operand *logicalOperation(int operatorCode, Operand *left, Operand *right)
{
    return logical(operatorCode, left, right);
}

Operand *comparison(int operatorCode, Operand *left, Operand *right)
{
    left = plainAt(left, statementLine());
    right = plainAt(right, statementLine());
    noteComparison();
    return newOperand(operatorCode == SP_Assign ? SP_E : operatorCode, left, right);
}

Operand *sumOperation(int operatorCode, Operand *left, Operand *right)
{
    if (operatorCode == SP_BITOR || operatorCode == SP_BITXOR)
        setOperatorFlag(1);
    switch (popOperandClass()) {
    case ClassProductAfterSum:
        pushOperandClass(ClassProductAfterSum);
        return operatorNode(operatorCode, left, right);
    case ClassProduct:
        if (operatorCode == SP_Plus && isPlain(left) && isLeaf(left))
            return operatorNode(SP_Plus, right, left);
        return newOperand(operatorCode, left, isLeaf(right) && isPlain(right) ? right : toTemporary(right, statementLine()));
    default:
        pushOperandClass(ClassSum);
        return operatorNode(operatorCode, left, right);
    }
}

Operand *productOperation(int operatorCode, Operand *left, Operand *right)
{
    if (operatorCode != SP_Times && operatorCode != SP_Divide)
        setOperatorFlag(1);
    if (popOperandClass() == ClassSum) {
        pushOperandClass(ClassProductAfterSum);
        return toTemporary(operatorNode(operatorCode, left, right), statementLine());
    }
    pushOperandClass(ClassProduct);
    return operatorNode(operatorCode, left, right);
}

// The expression inside completes on its own and pops an operator flag: it gets one of its own
// while the flag stack has room, so that a parenthesised REAL inside a call's argument does not
// take the flag of the expression around the call. Deeper than the stack, the inner expressions
// share the flags around them, as the operand classes allow more levels than the flags.
void openParenthesis()
{
    pushOperandClass(ClassProduct);
    if (frontendState().stacks.operatorFlagCount < ParserStacksState::kOperatorFlagCapacity)
        pushOperatorFlag(0);
}

Operand *closeParenthesis(Operand *inner)
{
    const uint8_t c = popOperandClass();
    if (c == ClassNothing || (isLeaf(inner) && isPlain(inner)))
        return inner;
    return toTemporary(inner, statementLine());
}

Operand *unaryMinus(Operand *operand)
{
    if (operand && operand->symbol() && operand->symbol()->kind == SP_Num) {
        const SymbolEntry *constant = operand->symbol();
        QByteArray text;
        if (constant->type != basicTypes().realType)
            // Integer constants beyond 64 bits keep their value too.
            text = constant->value.number == 0 ? QByteArray("0") : QByteArray::number(-constant->value.number, 'f', 0);
        else if (constant->name()[0] == '-')
            // Negating a negative text drops its sign, so a value negated twice reads as before.
            text = constant->name() + 1;
        else
            text = "-" + QByteArray(constant->name());
        return symbolLeaf(SP_Num, internConstant(text.constData(), SP_Num, 0));
    }
    return newConstantOperator("0", SP_Num, SP_Minus, nullptr, operand);
}

Operand *applySigns(intptr_t minusCount, Operand *operand)
{
    // Two minus signs cancel: -(-x) is x, for constants and variables alike.
    return minusCount % 2 ? unaryMinus(operand) : operand;
}

__attribute__((always_inline)) Operand *constantOperand(SymbolEntry *constant)
{
    if (constant->kind == SP_Process) {
        // A task name used as a number stands for its index in the task table.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", taskIndexOf(constant->name()));
        return newSymbolOperand(SP_Num, internConstant(text, SP_Num, 0));
    }
    return symbolLeaf(constant->kind, constant);
}

void beginFunctionCall()
{
    enterCall();
}

Operand *finishFunctionCall(SymbolEntry *function, Operand *arguments)
{
    const ScopedMessageLine line(statementLine());
    Operand *callee = newSymbolOperand(function->kind, function);
    const int result = resolveBuiltinCall(arguments, function->name());
    attachList(callee, arguments);
    int type = TypeLong;
    if (result == resultNoValue)
        reportSourceMessage(MessageId::FunctionWithoutValueInExpression, QByteArray(function->name()), 0, SeverityError);
    else if (result == TypeReal)
        type = TypeReal;
    callee->setCallType(type);
    Operand *temporary = toTemporary(callee, statementLine());
    leaveCall();
    return temporary;
}

Operand *finishStringFunctionCall(SymbolEntry *function, Operand *arguments)
{
    const ScopedMessageLine line(statementLine());
    Operand *callee = newSymbolOperand(function->kind, function);
    resolveBuiltinCall(arguments, function->name());
    attachList(callee, arguments);
    leaveCall();
    return callee;
}

Operand *stringConcatenation(Operand *left, Operand *right)
{
    return newOperand(SP_Plus, left, right);
}

Operand *stringComparison(int operatorCode, Operand *left, Operand *right)
{
    static const char *const spellings[] = {"<", "<=", ">", ">=", "<>", "="};
    const int code = operatorCode == SP_Assign ? SP_E : operatorCode;
    const char *name = spellings[code - SP_L];
    noteComparison();
    SymbolEntry *function = findInScopes(name);
    if (!function || (function->kind != SP_StdFunc && function->kind != SP_StdStrFunc)) {
        reportSourceMessage(MessageId::CallOfUndefinedFunction, QByteArray(name), 0, SeverityError);
        return left;
    }
    Operand *arguments = makeArgument(left, SP_TempStrVar);
    appendOperand(reinterpret_cast<void **>(&arguments), makeArgument(right, SP_TempStrVar));
    Operand *callee = newSymbolOperand(function->kind, function);
    resolveCall(builtinDefinitions(), arguments, name);
    attachList(callee, arguments);
    callee->setCallType(TypeLong);
    return toTemporary(callee, statementLine());
}

Operand *stringLogicalOperation(int operatorCode, Operand *left, Operand *right)
{
    const bool comparisonResult = right && right->symbol() && right->symbol()->kind == SP_TempVar;
    Operand *result = logical(operatorCode, left, right);
    if (expressions().conditionActive && !comparisonResult)
        reportSourceMessage(MessageId::StringConditionWithoutRelation, QByteArray(), 0, SeverityError);
    return result;
}

Operand *stringCondition(Operand *condition)
{
    const bool comparisonResult = condition && (!condition->symbol() || condition->symbol()->kind == SP_TempVar);
    if (expressions().conditionActive && callDepth() == 0 && !comparisonResult) {
        reportSourceMessage(MessageId::StringConditionWithoutRelation, QByteArray(), 0, SeverityError);
        expressions().comparisonSeen = true;
    }
    return condition;
}

Operand *stringConstantOperand(SymbolEntry *constant)
{
    constant->marker = notAssignableMarker;
    return symbolLeaf(constant->kind, constant);
}

__attribute__((always_inline)) Operand *variableOperand(SymbolEntry *variable, int kind)
{
    frontendState().stacks.currentIndexType = variable->type;
    return symbolLeaf(kind, variable);
}

void openIndexList(SymbolEntry *array)
{
    ParserStacksState &stacks = frontendState().stacks;
    if (!stacks.currentIndexType || stacks.currentIndexType == array->type)
        stacks.currentIndexType = array->type;
    if (stacks.currentIndexType && stacks.currentIndexType->elementType)
        stacks.currentIndexType = stacks.currentIndexType->elementType;
    else if (array->kind == SP_ARRAYVar)
        stacks.currentIndexType = basicTypes().longType;
    pushIndexType();
    pushOperatorFlag(0);
    if (!expressions().arrayTargetMarker) {
        // The marker keeps the node before it: a target's indices leave a list of any length
        // at once.
        IrNode *before = listTail();
        IrNode *marker = appendMarkerNode(SP_START_ARRAY_LVALUE, 0);
        marker->payload = before;
        expressions().arrayTargetMarker = marker;
    }
}

Operand *closeIndexList(SymbolEntry *array, Operand *indices)
{
    Operand *operand = newSymbolOperand(array->kind == SP_ARRAYStrVar ? SP_ARRAYStrVar : SP_Variable, array);
    attachList(operand, indices);
    popIndexType();
    popOperatorFlag();
    if (listCount(operand) != dimensionsOf(array))
        reportSourceMessage(MessageId::DimensionCountMismatch, QByteArray(), 0, SeverityError);
    return operand;
}

Operand *arrayWithoutIndexes(SymbolEntry *array)
{
    // A whole array is an argument of a call; elsewhere it needs its indices.
    if (!expressions().insideArguments)
        reportSourceMessage(MessageId::ArrayNeedsIndexes, QByteArray(array->name()), 0, SeverityError);
    return newSymbolOperand(array->kind == SP_ARRAYStrVar ? SP_ARRAYStrVar : SP_Variable, array);
}

// Each index is an expression of its own and pops an operator flag: like the arguments of a
// call, it gets a flag of its own from the list.
Operand *indexElement(Operand *index)
{
    pushOperatorFlag(0);
    if (!isPlain(index))
        index = toTemporary(index, statementLine());
    return newListElement(SP_LB, index);
}

Operand *appendIndex(Operand *list, Operand *index)
{
    appendOperand(reinterpret_cast<void **>(&list), indexElement(index));
    return list;
}

void indexedSimpleVariable()
{
    reportSourceMessage(MessageId::ArrayNotDefined, QByteArray(), compilerState().linesRead - 2, SeverityError);
}

Operand *indexedStringVariable(SymbolEntry *variable)
{
    reportSourceMessage(MessageId::StringElementAccess, QByteArray(variable->name()), 0, SeverityError);
    return newSymbolOperand(SP_STRINGVar, variable);
}

void beginNumericAssignment(Operand *target)
{
    ExpressionState &state = expressions();
    checkAssignable(target);
    recordStatementLine();
    IrNode *indexChain = takeTargetIndexChain();
    beginExpression();
    appendNode(indexChain);
    state.expectedType = TypeLong;
    state.expressionType = TypeLong;
}

void finishNumericAssignment(Operand *target, Operand *value)
{
    ExpressionState &state = expressions();
    if (!target || !value) {
        abandonExpression();
        return;
    }
    if (targetIsReal(target))
        state.currentResultType = TypeReal;
    const bool arrayElement = target->symbol() && target->symbol()->kind == SP_ARRAYVar;
    const int line = statementLine();
    finishExpression(value, line, arrayElement ? FinishArrayTarget : FinishSimpleTarget);
    appendStore(target, line);
    // The statement's nodes, from the expression's opening node, end its list.
    IrNode *last = listTail();
    const bool wholeList = state.expressionResult == listHead();
    closeExpressionList();
    if (wholeList)
        appendNodes(state.expressionResult, last);
    else
        appendNode(state.expressionResult);
    releaseStatementTemporaries();
    state.arrayTargetMarker = nullptr;
}

void beginStringAssignment(Operand *target)
{
    checkAssignable(target);
    recordStatementLine();
    IrNode *indexChain = takeTargetIndexChain();
    appendNode(indexChain);
    appendMarkerNode(SP_START_STR_EXPR, statementLine());
}

void finishStringAssignment(Operand *target, Operand *value)
{
    if (target && value)
        buildStringAssignment(target, value, statementLine());
    releaseStatementTemporaries();
    expressions().arrayTargetMarker = nullptr;
}

void beginProcedureCall()
{
    newFwrStartNode();
    enterCall();
    recordStatementLine();
}

void finishProcedureCall(SymbolEntry *function, Operand *arguments)
{
    const ScopedMessageLine line(statementLine());
    newProcedureCallNode(function, arguments, SP_FuncWithoutRet, statementLine());
    leaveCall();
    releaseStatementTemporaries();
}

// Every numeric argument completes an expression of its own, which pops an operator flag: each
// gets a flag of its own, so that a REAL argument of a function whose result is an integer
// (INT(R)) is not taken for REAL beside the shift or bit operator of the expression around it.
__attribute__((always_inline)) void beginArguments()
{
    expressions().insideArguments = true;
    pushOperatorFlag(0);
}

void endArguments()
{
    expressions().insideArguments = false;
    popOperatorFlag();
}

__attribute__((always_inline)) Operand *numericArgument(Operand *value)
{
    pushOperatorFlag(0);
    return makeArgument(value, SP_TempVar);
}

Operand *stringArgument(Operand *value)
{
    if (value && value->symbol() && value->symbol()->kind == SP_ARRAYStrVar)
        return newListElement(SP_Comma, value);
    return makeArgument(value, SP_TempStrVar);
}

Operand *fifoArgument(SymbolEntry *fifo)
{
    if (callDepth() < 1) {
        reportSourceMessage(MessageId::FifoAsSubroutineParameter, QByteArray(), 0, SeverityError);
        return nullptr;
    }
    return makeArgument(newSymbolOperand(SP_FIFOVar, fifo), SP_TempVar);
}

Operand *appendArgument(Operand *list, Operand *element)
{
    if (!list) {
        reportSourceMessage(MessageId::SyntaxError, QByteArray(), compilerState().currentLine - 1, SeverityError);
        return element;
    }
    appendOperand(reinterpret_cast<void **>(&list), element);
    return list;
}
