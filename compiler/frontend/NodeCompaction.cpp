/*
 * Turns the linked node chains of a routine, built in the arena's scratch area, into arrays
 * allocated with routineAllocate. Each chain is copied node by node into one array, then the
 * copies' payloads are searched for links into the scratch area, and the chains found there are
 * compacted the same way, recursively. Whether a link needs this is decided by the scratch range
 * stored in the frontend state, so that range has to be set before the recursion starts. Once a
 * routine is done, the scratch area is reset for reuse.
 */
#include "frontend/NodeCompaction.h"

#include "common/Arena.h"
#include "common/RecordLink.h"
#include "frontend/FrontendState.h"
#include "frontend/IntermediateCode.h"
#include "frontend/NodeKinds.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#include <cstdint>
#include <cstring>

namespace {

const ScratchLinks &scratchLinks()
{
    return frontendState().code.scratchLinks;
}

IrNode *compactLinked(IrNode *head, bool folded);

// A record's words that link a chain, read and written as words, as a record may hold small
// integers among its links.
void compactLinks(void *record, size_t words, bool folded)
{
    auto *bytes = static_cast<char *>(record);
    for (size_t i = 0; i < words; ++i) {
        uint32_t link;
        std::memcpy(&link, bytes + i * sizeof link, sizeof link);
        // Words outside the scratch range stay as they are; this also leaves a link alone that an
        // earlier visit has already replaced.
        if (!scratchLinks().holds(link))
            continue;
        const RecordLink<void> field(compactLinked(static_cast<IrNode *>(RecordLinks::decode(link)), folded));
        std::memcpy(bytes + i * sizeof link, static_cast<const void *>(&field), sizeof link);
    }
}

// A record that a payload links, which holds chains in turn.
void compactRecord(const RecordLink<void> &link, size_t words, bool folded)
{
    // A link into the scratch area is a chain itself, which the caller's pass over the payload
    // words replaces.
    if (link && !scratchLinks().holds(uint32_t(link.number())))
        compactLinks(link, words, folded);
}

void compactPayload(IrNode *node, bool folded)
{
    const NodeKind &kind = nodeKind(node->type);
    if (kind.chains == ChainsBelow::Nothing)
        return;
    // Once a kind that folding does not walk is reached, everything beneath it keeps its markers,
    // as the flag is only ever narrowed on the way down.
    const bool below = folded && kind.foldWalks;
    if (kind.chains == ChainsBelow::OwnLink) {
        compactLinks(&node->payload, 1, below);
        return;
    }
    auto *payload = static_cast<FivePointers *>(node->payload);
    if (!payload)
        return;
    switch (kind.chains) {
    case ChainsBelow::SwitchCases:
        for (auto *label = static_cast<PointerTriple *>(payload->field[1]); label; label = static_cast<PointerTriple *>(label->third))
            compactLinks(&label->second, 1, below);
        break;
    case ChainsBelow::ShiftRecord:
        compactRecord(payload->field[3], sizeof(FivePointers) / sizeof(RecordLink<void>), below);
        break;
    case ChainsBelow::PairRecord:
        compactRecord(payload->field[3], sizeof(PointerPair) / sizeof(RecordLink<void>), below);
        break;
    default:
        break;
    }
    compactLinks(payload, kind.payloadSize / sizeof(RecordLink<void>), below);
}

bool staysBehind(const IrNode *node, bool folded)
{
    return folded && node->type.isOnly(SP_START_ARRAY_LVALUE);
}

// Returns null for a chain that is empty or holds only dropped markers.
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
    // The end is marked anew because the chain's final node may have been dropped: of three nodes
    // ending in a marker, two are copied and array[1] becomes the last.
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
    // The length is counted in link units, not bytes.
    frontendState().code.scratchLinks = {opened ? RecordLinks::encode(arena->scratchStart()) : 0, uint32_t(opened / RecordLinks::unit)};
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
    // These may still point to scratch nodes, so they are cleared before the addresses are handed
    // out again.
    expressions.expressionResult = nullptr;
    expressions.arrayTargetMarker = nullptr;
    expressions.callArgumentChain = nullptr;
    currentArena()->resetScratch();
}
