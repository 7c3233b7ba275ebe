#include "frontend/Scopes.h"

#include "common/MessageIds.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <cstring>

void clearScopes()
{
    forgetRecentlyFound();
    frontendState().scopes.innermost = nullptr;
    frontendState().scopes.spare = nullptr;
    frontendState().scopes.depth = 0;
}

void pushScope(SymbolTable *table, SymbolEntry *owner)
{
    ScopeState &scopes = frontendState().scopes;
    ScopeNode *node = scopes.spare ? scopes.spare : frontendMake<ScopeNode>();
    scopes.spare = nullptr;
    node->owner = owner;
    node->table = table ? table : newSymbolTable(3);
    forgetNamesIn(node->table);
    node->outer = scopes.innermost;
    scopes.innermost = node;
    ++scopes.depth;
}

void popScope()
{
    ScopeState &scopes = frontendState().scopes;
    if (!scopes.innermost) {
        reportSourceMessage(MessageId::ScopeStackEmpty, QByteArray(), 0, SeverityFatalAlso);
        return;
    }
    forgetFoundIn(scopes.innermost->table);
    scopes.spare = scopes.innermost;
    scopes.innermost = scopes.innermost->outer;
    --scopes.depth;
}

int scopeDepth()
{
    return frontendState().scopes.depth;
}

SymbolTable *innermostTable()
{
    ScopeNode *node = frontendState().scopes.innermost;
    return node ? node->table : nullptr;
}

SymbolEntry *innermostOwner()
{
    ScopeNode *node = frontendState().scopes.innermost;
    return node ? node->owner : nullptr;
}

SymbolTable *globalTable()
{
    ScopeNode *node = frontendState().scopes.innermost;
    while (node && node->outer)
        node = node->outer;
    return node ? node->table : nullptr;
}

SymbolEntry *declareName(const char *name)
{
    SymbolTable *table = innermostTable();
    SymbolEntry *entry = symtabFind(table, name);
    if (!entry)
        return insertSymbol(table, SP_Name, name, int(std::strlen(name)));
    switch (entry->kind) {
    case SP_LabelName:
    case SP_StdFunc:
    case SP_StdStrFunc:
        break;
    case SP_Name_FORWARD:
        entry->kind = SP_Name;
        break;
    default:
        reportSourceMessage(MessageId::DoubleDefinitionOfName, QByteArray(name), 0, SeverityError);
        break;
    }
    return entry;
}

SymbolEntry *findInScopes(const char *name)
{
    const int length = int(std::strlen(name));
    return findInScopes(name, length, keyOf(name, length));
}

// Out of line, so that a name found again costs no saved registers.
static __attribute__((noinline)) SymbolEntry *searchScopes(const char *name, int length, const NameKey &key)
{
    for (ScopeNode *node = frontendState().scopes.innermost; node; node = node->outer) {
        if (SymbolEntry *entry = findWithKey(node->table, name, length, key))
            return entry;
    }
    return nullptr;
}

// Inline in lookupName as well, through which the scanner finds most names.
static Q_ALWAYS_INLINE SymbolEntry *findRecentOrSearch(const char *name, int length, const NameKey &key)
{
    // A routine's names are mostly found in an outer scope: a search that no change of a table
    // can have outdated is not made again.
    SymbolEntry *&recent = frontendState().scopes.recentPlace(key.check);
    if (recent && hasName(recent, name, length, key.check))
        return recent;
    SymbolEntry *entry = searchScopes(name, length, key);
    if (entry)
        recent = entry;
    return entry;
}

SymbolEntry *findInScopes(const char *name, int length, const NameKey &key)
{
    return findRecentOrSearch(name, length, key);
}

static bool insideRoutineScope()
{
    SymbolEntry *owner = innermostOwner();
    return owner && (owner->kind == SP_Process || owner->kind == SP_Subroutine);
}

SymbolEntry *lookupName(const char *name, bool declareIfMissing)
{
    const int length = int(std::strlen(name));
    return lookupName(name, length, keyOf(name, length), declareIfMissing);
}

// A declaration inside a routine makes a local name even when an outer one exists.
static __attribute__((noinline)) SymbolEntry *findForRoutineDeclaration(const char *name, int length, const NameKey &key)
{
    SymbolEntry *entry = findWithKey(innermostTable(), name, length, key);
    if (entry)
        return entry;
    for (ScopeNode *node = frontendState().scopes.innermost->outer; node; node = node->outer) {
        SymbolEntry *outer = findWithKey(node->table, name, length, key);
        if (!outer)
            continue;
        if (outer->kind == SP_StdFunc || outer->kind == SP_StdStrFunc)
            reportSourceMessage(MessageId::IllegalUseOfBuiltinName, QByteArray(name), 0, SeverityError);
        else if (outer->kind == SP_TypeId)
            reportSourceMessage(MessageId::IllegalUseOfKeyword, QByteArray(name), 0, SeverityError);
        break;
    }
    return nullptr;
}

// Only the scanner meets a name that nobody declared (the compiler's own names begin with "$"),
// so the name stands on the scanner's line, also when it is the first of a statement.
static __attribute__((noinline)) SymbolEntry *declareMissingVariable(const char *name)
{
    if (frontendState().userVarStrict && name[0] != '$')
        reportScannerMessage(MessageId::UndefinedVariable, QByteArray(name), SeverityError);
    SymbolEntry *entry = declareName(name);
    entry->kind = SP_Variable;
    entry->type = basicTypes().longType;
    entry->size = basicTypes().longType->size;
    entry->value.words[0] = 0;
    entry->storageClass = 0;
    return entry;
}

// The rare ways go out of line, so that a name found costs no saved registers.
SymbolEntry *lookupName(const char *name, int length, const NameKey &key, bool declareIfMissing)
{
    SymbolEntry *entry = frontendState().parser.declaring && insideRoutineScope() ? findForRoutineDeclaration(name, length, key)
                                                                                  : findRecentOrSearch(name, length, key);
    if (entry || !declareIfMissing)
        return entry;
    return declareMissingVariable(name);
}

SymbolEntry *promoteToOuterScope(SymbolEntry *entry)
{
    ScopeNode *inner = frontendState().scopes.innermost;
    if (!entry->owner || !inner || !inner->outer)
        return entry;
    ScopeNode *outer = inner->outer;
    // The new entry belongs to the outer scope: its owner and depth are taken there.
    ScopeState &scopes = frontendState().scopes;
    scopes.innermost = outer;
    --scopes.depth;
    SymbolEntry *moved = insertSymbol(outer->table, entry->kind, entry->name(), entry->nameLength);
    scopes.innermost = inner;
    ++scopes.depth;
    removeSymbol(inner->table, entry);
    return moved;
}
