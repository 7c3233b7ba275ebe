/*
 * Turns the Operand trees built by the grammar actions into nodes of the intermediate code.
 * beginExpression sets the current node list aside and opens one for the expression;
 * finishExpression then makes the value a plain operand, a temporary or a work-register step and
 * leaves the node that stands for it in the shared ExpressionState. assignToTemporary is the
 * common way to store a computed value under a name, for results, arguments and string assignments
 * alike. The two calls have to come in pairs, and abandonExpression takes the place of the second
 * when a syntax error cuts the expression short.
 */
#include "frontend/ExpressionBuilders.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/ConstantTable.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/IntermediateCode.h"
#include "frontend/ParserStacks.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/ModuleGeneration.h"

#include <vector>

// Some functions here are marked always_inline, for their callers in the other files of the
// library as well, and stay out of line for the library's plain code: GCC warns that they
// might not be inlinable.
#pragma GCC diagnostic ignored "-Wattributes"

namespace {

// Used in two ways: as the result of the call check that stands for no return value, and as the
// call type given to a callee whose value is dropped.
constexpr int resultNoValue = 255;

ExpressionState &expressions()
{
    return frontendState().expressions;
}

// This expression's own opening node, which nothing else holds.
bool isOwnOpening(const ExpressionState &state, const IrNode *node)
{
    // A node that callArgumentChain still points at is refused, because reusing it would change
    // the node under that other holder.
    return node && node == state.expressionResult && node->type == SP_START_EXPR && node != state.callArgumentChain;
}

// The symbol that decides how a finished value is handled: its own, or that of the first
// operand down the left links.
__attribute__((always_inline)) inline SymbolEntry *leadingSymbol(Operand *value)
{
    // For (a + b) + c the walk passes both + nodes and returns a; right sides are not looked at.
    // The symbol is tested before the left link because a call's leaf keeps a type number there,
    // not an operand.
    for (Operand *operand = value; operand; operand = static_cast<Operand *>(operand->left())) {
        if (operand->symbol())
            return operand->symbol();
        if (!operand->left())
            break;
    }
    return nullptr;
}

int resultNodeLine(int line)
{
    if (line > 0)
        return line;
    if (frontendState().stacks.switchStack.count > 0)
        return topSwitchLine();
    return 0;
}

SymbolEntry *declareTemporary(TempEntry *entry, bool numeric)
{
    ParserFlags &parser = frontendState().parser;
    const bool declaring = parser.declaring;
    // The lookup must not run as part of a declaration the parser may be in, so the flag is
    // cleared around it and put back. Promotion can yield another symbol, so callers work with the
    // returned one.
    parser.declaring = false;
    SymbolEntry *symbol = lookupName(entry->name, entry->nameLength, entry->key, true);
    parser.declaring = declaring;
    if (numeric && symbol->depth > 1 && frontendState().parser.insideRoutine)
        symbol = promoteToOuterScope(symbol);
    return symbol;
}

// String array elements are left out on purpose: finishExpression treats them in a branch of their
// own, and isStringValue adds them itself.
bool isStringKind(int kind)
{
    return kind == SP_STRING_Text || kind == SP_STRING_Code || kind == SP_StdStrFunc || kind == SP_STRINGVar || kind == SP_TempStrVar || kind == SP_FileName_Const;
}

void finishCommon(int mode)
{
    // For the two assignment modes the expression's list stays selected, so the caller that
    // completes the assignment has to close it.
    if (mode == FinishValue || mode == FinishStringElement)
        closeExpressionList();
    releaseStatementTemporaries();
    expressions().arrayTargetMarker = nullptr;
    clearOperatorFlags();
}

} // namespace

// A null value, or a tree whose left links lead to no symbol, counts as not a string; value->kind
// is read only after a symbol was found.
bool isStringValue(Operand *value)
{
    const SymbolEntry *symbol = leadingSymbol(value);
    return symbol && (isStringKind(symbol->kind) || symbol->kind == SP_ARRAYStrVar) && !isComparisonCode(value->kind);
}

void closeExpressionList()
{
    restoreNodeList();
    // Marks the list as given back, so that a later abandonExpression does not restore an outer
    // list as well.
    expressions().openListLevel = -1;
}

