/*
 * Builds the intermediate nodes for control statements: labels and jumps, loops, conditions,
 * SWITCH, CALL, waits, tasks and error handlers. A block statement pushes its unfinished node on a
 * stack, fills the payload as its parts arrive, and collects its body in a node list of its own
 * between saveNodeList and restoreNodeList. The finishing action reads that list's head, restores
 * the enclosing list and appends the node there, so these steps have to keep their order. The
 * statement's line is kept in the shared parser stacks, because the current line can move on
 * before the statement is complete.
 */
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/ConstantTable.h"
#include "frontend/ExpressionActions.h"
#include "frontend/ExpressionBuilders.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/GrammarActions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/ParserStacks.h"
#include "frontend/Scopes.h"
#include "frontend/StructureChecks.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/SystemImage.h"

#include <climits>
#include <cstring>

namespace {

IrNode *appendLabelNode(int type, SymbolEntry *label)
{
    const ParserStacksState &stacks = frontendState().stacks;
    IrNode *node = newNode(type);
    auto *payload = static_cast<LabelPayload *>(node->payload);
    payload->label = label;
    payload->blockDepth = stacks.blockDepth;
    // Outside any block the number is forced to 0, so positions at the outermost level compare
    // equal whatever blockNumber was left at.
    payload->blockNumber = stacks.blockDepth == 0 ? 0 : stacks.blockNumber;
    appendNode(node);
    return node;
}

} // namespace

void openLoopBlock(int structureKind)
{
    pushStructure(structureKind);
    enterLoopBlock();
}

void closeLoopBlock()
{
    leaveLoopBlock();
}

void placeLabelStatement(SymbolEntry *label)
{
    if (!label)
        return;
    const ParserStacksState &stacks = frontendState().stacks;
    // The label's block position, scope depth and owning table are all set before defineLabel is
    // given the label.
    label->layoutWord1 = 0;
    label->extra = RecordLink<void>::fromNumber(stacks.blockDepth);
    label->layoutWord2 = uint32_t(stacks.blockDepth == 0 ? 0 : stacks.blockNumber);
    label->depth = int8_t(scopeDepth());
    label->owner = innermostTable();
    defineLabel(label);
    appendLabelNode(SP_LABEL, label);
}

void gotoStatement(SymbolEntry *label)
{
    if (!label)
        return;
    // A jump that cannot be confirmed yet, or not from this table, is put on the pending list; the
    // GOTO node is appended in either case.
    if (!checkGotoScope(label, innermostTable()))
        addPendingGoto(label, innermostTable());
    appendLabelNode(SP_GOTO, label);
}

namespace {

int &statementLineSlot()
{
    return frontendState().stacks.statementLine;
}

void recordLine()
{
    // Messages and nodes of the statement read this slot later, so it has to be set before the
    // first part of the statement is finished.
    statementLineSlot() = compilerState().currentLine - 1;
}

// A parameter's value, its result node on the statement's line.
IrNode *finishParameter(Operand *value)
{
    IrNode *result = finishValue(value, statementLineSlot());
    if (result)
        result->line = statementLineSlot();
    return result;
}

bool insideSubroutine()
{
    const SymbolEntry *owner = innermostOwner();
    return owner && owner->kind == SP_Subroutine;
}

// Saturates instead of converting blindly, since casting a double outside the int32_t range is
// undefined. The negated comparison also sends NaN to INT32_MIN.
int32_t truncatedCaseValue(double value)
{
    if (!(value > -2147483648.0))
        return INT32_MIN;
    if (value > 2147483647.0)
        return INT32_MAX;
    return int32_t(value);
}

void appendStatement(IrNode *node, int line)
{
    node->line = line;
    appendNode(node);
}

} // namespace

// Starts the sequence setForVariable, setForStart, setForEnd, setForStep, then finishFor after the
// body. The value opened at the end is the one that setForVariable finishes.
void beginFor()
{
    openLoopBlock(StructureFor);
    recordLine();
    IrNode *node = newNode(SP_FOR);
    node->line = statementLineSlot();
    pushFor(node, statementLineSlot());
    beginValue();
}

namespace {

// FOR and LOOP share their stack, which a faulty program can leave with the other kind on top:
// each fills only a payload of its own kind, which are of different sizes.
ForPayload *openFor()
{
    BlockSlot *slot = topFor();
    return slot && slot->node && slot->node->type == SP_FOR ? static_cast<ForPayload *>(slot->node->payload) : nullptr;
}

} // namespace

