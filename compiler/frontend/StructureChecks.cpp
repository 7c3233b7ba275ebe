#include "frontend/StructureChecks.h"
#include "common/MessageIds.h"

#include "common/CompilerState.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#include <cstring>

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

bool sameName(const SymbolEntry *a, const SymbolEntry *b)
{
    return a == b || (a && b && std::strcmp(a->name, b->name) == 0);
}

} // namespace

void pushStructure(int kind)
{
    auto *record = frontendMake<OpenStructure>();
    record->kind = uint8_t(kind);
    record->line = compilerState().currentLine;
    record->next = checks().open;
    checks().open = record;
}

void popStructure(int kind)
{
    StructureCheckState &state = checks();
    if (!state.open)
        return;
    if (state.open->kind == kind) {
        state.open = state.open->next;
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
    if (label->owner == kUnplacedLabel)
        return false;
    if (label->owner == scope)
        return true;
    reportSourceMessage(MessageId::IllegalGotoJump, QByteArray(), statementLine(), SeverityError);
    return false;
}

void addPendingGoto(SymbolEntry *label, SymbolTable *scope)
{
    PendingGoto **link = &checks().pending;
    for (; *link; link = &(*link)->next) {
        if ((*link)->scope == scope && sameName((*link)->label, label))
            return;
    }
    auto *record = frontendMake<PendingGoto>();
    record->label = label;
    record->scope = scope;
    *link = record;
}

void defineLabel(const SymbolEntry *label)
{
    PendingGoto **link = &checks().pending;
    while (*link) {
        PendingGoto *record = *link;
        if (!sameName(record->label, label)) {
            link = &record->next;
            continue;
        }
        if (record->scope == label->owner) {
            *link = record->next;
            continue;
        }
        reportSourceMessage(MessageId::IllegalGotoJump, QByteArray(), statementLine(), SeverityError);
        link = &record->next;
    }
}

void reportUndefinedGotos()
{
    PendingGoto *record = checks().pending;
    checks().pending = nullptr;
    for (; record; record = record->next)
        reportSourceMessage(MessageId::NoLabelForGoto, QByteArray(record->label->name), 0, SeverityError);
}

void checkLoopEntry(const SymbolTable *table, const SymbolEntry *routine)
{
    if (!containsSymbol(table, routine))
        return;
    for (const auto *node = static_cast<const IrNode *>(routine->value.code); node; node = node->next) {
        if (node->type != SP_GOTO || !node->payload)
            continue;
        const auto *jump = static_cast<const LabelPayload *>(node->payload);
        if (jump->label && jump->label->extra > jump->blockDepth)
            reportSourceMessage(MessageId::InadmissibleLoopEntry, QByteArray(), node->line, SeverityError);
    }
}