void abandonExpression()
{
    ExpressionState &state = expressions();
    IntermediateCodeState &code = frontendState().code;
    if (state.openListLevel >= 0) {
        // With an open level of 2 and 4 saved lists this restores twice. The check for -1 above is
        // essential, since a count that stops at 0 would never get down to -1.
        while (code.savedCount > state.openListLevel)
            restoreNodeList();
    }
    state.openListLevel = -1;
    state.conditionActive = false;
    state.insideArguments = false;
    state.arrayTargetMarker = nullptr;
    releaseStatementTemporaries();
    clearOperatorFlags();
    resetCallDepth();
}

__attribute__((always_inline)) void beginExpression()
{
    // Taken before the next line saves a list, so the level counts only the lists below this
    // expression.
    expressions().openListLevel = frontendState().code.savedCount;
    expressions().expressionResult = saveNodeListBefore(SP_START_EXPR);
    clearOperandClasses();
    // A value completed in an earlier expression must not be taken for this one's, as
    // finishExpression compares by pointer.
    expressions().typedExpression = nullptr;
    expressions().currentResultType = TypeLong;
    pushOperatorFlag(0);
}

IrNode *expressionResult()
{
    return expressions().expressionResult;
}

// The branches are tried in order: a lone operand, a value led by a string, a lone string array
// element, and last the work-register step for everything else. Assignment modes, array elements
// and numeric temporaries skip the first branch even when the value is a single leaf.
int finishExpression(Operand *value, int line, int mode)
{
    ExpressionState &state = expressions();
    // The value of a whole expression had its type taken when it was completed.
    const bool typed = value == state.typedExpression;
    state.typedExpression = nullptr;
    SymbolEntry *symbol = leadingSymbol(value);
    const int symbolKind = symbol ? symbol->kind : 0;
    const bool arrayLeaf = symbolKind == SP_ARRAYVar || symbolKind == SP_ARRAYStrVar;

    if (value && value->symbol() && value->kind != SP_TempVar && mode != FinishSimpleTarget && mode != FinishArrayTarget && !arrayLeaf) {
        // A string function's result has no operand of its own to stand for it, so it is stored in
        // a string temporary, and the head of the list, where its code starts, becomes the result.
        if (symbolKind == SP_StdStrFunc) {
            dropStartExpr();
            assignToTemporary(value, SP_TempStrVar, 2, line);
            state.expressionResult = listHead();
            releaseTemps(frontendState().temporaries.strings, nullptr, 0);
            closeExpressionList();
            // An array named among the function's arguments left its marker: a target later on
            // the line, after a CASE, makes its own.
            state.arrayTargetMarker = nullptr;
            return 1;
        }
        // For a lone constant such as 5 the opening node is cut from the list, becomes the
        // immediate node and carries the operand as payload. Nothing is left to run, hence the
        // return value 0.
        IrNode *cut = cutLastNode();
        if (mode == FinishValue) {
            // The opening node of this expression stands for the value.
            IrNode *immediate = isOwnOpening(state, cut) ? reuseNode(cut, SP_Immediate_VALUE) : newNode(SP_Immediate_VALUE);
            immediate->payload = value;
            if (line > 0)
                immediate->line = line;
            state.expressionResult = immediate;
        }
        if (mode == FinishValue || mode == FinishStringElement)
            closeExpressionList();
        clearOperatorFlags();
        return 0;
    }

    if (isStringKind(symbolKind)) {
        dropStartExpr();
        // The head is taken before the assignment is appended, so code that computes the value
        // comes first. If the list was empty, the assignment itself, then the tail, is the result.
        state.expressionResult = listHead();
        // A comparison like A$ = B$ is led by a string but yields a number, so it goes to a
        // numeric temporary.
        assignToTemporary(value, isComparisonCode(value->kind) ? SP_TempVar : SP_TempStrVar, 2, line);
        if (!state.expressionResult)
            state.expressionResult = listTail();
        finishCommon(mode);
        return 1;
    }

    if (symbolKind == SP_ARRAYStrVar && value && value->symbol()) {
        // An element read by INPUT has to remain an operand that can be written to, so it is not
        // copied to a temporary as in the other modes.
        if (mode == FinishStringElement) {
            state.expressionResult = listHead();
            appendOperandNode(SP_Immediate_VALUE, value, line);
            if (state.expressionResult)
                state.expressionResult->payload = RecordLink<void>::fromNumber(2);
        } else {
            dropStartExpr();
            state.expressionResult = listTail();
            assignToTemporary(value, SP_TempStrVar, 2, line);
            if (!state.expressionResult)
                state.expressionResult = listTail();
        }
        finishCommon(mode);
        return 1;
    }

    // beginExpression set LONG; only REAL changes it, so smaller types still finish as LONG.
    if ((typed ? state.expressionType : builtExpressionType(value)) == TypeReal)
        state.currentResultType = TypeReal;
    IrNode *opening = state.expressionResult;
    // Masked as the node's line field is, so that the comparison below also holds for lines beyond
    // its range.
    const uint32_t stepLine = uint32_t(line > 0 ? line : compilerState().currentLine - 1) & IrNode::maxLine;
    if (isOwnOpening(state, opening) && opening == listHead() && opening == listTail() && opening->line == stepLine) {
        // Nothing comes between the opening node and the step: the step takes its place.
        reuseNode(opening, SP_Assign_WORKREG)->line = stepLine;
        // The payload now holds the value, so the type moves into the node's type field; the other
        // branch leaves it in the opening node's payload.
        opening->type.setOpening(state.currentResultType);
        opening->payload = value;
    } else {
        appendOperandNode(SP_Assign_WORKREG, value, line);
        if (opening)
            opening->payload = RecordLink<void>::fromNumber(state.currentResultType);
    }
    finishCommon(mode);
    return 1;
}