void setForVariable(Operand *variable)
{
    if (variable && variable->symbol() && typeCodeOf(variable->symbol()) == TypeReal)
        reportSourceMessage(MessageId::RealInvalidHere, QByteArray(), statementLineSlot(), SeverityError);
    IrNode *result = finishValue(variable, statementLineSlot());
    if (ForPayload *payload = openFor())
        payload->variable = result;
    // Opens the value for the start expression, which setForStart finishes.
    beginValue();
}

void setForStart(Operand *value)
{
    IrNode *result = finishParameter(value);
    if (ForPayload *payload = openFor())
        payload->start = result;
}

void setForEnd(Operand *value)
{
    IrNode *result = finishParameter(value);
    if (ForPayload *payload = openFor())
        payload->end = result;
}

void setForStep(Operand *value, int direction)
{
    if (!value) {
        // Without a STEP no value has been opened, yet finishParameter closes one, so an empty one
        // is opened for the implied constant: -1 for DOWNTO, 1 otherwise.
        beginValue();
        value = constantOperand(internConstant(direction == SP_DOWNTO ? "-1" : "1", SP_Num, 0));
    }
    IrNode *result = finishParameter(value);
    if (ForPayload *payload = openFor())
        payload->step = result;
    // From here on appended nodes belong to the loop body, until finishFor restores the enclosing
    // list.
    saveNodeList();
}

void finishFor(int direction, int nextLine)
{
    const BlockSlot slot = popFor();
    // The head has to be read before restoreNodeList makes the enclosing list current again;
    // otherwise the body would be lost to the node.
    IrNode *body = listHead();
    restoreNodeList();
    closeLoopBlock();
    // The list and the loop block are closed before this exit, so that an empty slot does not
    // leave them open for the statements that follow.
    if (!slot.node)
        return;
    if (slot.node->type == SP_FOR) {
        auto *payload = static_cast<ForPayload *>(slot.node->payload);
        payload->direction = direction == SP_TO ? 1 : 0;
        payload->body = body;
        payload->nextLine = nextLine;
    }
    appendStatement(slot.node, slot.line);
}

void beginLoop()
{
    openLoopBlock(StructureLoop);
    recordLine();
    pushFor(newNode(SP_LOOP), statementLineSlot());
    beginValue();
}

void setLoopCount(Operand *count)
{
    IrNode *result = finishParameter(count);
    // In a LOOP payload, first holds the count, second the body and third the end line as a
    // number. The type is tested because a FOR node could be on top of the shared stack.
    if (BlockSlot *slot = topFor(); slot && slot->node && slot->node->type == SP_LOOP)
        static_cast<PointerTriple *>(slot->node->payload)->first = result;
    saveNodeList();
}

void finishLoop(int endLine)
{
    const BlockSlot slot = popFor();
    IrNode *body = listHead();
    restoreNodeList();
    closeLoopBlock();
    if (!slot.node)
        return;
    if (slot.node->type == SP_LOOP) {
        auto *payload = static_cast<PointerTriple *>(slot.node->payload);
        payload->second = body;
        payload->third = RecordLink<void>::fromNumber(endLine);
    }
    appendStatement(slot.node, slot.line);
}

// Serves WHILE and the IF forms alike. The line travels in the stack slot and not in the shared
// statement line, which statements inside the block overwrite.
void beginConditionBlock(int type, int structureKind)
{
    pushStructure(structureKind);
    pushIf(newNode(type), compilerState().currentLine - 1);
    beginCondition();
}

void setBlockCondition(IrNode *condition)
{
    if (BlockSlot *slot = topIf(); slot && slot->node)
        static_cast<PointerTriple *>(slot->node->payload)->first = condition;
    // Closes the condition part: what is appended from now on is the body that switchToElse or
    // finishConditionBlock picks up.
    saveNodeList();
}

// Stores the statements so far as the first branch and opens a fresh list for the second, which
// finishConditionBlock then stores in third.
void switchToElse()
{
    IrNode *body = listHead();
    restoreNodeList();
    if (BlockSlot *slot = topIf(); slot && slot->node)
        static_cast<PointerTriple *>(slot->node->payload)->second = body;
    saveNodeList();
}

