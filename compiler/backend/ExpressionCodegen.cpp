/*
 * Turns chains of intermediate-code steps into blocks of native code in the current area. A
 * generator opens a block, walks the chain with nextNode, passes numeric assignments to
 * evaluateAssignment and string assignments to emitStringAssembly, and ends the block with
 * leaveBlock. A chain that stores into a variable also gets an instruction head before its block,
 * handed to closeStatementInstruction once the block has ended; otherwise the value is published
 * with a type byte and pushed for the instruction around it. Condition mode and the last kept
 * element type, both in the state behind expressionCodegen(), decide what is published.
 */
#include "backend/ExpressionCodegen.h"

#include "backend/ExpressionAssignment.h"
#include "backend/ExpressionOperands.h"
#include "backend/LocalOffsetShift.h"
#include "backend/MemoryArea.h"
#include "backend/RamAllocator.h"
#include "backend/StatementCodegen.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/IntermediateCode.h"

namespace {

namespace Indexed = ExpressionIndexed;

constexpr uint8_t readDirection = ExpressionKinds::read;
constexpr int resultNoValue = 255;
// The type byte published for a string result, both for an assembled temporary and for an element
// of a string array.
constexpr uint32_t stringCarrier = 0x48;
// emitCallArgumentCode opens its code with this byte, where the other blocks take
// nativeBlockStart.
constexpr uint8_t callArgumentBlockStart = 0xA9;
// How a message names an assignment statement, which has no keyword.
constexpr char assignmentName[] = "assignment";

// Adds one leaf of a concatenation to the string under way. An array element or a variable is
// addressed first and then added by appendString; a call gets no such instruction after its
// function code.
void emitStringElement(const Operand *element)
{
    if (isArrayElement(element)) {
        emitArrayIndex(element, false);
        emitRecord(lookupLoadStoreInstruction(TypeLong, 1), nullptr, TypeLong);
        emitIndexed(Indexed::appendString, 0);
    } else if (isCall(element)) {
        emitFunctionCall(element, TypeString);
    } else if (element->symbol()) {
        emitTypedAccess(element, TypeString, readDirection);
        emitIndexed(Indexed::appendString, 0);
    }
}

// Calls `visit` with the leaves of a concatenation from left to right.
template <typename Visit>
void forEachElement(const Operand *value, Visit visit)
{
    PendingOperands pending;
    pending.push(value);
    while (!pending.empty()) {
        const Operand *operand = pending.pop();
        if (!operand)
            continue;
        if (operand->symbol()) {
            visit(operand);
            continue;
        }
        // The right side goes on first so that the left comes off first: for (a + b) + c the walk
        // holds c and a + b, then c, b and a, and visits a, b, c.
        pending.push(rightOf(operand));
        pending.push(leftOf(operand));
    }
}

void emitStringAssembly(const Operand *step, bool append)
{
    // The target is set up first, then the string is started, then its elements are added. For s =
    // a + b an init step emits s with its size, a start, a and b; an append step emits s with its
    // size and b alone.
    const Operand *target = leftOf(step);
    if (!target || !target->symbol())
        return;
    if (isArrayElement(target)) {
        emitArrayIndex(target, true);
    } else if (target->symbol()->kind == SP_STRINGVar || target->symbol()->kind == SP_TempStrVar) {
        // A temporary's symbol serves every statement that takes its name; its room and length
        // are this statement's, as counted when it was read.
        if (target->symbol()->kind == SP_TempStrVar)
            allocateLocal(target->symbol(), target->left().number());
        emitTypedAccess(target, TypeString, 2);
        emitIndexedInline(Indexed::sizedTarget, true, typeByteSizeOf(target->symbol()));
    } else {
        emitIndexed(Indexed::sizedTarget, 0);
    }
    // The first element decides how the string starts; appending skips it.
    bool first = true;
    forEachElement(rightOf(step), [&first, append](const Operand *element) {
        if (first) {
            first = false;
            if (append)
                return;
            const bool plainCall = isCall(element) && isPlainStringFunction(element->symbol()->name());
            emitIndexedInline(plainCall ? Indexed::startPlainFunction : Indexed::startString, true, 0);
        }
        emitStringElement(element);
    });
    // A value without leaves never reached the start inside the walk, so it is emitted here.
    if (first && !append)
        emitIndexed(Indexed::startString, 0);
}

// The type byte with which a work-register step hands its value to the statement: a
// condition reads a LONG; a statement that writes the variable gets its place.
uint32_t publishedType(const Operand *value, int t)
{
    // The order of the checks matters: condition mode overrules target mode, which overrules the
    // kind of the value. A type byte with addressTypeFlag stands for a place, one without it for a
    // value.
    const ExpressionCodegenState &state = expressionCodegen();
    if (state.conditionMode)
        return TypeLong;
    if (statementCodegen().targetMode)
        return state.lastElementType | addressTypeFlag;
    // evaluateWorkRegisterStep carried the temporary's address instead of loading its value, so
    // the type has to be marked as a place.
    if (isTemporary(value))
        return uint32_t(t) | addressTypeFlag;
    // An element is published in its own type, not in the working type: a WORD element in a LONG
    // expression goes out as WORD.
    if (value && value->symbol() && value->symbol()->kind == SP_ARRAYVar)
        return uint32_t(elementType(value->symbol()));
    return uint32_t(t);
}

bool isStringAssignment(int type)
{
    return type == SP_StrAssign_Append || type == SP_StrAssign_Init;
}

} // namespace

