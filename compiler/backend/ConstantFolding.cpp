#include "backend/ConstantFolding.h"

#include "backend/BackendState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/ConstantTable.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Pending = PendingFold;

ConstantFoldingState &folding()
{
    return backend().folding;
}

struct FoldContext
{
    bool variableSeen = false;
    bool divisionSeen = false;
    bool divisionGuarded = false;
};

bool isNumericConstant(const Operand *operand)
{
    return operand && operand->symbol() && operand->symbol()->kind == SP_Num;
}

bool isReal(const Operand *operand)
{
    return operand->symbol()->type && operand->symbol()->type->code == TypeReal;
}

double valueOf(const Operand *operand)
{
    return operand->symbol()->value.number;
}

Operand *constantOperand(const char *text)
{
    return newSymbolOperand(SP_Num, internConstant(text, SP_Num, 0));
}

Operand *integerConstant(int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    return constantOperand(text);
}

Operand *realConstant(double value)
{
    char text[128];
    std::snprintf(text, sizeof(text), "%.*lf", decimalPlaces(value), value);
    if (!std::strchr(text, '.'))
        std::strncat(text, ".0", sizeof(text) - std::strlen(text) - 1);
    return constantOperand(text);
}

// A constant outside the 64-bit range, or not a number, folds as the smallest 64-bit value: the
// value the processor's own conversion has always given such constants here.
int64_t wholeValue(double value)
{
    constexpr double limit = 9223372036854775808.0;
    if (!(value >= -limit && value < limit))
        return INT64_MIN;
    return int64_t(value);
}

// Whole-number folding wraps around in 64 bits, as the processor does, instead of overflowing.
int64_t wrapped(uint64_t value)
{
    return int64_t(value);
}

bool isShiftOrBitwise(int code)
{
    return code == SP_BITAND || code == SP_BITOR || code == SP_BITXOR || (code >= SP_SHL && code <= SP_SHRA);
}

// Combines two constants; null when the pair is left alone.
Operand *combine(int code, const Operand *left, const Operand *right, FoldContext &context)
{
    const bool real = isReal(left) || isReal(right);
    const double a = valueOf(left);
    const double b = valueOf(right);
    if (real && isShiftOrBitwise(code)) {
        reportMessageId(MessageId::IllegalRealOperator, QByteArray(), folding().line);
        return nullptr;
    }
    const int64_t x = wholeValue(a);
    const int64_t y = wholeValue(b);
    const auto ux = uint32_t(x);
    const unsigned shift = unsigned(y) % 32;
    switch (code) {
    case SP_Plus: return real ? realConstant(a + b) : integerConstant(wrapped(uint64_t(x) + uint64_t(y)));
    case SP_Minus: return real ? realConstant(a - b) : integerConstant(wrapped(uint64_t(x) - uint64_t(y)));
    case SP_Times: return real ? realConstant(a * b) : integerConstant(wrapped(uint64_t(x) * uint64_t(y)));
    case SP_Divide:
        if (context.divisionGuarded)
            return nullptr;
        if (b == 0) {
            reportMessageId(MessageId::DivisionByZero, QByteArray(), folding().line);
            return nullptr;
        }
        if (real)
            return realConstant(a / b);
        // The one quotient that does not fit traps the processor's division.
        return integerConstant(y == -1 ? wrapped(0 - uint64_t(x)) : x / y);
    case SP_SHL:
    case SP_SAL: return integerConstant(int64_t(uint32_t(ux << shift)));
    case SP_SHR: return integerConstant(int64_t(ux >> shift));
    case SP_SAR:
    case SP_SHRA: return integerConstant(int64_t(int32_t(ux) >> shift));
    case SP_BITAND: return integerConstant(x & y);
    case SP_BITOR: return integerConstant(x | y);
    case SP_BITXOR: return integerConstant(x ^ y);
    default: return nullptr;
    }
}

// A run of the same associative operator: (x + c1) + c2 becomes x + (c1 + c2).
inline bool continuesRun(int code, const Operand *left, const Operand *right)
{
    return (code == SP_Plus || code == SP_Times) && isNumericConstant(right) && left && !left->symbol() && left->kind == code
           && isNumericConstant(static_cast<const Operand *>(left->right()));
}