void finishConditionBlock(bool elsePart, int endLine)
{
    const BlockSlot slot = popIf();
    IrNode *body = listHead();
    restoreNodeList();
    if (!slot.node)
        return;
    auto *payload = static_cast<PointerTriple *>(slot.node->payload);
    // The third field has two uses: the end line for a WHILE, the else branch for the other types.
    // With an else part the first branch is already in second and must not be overwritten.
    if (slot.node->type == SP_WHILE) {
        payload->second = body;
        payload->third = RecordLink<void>::fromNumber(endLine);
    } else if (elsePart) {
        payload->third = body;
    } else {
        payload->second = body;
    }
    appendStatement(slot.node, slot.line);
}

void beginSwitch(int type)
{
    pushStructure(StructureSwitch);
    recordLine();
    pushSwitch(newNode(type), statementLineSlot(), type == SP_SWITCH_INDEX);
    // Counted up here and down in finishSwitch, so the two have to be called in pairs.
    ++frontendState().stacks.switchDepth;
    beginValue();
}

namespace {

// The size of a selector that is one BYTE, WORD or LONG variable or array element; 0 for
// anything else, whose value may take any 32-bit number.
uint8_t selectorSize(const Operand *selector)
{
    // The size limits the CASE constants in checkCaseRange: with a BYTE selector, 300 draws a
    // warning. An array counts only with an index, as the element is then the selector.
    if (!selector || !selector->symbol())
        return 0;
    const SymbolEntry *symbol = selector->symbol();
    int type = -1;
    if (symbol->kind == SP_Variable)
        type = typeCodeOf(symbol);
    else if (symbol->kind == SP_ARRAYVar && selector->right())
        type = elementType(symbol);
    return type == TypeByte ? 1 : type == TypeWord ? 2
                              : type == TypeLong   ? 4
                                                   : 0;
}

// The case table holds 32 bits of a value, which matches a wrong selector value when the
// constant does not fit them; a constant beyond the selector's own type is never matched.
void checkCaseRange(double number)
{
    const BlockSlot *slot = topSwitch();
    const int line = compilerState().currentLine - 1;
    // Formatting the number costs more than the whole check: only a message needs it.
    const auto text = [number] { return QByteArray::number(number, 'g', 17); };
    // Both signed and unsigned 32-bit values are let through, so 4000000000 passes here and is
    // refused, with a warning, only for a sized selector; 5000000000 is an error for all.
    if (number < double(INT32_MIN) || number > double(UINT32_MAX)) {
        reportTextMessage("CASE constant does not fit 32 bits: ", text(), line, SeverityError);
        return;
    }
    const uint8_t size = slot ? slot->selectorSize : 0;
    const double lowest = size == 4 ? double(INT32_MIN) : 0;
    const double highest = size == 1 ? 255 : size == 2 ? 65535
                                                       : double(INT32_MAX);
    if (size != 0 && (number < lowest || number > highest))
        reportTextMessage("CASE constant outside the range of the SWITCH-variable: ", text(), line, SeverityWarning);
}

} // namespace

void setSwitchSelector(Operand *selector, bool numeric)
{
    if (!numeric && isIndexSwitch())
        reportSourceMessage(MessageId::SwitchIndexNeedsNumber, QByteArray(), 0, SeverityError);
    // caseValue reads this kind back to sort out string constants under a numeric selector and the
    // reverse, so the selector has to be set before the first CASE.
    setSelectorKind(numeric);
    if (BlockSlot *slot = topSwitch(); slot && numeric)
        slot->selectorSize = selectorSize(selector);
    IrNode *result = numeric ? finishParameter(selector) : finishValue(selector, statementLineSlot());
    if (BlockSlot *slot = topSwitch(); slot && slot->node)
        static_cast<FivePointers *>(slot->node->payload)->field[0] = result;
}