Operand *assignToTemporary(Operand *value, int kind, int allocationMode, int line)
{
    FrontendState &front = frontendState();
    SymbolEntry *temporary;
    Operand *result;
    int nodeType;
    if (kind == SP_TempStrVar) {
        TempEntry *entry = acquireTemp(front.temporaries.strings, TempStringName, uint8_t(allocationMode));
        temporary = declareTemporary(entry, false);
        // If A$ and B$ are declared with 10 and 20 characters and the length field takes 2 bytes,
        // A$ + B$ counts 12 + 22 = 34, and 36 is recorded below. The sum is capped at the
        // generation's longest string.
        const int32_t length = stringResultLength(value);
        // A type of its own for every statement would stay with the compile, one for each
        // string function's result: the type made for the variable before takes the length.
        if (entry->typed == temporary && temporary->type == entry->ownType) {
            retypeString(entry->ownType, length);
        } else {
            // Another symbol under this name, or one whose type was replaced since, must not have
            // its type altered. The entry remembers the new pair for the next use.
            temporary->type = newStringType(length, nullptr);
            entry->typed = temporary;
            entry->ownType = temporary->type;
        }
        temporary->size = length;
        recordStringTemporary(front.temporaries, length + ModuleGenerations::stringLengthWidth(compilerState().options.generation));
        nodeType = SP_StrAssign_Init;
        // A later statement that takes the temporary's name may count it another length (the
        // temporary string length can change in between): this statement's operand keeps its own.
        result = newSymbolOperand(kind, temporary);
        result->setStringLength(length);
    } else {
        TempEntry *entry = acquireTemp(front.temporaries.numeric, TempNumericName, uint8_t(allocationMode));
        temporary = declareTemporary(entry, true);
        const bool real = kind == SP_TempVar && builtExpressionType(value) == TypeReal;
        temporary->type = real ? basicTypes().realType : basicTypes().longType;
        temporary->size = temporary->type->size;
        nodeType = SP_Assign;
        result = symbolLeaf(kind, temporary);
    }
    temporary->kind = kind;
    IrNode *node = newNode(nodeType);
    node->payload = newOperand(nodeType, result, value);
    if (const int nodeLine = resultNodeLine(line))
        node->line = nodeLine;
    appendNode(node);
    return result;
}

void buildStringAssignment(Operand *target, Operand *value, int line)
{
    // A$ = A$ + B$ appends and A$ = B$ + C$ initialises. A$ = B$ + A$ goes through a temporary,
    // because writing B$ first would destroy the A$ still to be read.
    switch (stringAssignmentKind(target, value)) {
    case StringAppend:
        appendNewNode(SP_StrAssign_Append, target, value, line);
        break;
    case StringInitialise:
        appendNewNode(SP_StrAssign_Init, target, value, line);
        break;
    case StringThroughTemporary:
        appendNewNode(SP_StrAssign_Init, target, assignToTemporary(value, SP_TempStrVar, 2, line), line);
        break;
    default:
        break;
    }
}

