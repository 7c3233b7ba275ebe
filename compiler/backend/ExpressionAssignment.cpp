#include "backend/ExpressionAssignment.h"

#include "backend/ExpressionOperands.h"
#include "backend/ExpressionOperators.h"
#include "backend/StatementCodegen.h"

namespace {

constexpr uint8_t storeSelector = 4;

// Loads one leaf of a tree into the work register. Inline: every tree starts with one.
Q_ALWAYS_INLINE void loadLeaf(const Operand *leaf, int t)
{
    if (isCall(leaf)) {
        emitFunctionCall(leaf, t);
        return;
    }
    if (isArrayElement(leaf)) {
        emitElementOperand(leaf, t, false);
        return;
    }
    emitLoad(leaf, t, ExpressionKinds::read);
}

// The left spine of a tree from its leftmost leaf up; every operator's right side is a
// single operand.
void evaluateTree(const Operand *value, int t)
{
    PendingOperands spine;
    const Operand *node = value;
    while (node && !node->symbol()) {
        spine.push(node);
        node = leftOf(node);
    }
    if (node)
        loadLeaf(node, t);
    while (!spine.empty()) {
        const Operand *step = spine.pop();
        if (const Operand *right = rightOf(step))
            emitOperator(right, t, step->kind);
    }
}

// Inline: nearly every expression ends in a store, from one of two places.
Q_ALWAYS_INLINE void storeInto(const Operand *target, const Operand *value, int t)
{
    if (isArrayElement(target)) {
        frameSetUp();
        emitIndexedInline(ExpressionIndexed::saveElementAddress, true, 0);
        emitArrayIndex(target, false);
        emitIndexedInline(ExpressionIndexed::keepElementAddress, true, 0);
        emitIndexedInline(ExpressionIndexed::restoreElementAddress, true, 0);
        emitRecord(lookupElementInstruction(int16_t(elementType(target->symbol())), int16_t(t), ExpressionKinds::arrayElement, storeSelector, 0),
                   target, t);
        return;
    }
    if (isTemporary(target)) {
        const bool comparisonValue = value && !value->symbol() && isComparisonCode(value->kind);
        target->symbol()->type = t == TypeReal && !comparisonValue ? basicTypes().realType : basicTypes().longType;
    }
    // A variable takes the declared width of a built-in's result as it stands; a temporary
    // keeps its own type, in which it is read again.
    int element = operandType(target);
    if (!isTemporary(target) && isCall(value) && value->symbol()->type && value->symbol()->type->code <= TypeWord)
        element = value->symbol()->type->code;
    emitRecord(lookupElementInstruction(int16_t(element), int16_t(t), operandKind(target), storeSelector, 0), target, t);
}

bool startsWithBitwiseOperation(const Operand *value)
{
    const Operand *left = value->symbol() ? nullptr : leftOf(value);
    return left && !left->symbol() && isBitwiseOperator(left->kind);
}

// The working type of an assignment, settled before its tree is walked: `t` as the caller
// offers it, except that bitwise operations work on integers, so that a REAL working type
// gives way to the value's own type when one stands on the left, and that an assignment step
// to a variable works in the variable's own type.
int workingType(const Operand *target, const Operand *value, int t, bool workRegisterStep)
{
    // A temporary's type may be another statement's by now: its value decides.
    if (isTemporary(target))
        return expressionResultType(value, false);
    if (t == TypeReal && startsWithBitwiseOperation(value))
        return expressionResultType(value, false);
    if (workRegisterStep || !target || !target->symbol())
        return t;
    t = operandType(target);
    return t == TypeReal && startsWithBitwiseOperation(value) ? expressionResultType(value, false) : t;
}

} // namespace

void evaluateAssignment(const Operand *step, int t)
{
    const Operand *target = leftOf(step);
    const Operand *value = rightOf(step);
    if (!target || !value)
        return;
    t = workingType(target, value, t, false);
    evaluateTree(value, t);
    storeInto(target, value, t);
}

int evaluateWorkRegisterStep(const Operand *value, const Operand *target, int t)
{
    ExpressionCodegenState &state = expressionCodegen();
    if (value) {
        t = workingType(target, value, t, true);
        // A step that stores is a statement of its own; any other hands its value to the
        // instruction around it.
        const bool framed = target != nullptr;
        if (isTemporary(value) && !framed) {
            // A condition finds the value where the temporary's assignment left it, in the
            // work register; another instruction is handed the temporary's place, published
            // as a variable's.
            if (!state.conditionMode)
                emitCarried(lookupAccessInstruction(TypeLong, TypeLong, ExpressionKinds::constant, ExpressionKinds::read, 0),
                            uint32_t(value->symbol()->value.words[0]), TypeLong);
        } else {
            state.elementPlaces = statementCodegen().targetMode;
            evaluateTree(value, t);
            state.elementPlaces = false;
        }
    }
    if (target)
        storeInto(target, value, t);
    return t;
}