// Null when the constant does not suit the selector; the caller then skips the line.
Operand *caseValue(SymbolEntry *constant, bool negated, bool *skipLine)
{
    *skipLine = false;
    // The flag is set for an overlong string alone; a null constant or one of the wrong kind also
    // gives null but leaves it false.
    if (!constant)
        return nullptr;
    const bool isString = constant->kind == SP_STRING_Text || constant->kind == SP_STRING_Code;
    if (isString) {
        // A CASE that does not suit the selector is left out, its statements with it.
        if (selectorKind())
            return nullptr;
        if (constant->type && constant->type->size > 251) {
            reportSourceMessage(MessageId::CaseStringTooLong, QByteArray("250"), 0, SeverityError);
            *skipLine = true;
            return nullptr;
        }
        // The marker 252 takes precedence and is kept; checkCallArguments tests for it when a
        // parameter is declared var. The entry is shared by equal strings, so the mark applies to
        // all their uses.
        if (constant->marker != 252)
            constant->marker = 251;
        return newSymbolOperand(constant->kind, constant);
    }
    if (!selectorKind())
        return nullptr;
    Operand *value = constantOperand(constant);
    if (negated)
        value = unaryMinus(value);
    // A negative constant in an index switch gets this one message and skips the range check, so
    // it is not reported twice.
    if (isIndexSwitch() && value->symbol() && value->symbol()->value.number < 0)
        reportSourceMessage(MessageId::SwitchIndexNegativeCase, QByteArray(), compilerState().currentLine - 1, SeverityError);
    else if (value->symbol())
        checkCaseRange(value->symbol()->value.number);
    return value;
}

// A label is a triple: the value, the statements to run and, in third, the next label, which
// appendCaseLabel fills in.
void *caseLabel(Operand *value, IrNode *body)
{
    auto *record = routineMake<PointerTriple>();
    record->first = value;
    record->second = body;
    return record;
}

// Returns the head of the list, which the caller has to keep. A null on either side yields the
// other one, so an empty list or a left-out label needs no special case.
void *appendCaseLabel(void *list, void *label)
{
    if (!list)
        return label;
    if (!label)
        return list;
    auto *last = static_cast<PointerTriple *>(list);
    while (last->third)
        last = static_cast<PointerTriple *>(last->third);
    last->third = label;
    return list;
}

void setCaseLabels(void *labels)
{
    if (BlockSlot *slot = topSwitch(); slot && slot->node)
        static_cast<FivePointers *>(slot->node->payload)->field[1] = labels;
    // The nodes that follow form the default branch, which finishSwitch takes from this list.
    saveNodeList();
}

void finishSwitch()
{
    IrNode *defaultBody = listHead();
    restoreNodeList();
    const BlockSlot slot = popSwitch();
    ParserStacksState &stacks = frontendState().stacks;
    if (stacks.switchDepth > 0)
        --stacks.switchDepth;
    if (!slot.node)
        return;
    auto *payload = static_cast<FivePointers *>(slot.node->payload);
    // The five fields are the selector, the label list, the default branch and, for an index
    // switch, the lowest and highest case value.
    payload->field[2] = defaultBody;
    if (slot.node->type == SP_SWITCH_INDEX) {
        bool any = false;
        int32_t lowest = 0;
        int32_t highest = 0;
        for (auto *record = static_cast<PointerTriple *>(payload->field[1]); record; record = static_cast<PointerTriple *>(record->third)) {
            const auto *value = static_cast<Operand *>(record->first);
            if (!value || !value->symbol() || !isConstantKind(value->symbol()->kind))
                continue;
            const int32_t number = truncatedCaseValue(value->symbol()->value.number);
            // The first number replaces the initial 0 instead of being compared with it: cases 3,
            // 7 and 5 give 3 to 7, where a plain minimum would give 0 to 7. Without usable cases
            // both bounds stay 0.
            lowest = any ? qMin(lowest, number) : number;
            highest = any ? qMax(highest, number) : number;
            any = true;
        }
        payload->field[3] = RecordLink<void>::fromNumber(lowest);
        payload->field[4] = RecordLink<void>::fromNumber(highest);
    }
    appendStatement(slot.node, slot.line);
}

void beginCall()
{
    recordLine();
    ExpressionState &state = frontendState().expressions;
    // Code that computes arguments gathers in a list of its own behind this opening node, and
    // finishCall hangs the chain on the CALL node.
    state.expressionResult = saveNodeListBefore(SP_START_EXPR);
    state.expressionResult->payload = RecordLink<void>::fromNumber(TypeLong);
    state.callArgumentChain = state.expressionResult;
}