void resetExpressionCodegen()
{
    expressionCodegen() = ExpressionCodegenState();
}

void setConditionMode(bool on)
{
    expressionCodegen().conditionMode = on;
}

IrNode *generateAssignment(IrNode *node)
{
    addLineEntry(node->line);
    const uint32_t head = emitInstructionHead(Opcode::nativeBlock);
    openNativeBlock();
    // The working type offered is the target's own. evaluateAssignment may still settle on
    // another, as it does for a temporary or when a REAL value starts with a bitwise operation.
    evaluateAssignment(operandOf(node), operandType(leftOf(operandOf(node))));
    emitIndexed(Indexed::leaveBlock);
    resetLocalAllocation();
    closeStatementInstruction(head, assignmentName, node->line);
    return node;
}

IrNode *generateExpression(IrNode *start)
{
    // Only two working types are offered here: an opening type other than REAL counts as LONG,
    // whatever its width.
    const int t = openingType(start) == TypeReal ? TypeReal : TypeLong;
    // An opening step is its expression's first step and its result step at once.
    const bool openingStep = start->type != SP_START_EXPR;
    // Looks ahead without emitting code: the instruction head has to precede the block, and only
    // the result step tells whether one is needed. The search stops at the node before that step.
    IrNode *result = start;
    while (!openingStep && nextNode(result) && nextNode(result)->type != SP_Assign_WORKREG && nextNode(result)->type != SP_Immediate_VALUE)
        result = nextNode(result);
    IrNode *resultStep = openingStep ? start : nextNode(result);
    // A chain without a result step leaves `resultStep` null and is not framed.
    const bool framed = resultStep && resultStep->type.stores();
    uint32_t head = 0;
    if (framed) {
        addLineEntry(start->line);
        head = emitInstructionHead(Opcode::nativeBlock);
    }
    openNativeBlock();
    IrNode *last = start;
    for (IrNode *step = openingStep ? start : nextNode(start); step; step = nextNode(step)) {
        last = step;
        if (step->type == SP_Assign) {
            evaluateAssignment(operandOf(step), t);
        } else if (isStringAssignment(step->type)) {
            emitStringAssembly(operandOf(step), step->type == SP_StrAssign_Append);
        } else if (step->type == SP_Immediate_VALUE) {
            emitImmediateOperand(step);
            break;
        } else if (step->type == SP_Assign_WORKREG) {
            const Operand *value = workStepValue(step);
            const bool stores = step->type.stores();
            // `held` can differ from `t`: a REAL expression that starts with a bitwise operation
            // is computed in the value's own type, and that is the type to publish.
            const int held = evaluateWorkRegisterStep(value, stores ? storedTarget(step) : nullptr, t);
            if (!stores) {
                emitIndexed(Indexed::publish, publishedType(value, held));
                // A condition's value is published but not pushed.
                if (!expressionCodegen().conditionMode)
                    emitIndexed(Indexed::pushResult);
            }
            // The result step ends the expression; the nodes after it are left to the caller.
            break;
        }
    }
    emitIndexedInline(Indexed::leaveBlock, false, 0);
    resetLocalAllocation();
    if (framed)
        closeStatementInstruction(head, assignmentName, start->line);
    return last;
}

