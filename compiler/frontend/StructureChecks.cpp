/*
 * Checks that block structures are closed in order and that GOTOs reach labels they may jump to.
 * Open structures form a stack: pushStructure adds a record, popStructure takes it off on a
 * matching kind, and closeAllStructures reports what is left. A GOTO added by addPendingGoto waits
 * until defineLabel places its label in the same scope, and reportUndefinedGotos reports the ones
 * still waiting. Both parts keep their state in the frontend state, while checkLoopEntry walks a
 * routine's finished statements instead.
 */
#include "frontend/StructureChecks.h"
#include "common/MessageIds.h"

#include "common/CompilerState.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

namespace {

StructureCheckState &checks()
{
    return frontendState().structures;
}

// The GOTO and label actions run before the parser has read the line end behind them.
int statementLine()
{
    return compilerState().currentLine - 1;
}

} // namespace

void pushStructure(int kind)
{
    // A program opens a structure every few lines but holds only as many as it nests.
    StructureCheckState &state = checks();
    OpenStructure *record = state.spare;
    if (record)
        state.spare = record->next;
    else
        record = frontendMake<OpenStructure>();
    // A spare record still holds its former kind, line and link, so all three are set anew.
    record->kind = uint8_t(kind);
    record->line = compilerState().currentLine;
    record->next = state.open;
    state.open = record;
}

void popStructure(int kind)
{
    StructureCheckState &state = checks();
    if (!state.open)
        return;
    // Only a match changes the stack. On a mismatch the innermost structure is reported, not the
    // kind asked for, and it stays open.
    if (state.open->kind == kind) {
        OpenStructure *closed = state.open;
        state.open = closed->next;
        closed->next = state.spare;
        state.spare = closed;
        return;
    }
    if (!state.suppressed)
        reportOpenStructure(state.open->kind, state.open->line);
}

void closeAllStructures()
{
    StructureCheckState &state = checks();
    // The message of an open structure ends the compile; the stack is emptied first, so
    // that nothing is left open for the next compile of the process.
    OpenStructure *open = state.open;
    state.open = nullptr;
    if (state.suppressed)
        return;
    for (; open; open = open->next)
        reportOpenStructure(open->kind, open->line);
}

void reportOpenStructure(int kind, int line)
{
    int id = 0;
    switch (kind) {
    case StructureIf: id = MessageId::IfWithoutEndif; break;
    case StructureFor: id = MessageId::ForWithoutNext; break;
    case StructureSwitch: id = MessageId::SwitchWithoutEndswitch; break;
    case StructureWhile: id = MessageId::WhileWithoutEndwhile; break;
    case StructureLoop: id = MessageId::LoopWithoutEndloop; break;
    default: return;
    }
    reportSourceMessage(id, QByteArray(), line - 1, SeverityFatal);
}

void suppressStructureMessages()
{
    checks().suppressed = true;
}

bool checkGotoScope(const SymbolEntry *label, const SymbolTable *scope)
{
    // This false comes without a message, the one below with one, so the result alone does not
    // tell whether an error was reported.
    if (label->owner == kUnplacedLabel)
        return false;
    if (label->owner == scope)
        return true;
    reportSourceMessage(MessageId::IllegalGotoJump, QByteArray(), statementLine(), SeverityError);
    return false;
}

void addPendingGoto(SymbolEntry *label, SymbolTable *scope)
{
    StructureCheckState &state = checks();
    // The key is a view of the label's name, not a copy, so the name must outlive the map's entry.
    std::vector<PendingGoto *> &waiting = state.pendingByName[std::string_view(label->name())];
    // One record per name and scope is enough: three GOTOs to one missing label from the same
    // scope give a single message.
    for (const PendingGoto *record : waiting) {
        if (record->scope == scope)
            return;
    }
    auto *record = frontendMake<PendingGoto>();
    record->label = label;
    record->scope = scope;
    record->previous = state.pendingTail;
    if (state.pendingTail)
        state.pendingTail->next = record;
    else
        state.pending = record;
    state.pendingTail = record;
    waiting.push_back(record);
}

void defineLabel(const SymbolEntry *label)
{
    StructureCheckState &state = checks();
    const auto found = state.pendingByName.find(std::string_view(label->name()));
    if (found == state.pendingByName.end())
        return;
    std::vector<PendingGoto *> &waiting = found->second;
    // Records of other scopes are packed to the front while the satisfied ones leave the linked
    // list. With waiting scopes A, B, A and a label placed in A, B moves to index 0 and the vector
    // shrinks to 1.
    size_t kept = 0;
    for (PendingGoto *record : waiting) {
        if (record->scope != label->owner) {
            reportSourceMessage(MessageId::IllegalGotoJump, QByteArray(), statementLine(), SeverityError);
            waiting[kept++] = record;
            continue;
        }
        (record->previous ? record->previous->next : state.pending) = record->next;
        (record->next ? record->next->previous : state.pendingTail) = record->previous;
    }
    waiting.resize(kept);
}

void reportUndefinedGotos()
{
    StructureCheckState &state = checks();
    PendingGoto *record = state.pending;
    // The state is emptied before reporting; the records stay linked through their next pointers,
    // so the loop can still walk them.
    state.pending = nullptr;
    state.pendingTail = nullptr;
    state.pendingByName.clear();
    for (; record; record = record->next)
        reportSourceMessage(MessageId::NoLabelForGoto, QByteArray(record->label->name()), 0, SeverityError);
}

void checkLoopEntry(const SymbolTable *table, const SymbolEntry *routine)
{
    if (!containsSymbol(table, routine))
        return;
    for (const auto *node = static_cast<const IrNode *>(routine->value.code); node; node = nextWhileBuilt(node)) {
        if (node->type != SP_GOTO || !node->payload)
            continue;
        const auto *jump = static_cast<const LabelPayload *>(node->payload);
        // A label nested deeper than its jump is reported: label depth 2 from block depth 1 is,
        // depth 1 from 2 is not.
        if (jump->label && labelDepth(jump->label) > jump->blockDepth)
            reportSourceMessage(MessageId::InadmissibleLoopEntry, QByteArray(), node->line, SeverityError);
    }
}
