#include "frontend/NodeCompaction.h"

#include "common/Arena.h"
#include "common/RecordLink.h"
#include "frontend/FrontendState.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#include <cstdint>
#include <cstring>

namespace {

// The statements whose chains constant folding walks (every chain they hold), and the chains
// below them in turn; it leaves the chains of the other statements as they are.
bool foldWalksChainsOf(int type)
{
    switch (type) {
    case SP_IF:
    case SP_LOOP:
    case SP_WHILE:
    case SP_FOR:
    case SP_SWITCH:
    case SP_SWITCH_INDEX:
    case SP_CALL:
    case SP_SET_BIT:
    case SP_RES_BIT:
    case SP_INV_BIT:
    case SP_WAIT:
    case SP_WAIT_FOR:
    case SP_WAIT_FOR_NEXT:
    case SP_SHUT_DOWN:
        return true;
    default:
        return (type >= SP_SET_INT && type <= SP_CONFIG_TIMER_INT) || (type >= SP_ENABLE_TSW && type <= SP_SET_TASK_PRIO);
    }
}

// Where a node of a type can hold chains: in its payload's link itself (WAIT and a driver
// instruction), in its payload record's words, and in a record that the record links.
enum class Below : uint8_t {
    Nothing,
    OwnLink,
    Record,
    SwitchCases,
    ShiftRecord,
    PairRecord
};

Below belowOf(int type)
{
    switch (type) {
    case SP_WAIT:
    case SP_WAIT_FOR:
    case SP_WAIT_FOR_NEXT:
    case SP_SOMEINSTR:
        return Below::OwnLink;
    case SP_SWITCH:
    case SP_SWITCH_INDEX:
        return Below::SwitchCases;
    case SP_SHIFT_OUT:
    case SP_SHIFT_IN:
        return Below::ShiftRecord;
    case SP_GET:
    case SP_OUT:
    case SP_VIRT_OUT:
    case SP_DIR_PIN:
    case SP_DIR_PINS:
    case SP_DIR_PORT:
    case SP_DIR_OUT:
    case SP_DIR_IN:
    case SP_OTYPE_PORT:
    case SP_OTYPE_PIN:
    case SP_PU_PD_PORT:
    case SP_PU_PD_PIN:
        return Below::PairRecord;
    default:
        // The other nodes without a record hold an operand, a number, or, an array target's
        // marker, the node before it.
        return payloadSizeOf(type) ? Below::Record : Below::Nothing;
    }
}

// Every node passes through the compaction: what a type holds is looked up in one table.
struct TypeShape
{
    Below below;
    bool foldWalks;
    uint8_t words;
};

struct TypeShapes
{
    TypeShape shape[kLastTokenCode - kFirstTokenCode + 1];

    TypeShapes()
    {
        for (int type = kFirstTokenCode; type <= kLastTokenCode; ++type)
            shape[type - kFirstTokenCode] = {belowOf(type), foldWalksChainsOf(type), uint8_t(payloadSizeOf(type) / sizeof(RecordLink<void>))};
    }
    const TypeShape &of(int type) const { return shape[type - kFirstTokenCode]; }
};
const TypeShapes typeShapes;

// The links into the scratch area, where only nodes lie: no other link, nor a number in a
// link's place, falls among them.
struct ScratchLinks
{
    uint32_t first;
    uint32_t count;
    bool holds(uint32_t link) const { return link - first < count; }
};
ScratchLinks scratchLinks;

IrNode *compactLinked(IrNode *head, bool folded);

// A record's words that link a chain, read and written as words, as a record may hold small
// integers among its links.
void compactLinks(void *record, size_t words, bool folded)
{
    auto *bytes = static_cast<char *>(record);
    for (size_t i = 0; i < words; ++i) {
        uint32_t link;
        std::memcpy(&link, bytes + i * sizeof link, sizeof link);
        if (!scratchLinks.holds(link))
            continue;
        const RecordLink<void> field(compactLinked(static_cast<IrNode *>(RecordLinks::decode(link)), folded));
        std::memcpy(bytes + i * sizeof link, static_cast<const void *>(&field), sizeof link);
    }
}

// A record that a payload links, which holds chains in turn.
void compactRecord(const RecordLink<void> &link, size_t words, bool folded)
{
    if (link && !scratchLinks.holds(uint32_t(link.number())))
        compactLinks(link, words, folded);
}

void compactPayload(IrNode *node, bool folded)
{
    const TypeShape &shape = typeShapes.of(node->type);
    if (shape.below == Below::Nothing)
        return;
    const bool below = folded && shape.foldWalks;
    if (shape.below == Below::OwnLink) {
        compactLinks(&node->payload, 1, below);
        return;
    }
    auto *payload = static_cast<FivePointers *>(node->payload);
    if (!payload)
        return;
    switch (shape.below) {
    case Below::SwitchCases:
        for (auto *label = static_cast<PointerTriple *>(payload->field[1]); label; label = static_cast<PointerTriple *>(label->third))
            compactLinks(&label->second, 1, below);
        break;
    case Below::ShiftRecord:
        compactRecord(payload->field[3], sizeof(FivePointers) / sizeof(RecordLink<void>), below);
        break;
    case Below::PairRecord:
        compactRecord(payload->field[3], sizeof(PointerPair) / sizeof(RecordLink<void>), below);
        break;
    default:
        break;
    }
    compactLinks(payload, shape.words, below);
}

bool staysBehind(const IrNode *node, bool folded)
{
    return folded && node->type.isOnly(SP_START_ARRAY_LVALUE);
}

IrNode *compactLinked(IrNode *head, bool folded)
{
    int count = 0;
    for (const IrNode *node = head; node; node = nextWhileBuilt(node))
        count += staysBehind(node, folded) ? 0 : 1;
    if (count == 0)
        return nullptr;
    auto *array = static_cast<IrNode *>(routineAllocate(size_t(count) * sizeof(IrNode), alignof(IrNode)));
    IrNode *to = array;
    for (const IrNode *node = head; node; node = nextWhileBuilt(node)) {
        if (!staysBehind(node, folded))
            *to++ = *node;
    }
    array[count - 1].last = 1;
    for (IrNode *node = array; node != to; ++node)
        compactPayload(node, folded);
    return array;
}

} // namespace

IrNode *compactChain(IrNode *head, bool folded)
{
    const Arena *arena = currentArena();
    const size_t opened = arena->scratchOpened();
    scratchLinks = {opened ? RecordLinks::encode(arena->scratchStart()) : 0, uint32_t(opened / RecordLinks::unit)};
    return compactLinked(head, folded);
}

void compactRoutine(SymbolEntry *routine)
{
    // Folding walks every routine's statements.
    routine->value.code = compactChain(static_cast<IrNode *>(routine->value.code), true);
    // The next routine's nodes take the scratch area's addresses again, once no list is left
    // open: a syntax error can leave one, whose nodes the parser may still splice.
    FrontendState &state = frontendState();
    if (state.code.savedCount > 0 || state.code.inner.head)
        return;
    ExpressionState &expressions = state.expressions;
    expressions.expressionResult = nullptr;
    expressions.arrayTargetMarker = nullptr;
    expressions.callArgumentChain = nullptr;
    currentArena()->resetScratch();
}