// One operator node whose operands are folded already.
Operand *foldNode(Operand *node, FoldContext &context)
{
    Operand *left = static_cast<Operand *>(node->left());
    Operand *right = static_cast<Operand *>(node->right());
    const int code = node->kind;
    if (code == SP_Divide) {
        context.divisionSeen = true;
        if (context.variableSeen)
            context.divisionGuarded = true;
    }
    if (!left || !right)
        return node;
    if (code == SP_Times) {
        for (Operand *side : {left, right}) {
            if (isNumericConstant(side) && valueOf(side) == 0)
                return integerConstant(0);
        }
        if (isNumericConstant(right) && valueOf(right) == 1 && !isReal(right))
            return left;
        if (isNumericConstant(left) && valueOf(left) == 1 && !isReal(left))
            return right;
    }
    if (isNumericConstant(left) && isNumericConstant(right)) {
        if (Operand *folded = combine(code, left, right, context))
            return folded;
        return node;
    }
    if (continuesRun(code, left, right)) {
        if (Operand *folded = combine(code, static_cast<Operand *>(left->right()), right, context))
            return newOperand(code, static_cast<Operand *>(left->left()), folded);
    }
    return node;
}

bool isStandardFunction(const Operand *leaf)
{
    const int kind = leaf->symbol()->kind;
    return kind == SP_StdFunc || kind == SP_StdStrFunc;
}

void noteLeaf(Operand *leaf, FoldContext &context)
{
    if (isConstantKind(leaf->symbol()->kind))
        return;
    context.variableSeen = true;
    if (leaf->symbol()->kind == SP_Variable && context.divisionSeen)
        context.divisionGuarded = true;
}

void foldTree(RecordLink<void> &root);

// Folding changes nothing in a tree that the parser did not mark: everything it does follows,
// bottom up, from what the marks stand for.
inline void foldMarked(RecordLink<void> &root)
{
    const auto *top = static_cast<const Operand *>(root);
    if (top && !top->symbol() && (top->flags & OperatorMayFold))
        foldTree(root);
}

void foldArguments(Operand *call)
{
    const OperandValueLinks links = valueLinks(call);
    for (RecordLink<void> *link = links.first; link != links.last; ++link)
        foldMarked(*link);
}

// A payload field, or a node's own payload link. Many fields hold no chain, and most conditions
// and loop limits are a single step: those cost a test, not a call.
template <typename Field>
Q_ALWAYS_INLINE void foldPayloadChain(const Field &field)
{
    if (!field)
        return;
    auto *const chain = static_cast<IrNode *>(field);
    if (chain->last) {
        const int type = chain->type;
        if (type == SP_Assign_WORKREG || type == SP_Immediate_VALUE) {
            folding().line = chain->line;
            if (type == SP_Assign_WORKREG)
                foldMarked(workStepValueLink(chain));
            return;
        }
    }
    foldStatements(chain);
}