// Needs a preceding beginCall, which opened the list restored here, and a non-null subroutine.
void finishCall(SymbolEntry *subroutine, Operand *arguments)
{
    ExpressionState &state = frontendState().expressions;
    // Arguments that needed no code leave nothing but the opening node behind.
    if (listTail() && listTail()->type == SP_START_ARRAY_LVALUE)
        cutLastNode();
    // If the opening node is still the last one, no argument produced code; it is removed and the
    // CALL gets a null chain.
    if (listTail() && listTail()->type == SP_START_EXPR) {
        cutLastNode();
        state.callArgumentChain = nullptr;
    }
    restoreNodeList();
    IrNode *node = newNode(SP_CALL);
    node->line = statementLineSlot();
    Operand *callee = newSymbolOperand(SP_Subroutine, subroutine);
    subroutine->marker = 1;
    bool reported = false;
    for (Operand *element = arguments; element; element = static_cast<Operand *>(element->right())) {
        auto *argument = static_cast<Operand *>(element->left());
        if (!argument || !argument->symbol())
            continue;
        // A temporary holds the result of a computed expression. It is refused when argument code
        // exists, and one message covers the whole call.
        if (argument->kind == SP_TempVar || argument->kind == SP_TempStrVar) {
            if (state.callArgumentChain && !reported) {
                reportSourceMessage(MessageId::ExpressionAsCallParameter, QByteArray(), statementLineSlot(), SeverityError);
                reported = true;
            }
        } else if (argument->symbol()->kind == SP_Num && argument->symbol()->type
                   && (argument->symbol()->type->code == TypeByte || argument->symbol()->type->code == TypeWord)) {
            // This retypes the shared entry, so later uses of the same number see LONG as well.
            // The parameter check below is not disturbed, because argumentType goes by a
            // constant's value.
            argument->symbol()->type = basicTypes().longType;
        }
    }
    if (reported)
        state.callArgumentChain = nullptr;
    auto *payload = static_cast<PointerPair *>(node->payload);
    payload->first = state.callArgumentChain;
    payload->second = callee;
    appendNode(node);
    // Refused arguments are not checked against the parameters as well. The messages name
    // the statement's own first line, also when its arguments go on over continuations.
    if (!reported) {
        const ScopedMessageLine line(statementLineSlot());
        resolveCall(subroutineDefinitions(), arguments, subroutine->name());
    }
    // The arguments are attached after resolveCall has walked them as a separate list. Temporaries
    // are released last, when no later step here looks at the arguments.
    attachList(callee, arguments);
    releaseStatementTemporaries();
    resetCallDepth();
    state.callArgumentChain = nullptr;
}

bool returnStatement()
{
    if (!insideSubroutine()) {
        reportSourceMessage(MessageId::ReturnOutsideSubroutine, QByteArray(), compilerState().currentLine - 1, SeverityError);
        return false;
    }
    IrNode *node = newNode(SP_RETURN);
    // The payload records how many blocks are open at the RETURN.
    node->payload = RecordLink<void>::fromNumber(frontendState().stacks.blockDepth);
    appendNode(node);
    return true;
}

void simpleStatement(int type)
{
    appendNode(newNode(type));
}

void beginWait()
{
    recordLine();
    beginValue();
}

void finishWait(int type, Operand *value)
{
    IrNode *result = nullptr;
    if (value) {
        result = finishParameter(value);
    } else {
        // beginWait has already opened a value, so without an operand the start node, the saved
        // list and the expression state are undone here, as finishParameter is not reached.
        dropStartExpr();
        restoreNodeList();
        abandonExpression();
        // SP_WAIT_FOR_NEXT is complete without a value. The other types report it missing, but the
        // node is still appended, with a null payload.
        if (type != SP_WAIT_FOR_NEXT)
            reportSourceMessage(MessageId::ParameterMissingInInstruction, QByteArray(type == SP_WAIT ? "WAIT_DURATION" : "WAIT_CLOCK"), 0, SeverityError);
    }
    IrNode *node = newNode(type);
    node->payload = result;
    appendStatement(node, statementLineSlot());
}

void beginParameterStatement()
{
    recordLine();
}

void beginParameter()
{
    const int line = statementLineSlot();
    beginValue();
    // beginValue may move the shared line, so it is put back and later parameters stay on the line
    // where the statement began.
    statementLineSlot() = line;
}

IrNode *finishParameterValue(Operand *value)
{
    return finishParameter(value);
}