Operand *makeArgument(Operand *argument, int temporaryKind)
{
    if (!argument)
        return nullptr;
    if (SymbolEntry *symbol = argument->symbol()) {
        const int kind = symbol->kind;
        // A whole array is handed over as it is; an element inside a condition is computed first.
        const bool array = (kind == SP_ARRAYVar || kind == SP_ARRAYStrVar) && argument->right();
        const bool call = kind == SP_StdFunc || kind == SP_StdStrFunc;
        // Variables, constants and existing temporaries are passed directly. Calls, and array
        // elements with indices inside a condition, fall through to a temporary, as do operator
        // trees such as A + 1, which have no symbol.
        if (kind == SP_FIFOVar || kind == SP_TempVar || kind == SP_TempStrVar || (!call && !(array && expressions().conditionActive)))
            return newListElement(SP_Comma, argument);
    }
    Operand *temporary = assignToTemporary(argument, temporaryKind, 1, 0);
    return newListElement(SP_Comma, temporary);
}

Operand *newConstantOperator(const char *text, int constantKind, int operatorCode, Operand *left, Operand *right)
{
    SymbolEntry *constant = internConstant(text, constantKind, 0);
    Operand *constantOperand = newSymbolOperand(constantKind, constant);
    // The null side takes the constant, so -X becomes 0 - X and NOT X becomes X XOR 1.
    return newOperand(operatorCode, left ? left : constantOperand, right ? right : constantOperand);
}

int resolveBuiltinCall(Operand *arguments, const char *name)
{
    // The declared types stay with the arrays for every other use; the check alone sees
    // each whole array under its argument type.
    struct Shown
    {
        Operand *operand;
        int kind;
        TypeDescriptor *type;
    };
    std::vector<Shown> shown;
    for (Operand *element = arguments; element; element = static_cast<Operand *>(element->right())) {
        auto *value = static_cast<Operand *>(element->left());
        SymbolEntry *array = value ? value->symbol() : nullptr;
        if (!array || value->right() || (array->kind != SP_ARRAYVar && array->kind != SP_ARRAYStrVar) || !array->type)
            continue;
        // The same array named twice is shown once.
        TypeDescriptor *declared = nullptr;
        // On a second mention the array already carries the view, whose code is no longer
        // TypeArray. No type is saved then, so the view is never mistaken for the declared type.
        if (array->type->code == TypeArray) {
            declared = array->type;
            auto *view = frontendMake<TypeDescriptor>();
            *view = *declared;
            view->code = array->kind == SP_ARRAYStrVar ? ParamStringArray : ParamNumericArray;
            array->type = view;
        }
        shown.push_back({value, value->kind, declared});
        value->kind = SP_Variable;
    }
    const int result = resolveCall(builtinDefinitions(), arguments, name);
    // Undone backwards, so that an operand listed twice ends with the kind saved first, not with
    // SP_Variable. This has to happen before returning, as symbols and operands are shared with
    // the rest of the compile.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (it->type)
            it->operand->symbol()->type = it->type;
        it->operand->kind = it->kind;
    }
    return result;
}

IrNode *newProcedureCallNode(SymbolEntry *function, Operand *arguments, int type, int line)
{
    Operand *callee = newSymbolOperand(function->kind, function);
    const int result = resolveBuiltinCall(arguments, function->name());
    attachList(callee, arguments);
    // A result of -1 passes without a message here. For a function that returns a value the error
    // is reported, yet the node is still appended with the call type for no value, so that parsing
    // can go on.
    if (result != -1 && result != resultNoValue) {
        reportSourceMessage(MessageId::FunctionHasReturnValue, QByteArray(function->name()), line, SeverityError);
        callee->setCallType(resultNoValue);
    }
    return appendOperandNode(type, callee, line);
}

IrNode *newFwrStartNode()
{
    return appendMarkerNode(SP_FWR_START, 0);
}

void endOfStatement()
{
    // finishExpression keeps the marker when the value is a plain operand, so it is dropped here
    // at the latest.
    expressions().arrayTargetMarker = nullptr;
}

// Both pools are released together because one expression can use both, as when a comparison of
// strings is stored in a numeric temporary.
__attribute__((always_inline)) void releaseStatementTemporaries()
{
    releaseTemps(frontendState().temporaries.numeric, nullptr, 0);
    releaseTemps(frontendState().temporaries.strings, nullptr, 0);
}
