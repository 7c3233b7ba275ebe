#pragma once

struct NameKey;
struct SymbolEntry;
struct SymbolTable;

struct ScopeNode
{
    SymbolEntry *owner; // null for the global scope
    SymbolTable *table;
    ScopeNode *outer;
};

void clearScopes();
// A null table makes a new scope table.
void pushScope(SymbolTable *table, SymbolEntry *owner);
void popScope();
int scopeDepth();
SymbolTable *innermostTable();
SymbolEntry *innermostOwner();
SymbolTable *globalTable();

SymbolEntry *declareName(const char *name);
SymbolEntry *lookupName(const char *name, bool declareIfMissing);
// The same for a name whose length and key are known: the scanner makes them once it has read it.
SymbolEntry *lookupName(const char *name, int length, const NameKey &key, bool declareIfMissing);
SymbolEntry *promoteToOuterScope(SymbolEntry *entry);
// Searches the scopes from the innermost outwards without declaring or reporting.
SymbolEntry *findInScopes(const char *name);
SymbolEntry *findInScopes(const char *name, int length, const NameKey &key);