bool startsStringOperand(const IrNode *node)
{
    while (node && node->type == SP_Assign && isTemporary(leftOf(operandOf(node))))
        node = nextNode(node);
    if (!node || !isStringAssignment(node->type))
        return false;
    // The target decides: a string temporary makes the chain an operand, while a string variable
    // makes it a statement of its own.
    const Operand *target = leftOf(operandOf(node));
    return target && target->symbol() && target->symbol()->kind == SP_TempStrVar;
}

IrNode *generateStringExpression(IrNode *start, const IrNode *stop)
{
    // The chain is searched before any code is emitted, because the head of a framed statement
    // must precede its block. One string assignment to something other than a string temporary is
    // enough to frame it.
    bool framed = false;
    for (IrNode *step = start; step != stop; step = nextNode(step)) {
        if (isStringAssignment(step->type) && leftOf(operandOf(step))->symbol() && leftOf(operandOf(step))->symbol()->kind != SP_TempStrVar) {
            framed = true;
            break;
        }
    }
    uint32_t head = 0;
    if (framed) {
        addLineEntry(start->line);
        head = emitInstructionHead(Opcode::nativeBlock);
    }
    openNativeBlock();
    IrNode *last = start;
    // A chain accepted by startsStringOperand has no opening node, so its first node is already a
    // step to generate.
    IrNode *step = start->type == SP_START_STR_EXPR ? nextNode(start) : start;
    for (; step != stop; step = nextNode(step)) {
        last = step;
        if (step->type == SP_Assign) {
            evaluateAssignment(operandOf(step), TypeLong);
        } else if (isStringAssignment(step->type)) {
            const Operand *target = leftOf(operandOf(step));
            emitStringAssembly(operandOf(step), step->type == SP_StrAssign_Append);
            // Storing into something other than a string temporary finishes the statement, even
            // when more nodes come before `stop`.
            if (target->symbol() && target->symbol()->kind != SP_TempStrVar)
                break;
        } else if (step->type != SP_START_ARRAY_LVALUE) {
            // SP_START_ARRAY_LVALUE is passed over without code; a step of another kind ends the
            // walk and is returned as the last node used.
            last = step;
            break;
        }
    }
    // The finished string lies in its temporary, so it is addressed once more, published and
    // pushed. A framed statement has already stored its value and hands nothing on.
    if (!framed && last && isStringAssignment(last->type)) {
        emitTypedAccess(leftOf(operandOf(last)), TypeString, readDirection);
        emitIndexed(Indexed::publish, stringCarrier);
        emitIndexed(Indexed::pushResult);
    }
    emitIndexed(Indexed::leaveBlock);
    resetLocalAllocation();
    if (framed)
        closeStatementInstruction(head, assignmentName, start->line);
    return last;
}

IrNode *generateProcedureCall(IrNode *start)
{
    const uint32_t head = emitInstructionHead(Opcode::nativeBlock);
    openNativeBlock();
    IrNode *last = start;
    // Goes to closeStatementInstruction when the chain holds no call with a symbol.
    const char *name = "??";
    for (IrNode *step = nextNode(start); step; step = nextNode(step)) {
        last = step;
        // The steps before this one compute the arguments; the call is the last step taken from
        // the chain.
        if (step->type == SP_FuncWithoutRet) {
            emitFunctionCall(operandOf(step), resultNoValue);
            if (const Operand *call = operandOf(step); call && call->symbol())
                name = call->symbol()->name();
            break;
        }
        if (step->type == SP_Assign)
            evaluateAssignment(operandOf(step), TypeLong);
        else if (isStringAssignment(step->type))
            emitStringAssembly(operandOf(step), step->type == SP_StrAssign_Append);
    }
    emitIndexed(Indexed::pushResult);
    emitIndexed(Indexed::leaveBlock);
    closeStatementInstruction(head, name, start->line);
    return last;
}