// The compaction of a routine's chains leaves the array-target markers out of exactly the chains
// that this walks (foldWalksChainsOf in NodeCompaction.cpp): a statement that folds another
// chain is to be named there too.
void foldStatement(IrNode *node)
{
    switch (node->type) {
    case SP_Assign:
    case SP_StrAssign_Append:
    case SP_StrAssign_Init: {
        auto *step = static_cast<Operand *>(node->payload);
        if (step && step->right())
            foldMarked(step->rightLink());
        break;
    }
    case SP_Assign_WORKREG:
        foldMarked(workStepValueLink(node));
        break;
    case SP_FuncWithoutRet:
        if (auto *callee = static_cast<Operand *>(node->payload))
            foldArguments(callee);
        break;
    case SP_IF:
    case SP_LOOP:
    case SP_WHILE: {
        auto *payload = static_cast<PointerTriple *>(node->payload);
        foldPayloadChain(payload->first);
        foldPayloadChain(payload->second);
        if (node->type == SP_IF)
            foldPayloadChain(payload->third);
        break;
    }
    case SP_FOR: {
        auto *payload = static_cast<ForPayload *>(node->payload);
        for (RecordLink<void> *field : {&payload->variable, &payload->start, &payload->end, &payload->step, &payload->body})
            foldPayloadChain(*field);
        break;
    }
    case SP_SWITCH:
    case SP_SWITCH_INDEX: {
        auto *payload = static_cast<FivePointers *>(node->payload);
        foldPayloadChain(payload->field[0]);
        for (auto *record = static_cast<PointerTriple *>(payload->field[1]); record; record = static_cast<PointerTriple *>(record->third))
            foldPayloadChain(record->second);
        foldPayloadChain(payload->field[2]);
        break;
    }
    case SP_CALL: {
        auto *payload = static_cast<PointerPair *>(node->payload);
        foldPayloadChain(payload->first);
        if (auto *callee = static_cast<Operand *>(payload->second))
            foldArguments(callee);
        break;
    }
    case SP_SET_BIT:
    case SP_RES_BIT:
    case SP_INV_BIT: {
        auto *payload = static_cast<PointerPair *>(node->payload);
        foldPayloadChain(payload->first);
        foldPayloadChain(payload->second);
        break;
    }
    case SP_SET_INT:
    case SP_ENABLE_INT:
    case SP_DISABLE_INT:
    case SP_CONFIG_TIMER_INT: {
        auto *payload = static_cast<InterruptPayload *>(node->payload);
        foldPayloadChain(payload->first);
        foldPayloadChain(payload->second);
        foldPayloadChain(payload->third);
        break;
    }
    case SP_WAIT:
    case SP_WAIT_FOR:
    case SP_WAIT_FOR_NEXT:
        foldPayloadChain(node->payload);
        break;
    case SP_SHUT_DOWN: {
        auto *payload = static_cast<PointerTriple *>(node->payload);
        foldPayloadChain(payload->first);
        foldPayloadChain(payload->second);
        foldPayloadChain(payload->third);
        break;
    }
    case SP_ENABLE_TSW:
    case SP_DISABLE_TSW:
    case SP_RUN_TASK:
    case SP_STOP_TASK:
    case SP_EXIT_TASK:
    case SP_CONT_TASK:
    case SP_RELEASE_TASK:
    case SP_SET_TASK_PRIO:
        foldPayloadChain(static_cast<TaskControlPayload *>(node->payload)->priority);
        break;
    default:
        // The other statements carry no expression of their own that folding could change.
        break;
    }
}

} // namespace

void foldStatements(IrNode *chain)
{
    for (IrNode *node = chain; node; node = nextNode(node)) {
        folding().line = node->line;
        foldStatement(node);
    }
}

void foldExpression(Operand *&root)
{
    RecordLink<void> link(root);
    foldMarked(link);
    root = static_cast<Operand *>(link);
}

namespace {
// Out of line, so that the usual call, which finds nothing to fold, saves no registers for it.
Q_NEVER_INLINE void foldTree(RecordLink<void> &root)
{
    FoldContext context;
    // The stack's room is taken over from the last expression; a nested fold (of a function's
    // arguments) finds none and grows its own. A step pushes at most three entries, so room is
    // made once per step and the entries are written in place.
    std::vector<Pending> pending = std::move(folding().spareStack);
    if (pending.size() < 64)
        pending.resize(64);
    Pending *stack = pending.data();
    size_t depth = 0;
    stack[depth++] = {&root, false};
    while (depth) {
        const Pending entry = stack[--depth];
        auto *node = static_cast<Operand *>(*entry.slot);
        if (!node)
            continue;
        if (node->symbol()) {
            noteLeaf(node, context);
            if (isStandardFunction(node))
                foldArguments(node);
            continue;
        }
        if (!entry.childrenDone) {
            if (depth + 3 > pending.size()) {
                pending.resize(pending.size() * 2);
                stack = pending.data();
            }
            stack[depth++] = {entry.slot, true};
            stack[depth++] = {&node->rightLink(), false};
            stack[depth++] = {&node->leftLink(), false};
            continue;
        }
        if (node->kind == SP_Minus && isNumericConstant(static_cast<Operand *>(node->left())) && valueOf(static_cast<Operand *>(node->left())) == 0
            && !isReal(static_cast<Operand *>(node->left())) && isNumericConstant(static_cast<Operand *>(node->right()))) {
            // The parser writes a negation as 0 - x.
            const auto *value = static_cast<Operand *>(node->right());
            *entry.slot = isReal(value) ? realConstant(-valueOf(value)) : integerConstant(-int64_t(valueOf(value)));
            continue;
        }
        *entry.slot = foldNode(node, context);
    }
    folding().spareStack = std::move(pending);
}
} // namespace

int decimalPlaces(double x)
{
    for (int n = 0; n < 64; ++n) {
        const double scaled = x * std::pow(10.0, n);
        if (scaled == std::floor(scaled))
            return n;
    }
    return 64;
}
