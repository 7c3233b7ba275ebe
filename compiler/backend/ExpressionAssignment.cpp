#include "backend/ExpressionAssignment.h"

#include "backend/ExpressionOperands.h"
#include "backend/ExpressionOperators.h"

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
        frameSetUp();
        emitArrayIndex(leaf, false);
        emitRecord(lookupElementInstruction(int16_t(operandType(leaf)), int16_t(operandType(leaf)), 4, 8, 1), nullptr, t);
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
    int element = operandType(target);
    if (isCall(value) && value->symbol()->type && value->symbol()->type->code <= TypeWord)
        element = value->symbol()->type->code;
    emitRecord(lookupElementInstruction(int16_t(element), int16_t(t), operandKind(target), storeSelector, 0), target, t);
}

bool startsWithBitwiseOperation(const Operand *value)
{
    const Operand *left = value->symbol() ? nullptr : leftOf(value);
    return left && !left->symbol() && isBitwiseOperator(left->kind);
}

} // namespace

// t: the working type the caller offers; a variable target works in its own type.
void evaluateAssignment(const Operand *step, int t)
{
    const Operand *target = leftOf(step);
    const Operand *value = rightOf(step);
    if (!target || !value)
        return;
    if (isTemporary(target)) {
        // A temporary's type may be another statement's by now: its value decides.
        t = expressionResultType(value, false);
    } else if (t == TypeReal && startsWithBitwiseOperation(value)) {
        t = expressionResultType(value, false);
    } else if (target->symbol()) {
        t = operandType(target);
        if (t == TypeReal && startsWithBitwiseOperation(value))
            t = expressionResultType(value, false);
    }
    evaluateTree(value, t);
    storeInto(target, value, t);
}

int evaluateWorkRegisterStep(const Operand *value, const Operand *target, int t)
{
    if (value && !(expressionCodegen().conditionMode && isTemporary(value)))
        evaluateTree(value, t);
    if (target)
        storeInto(target, value, t);
    return t;
}