void shutDownStatement(IrNode *port, IrNode *mask, IrNode *state)
{
    IrNode *node = newNode(SP_SHUT_DOWN);
    auto *payload = static_cast<PointerTriple *>(node->payload);
    payload->first = port;
    payload->second = mask;
    payload->third = state;
    // Without a port there may be no line recorded for this statement, so the current one is used.
    appendStatement(node, port ? statementLineSlot() : compilerState().currentLine - 1);
}

void taskStatement(int type, SymbolEntry *task, IrNode *priority)
{
    // The name ___ stands in for a missing task or a refused MAIN, so that a node is still built
    // after the error.
    const char *name = task ? task->name() : "___";
    if (std::strcmp(name, "MAIN") == 0) {
        if (type == SP_RUN_TASK) {
            reportSourceMessage(MessageId::MainTaskCannotBeStarted, QByteArray(), statementLineSlot(), SeverityError);
            name = "___";
        } else if (type == SP_STOP_TASK || type == SP_EXIT_TASK) {
            reportSourceMessage(MessageId::MainTaskCannotBeStopped, QByteArray(), statementLineSlot(), SeverityError);
            name = "___";
        }
    }
    // For other types the node gets a null name, even if a task was passed.
    const bool named = type == SP_RUN_TASK || type == SP_STOP_TASK || type == SP_EXIT_TASK || type == SP_CONT_TASK || type == SP_SET_TASK_PRIO;
    IrNode *node = newTaskNode(type, named ? name : nullptr, priority);
    const bool statementLine = type == SP_RUN_TASK || type == SP_SET_TASK_PRIO;
    appendStatement(node, statementLine ? statementLineSlot() : compilerState().currentLine - 1);
}

void interruptStatement(int type, SymbolEntry *task, IrNode *first, IrNode *second, IrNode *third)
{
    IrNode *node = newInterruptNode(type, task ? task->name() : nullptr, first, second, third);
    appendStatement(node, statementLineSlot());
}

void interruptTaskDeclared()
{
    if (!systemSupportsInterrupts())
        reportSourceMessage(MessageId::InterruptsNotSupported, QByteArray(), compilerState().currentLine - 1, SeverityError);
}

// Returns false when the statement does not belong at this place or the handler takes parameters;
// no node is appended then. A misplaced statement is refused without a message here, whereas the
// parameter count is reported.
bool errorHandlerStatement(int type, SymbolEntry *label, SymbolEntry *subroutine)
{
    recordLine();
    const bool forSubroutine = type == SP_ON_ERRSUB_GOTO || type == SP_ON_ERRSUB_CALL || type == SP_ON_ERRSUB_INACT;
    // The SUB forms are accepted only inside a subroutine and the others only outside one; the
    // reset form is exempt and works in both.
    if (type != SP_ON_ERRTASK_RESET && insideSubroutine() != forSubroutine)
        return false;
    uint8_t mode = 26;
    void *target = nullptr;
    // A label takes precedence over a subroutine. With neither, target stays null and the mode
    // alone tells the reset form from the remaining ones.
    if (label) {
        mode = 96;
        target = newLabelReference(label);
    } else if (subroutine) {
        // A handler is called without arguments.
        if (countParameters(subroutineDefinitions(), subroutine->name()) != 0) {
            reportSourceMessage(MessageId::IncorrectParameterCount, QByteArray(), 0, SeverityError);
            return false;
        }
        // Marked as finishCall marks a called subroutine, since the handler refers to it without a
        // CALL.
        subroutine->marker = 1;
        mode = 202;
        target = subroutine;
    } else if (type == SP_ON_ERRTASK_RESET) {
        mode = 126;
    }
    IrNode *node = newNode(type);
    auto *payload = static_cast<ErrorHandlerPayload *>(node->payload);
    payload->mode = mode;
    payload->target = target;
    appendStatement(node, statementLineSlot());
    return true;
}

// Records the position of the reference just as appendLabelNode does for a GOTO, and puts the
// label on the same pending list when the scope check fails, so a handler may name a label that is
// defined later.
void *newLabelReference(SymbolEntry *label)
{
    const ParserStacksState &stacks = frontendState().stacks;
    auto *reference = frontendMake<LabelPayload>();
    reference->label = label;
    reference->blockDepth = stacks.blockDepth;
    reference->blockNumber = stacks.blockDepth == 0 ? 0 : stacks.blockNumber;
    if (!checkGotoScope(label, innermostTable()))
        addPendingGoto(label, innermostTable());
    return reference;
}
