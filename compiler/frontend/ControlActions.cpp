#include "frontend/FrontendState.h"
#include "frontend/GrammarActions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/ParserStacks.h"
#include "frontend/Scopes.h"
#include "frontend/StructureChecks.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

namespace {

IrNode *appendLabelNode(int type, SymbolEntry *label)
{
    const ParserStacksState &stacks = frontendState().stacks;
    IrNode *node = newNode(type);
    auto *payload = static_cast<LabelPayload *>(node->payload);
    payload->label = label;
    payload->blockDepth = stacks.blockDepth;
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
    label->layoutWord1 = 0;
    label->extra = stacks.blockDepth;
    label->layoutWord2 = uint32_t(stacks.blockDepth == 0 ? 0 : stacks.blockNumber);
    label->depth = int16_t(scopeDepth());
    label->owner = innermostTable();
    defineLabel(label);
    appendLabelNode(SP_LABEL, label);
}

void gotoStatement(SymbolEntry *label)
{
    if (!label)
        return;
    if (!checkGotoScope(label, innermostTable()))
        addPendingGoto(label, innermostTable());
    appendLabelNode(SP_GOTO, label);
}