void emitCallArgumentCode(IrNode *start, uint32_t frameShift)
{
    currentArea().emitByteAligned(MemoryArea::Append, callArgumentBlockStart, backend().target.generation);
    // This block is opened without openNativeBlock, so the flag has to be cleared here; left set
    // by an earlier block, it would make frameSetUp emit nothing.
    expressionCodegen().frameReady = false;
    // The shift object lives to the end of the function. It is given the operands of every
    // assignment in a pass of its own, before the second pass emits the first code.
    LocalOffsetShift shift(frameShift);
    for (IrNode *step = nextNode(start); step; step = nextNode(step)) {
        if (step->type == SP_Assign || isStringAssignment(step->type))
            shift.add(operandOf(step));
    }
    for (IrNode *step = nextNode(start); step; step = nextNode(step)) {
        const Operand *assignment = operandOf(step);
        if (step->type == SP_Assign) {
            // REAL is offered when either side is REAL, but evaluateAssignment settles the type: a
            // REAL value for a LONG variable still works in LONG, whereas a temporary follows its
            // value.
            const bool real = operandType(leftOf(assignment)) == TypeReal
                              || expressionResultType(rightOf(assignment), false) == TypeReal;
            evaluateAssignment(assignment, real ? TypeReal : TypeLong);
        } else if (isStringAssignment(step->type)) {
            emitStringAssembly(assignment, step->type == SP_StrAssign_Append);
        }
    }
    emitIndexed(Indexed::pushResult);
    emitIndexed(Indexed::leaveBlock);
}

void emitElementReference(const Operand *element)
{
    currentArea().emitByteAligned(MemoryArea::Append, nativeBlockStart, backend().target.generation);
    emitArrayIndex(element, false);
    const bool stringElement = element->symbol()->kind == SP_ARRAYStrVar;
    // A numeric element's type carries the flag because its address is handed over, not its value;
    // a string element is published with the carrier byte alone.
    emitIndexed(Indexed::publish, stringElement ? stringCarrier : uint32_t(elementType(element->symbol())) | addressTypeFlag);
    emitIndexed(Indexed::pushResult);
    emitIndexed(Indexed::leaveBlock);
}

void emitImmediateOperand(IrNode *node)
{
    const Operand *value = immediateValue(node);
    if (!value || !value->symbol())
        return;
    const int kind = value->symbol()->kind;
    // An element of a string array is kept out of this branch, since code has to compute its
    // address first.
    if (isStringOperandKind(kind) && kind != SP_ARRAYStrVar) {
        emitStringOperand(value);
        return;
    }
    if (isArrayElement(value)) {
        currentArea().emitByteAligned(MemoryArea::Append, nativeBlockStart, backend().target.generation);
        emitArrayIndex(value, false);
        if (kind == SP_ARRAYVar) {
            // A numeric element is handed over by value and in two types only: a WORD element is
            // loaded as WORD and published as LONG.
            emitLoad(value, elementType(value->symbol()), readDirection);
            emitIndexed(Indexed::publish, elementType(value->symbol()) == TypeReal ? TypeReal : TypeLong);
        } else {
            emitRecord(lookupLoadStoreInstruction(TypeLong, 1), nullptr, TypeLong);
            emitIndexed(Indexed::publish, stringCarrier);
        }
        emitIndexed(Indexed::pushResult);
        emitIndexed(Indexed::leaveBlock);
        return;
    }
    // A plain variable, temporary or constant is handed over as its descriptor, which the
    // module reads in place: no code is run for it.
    emitVariableOperand(value->symbol(), false, 0);
}
