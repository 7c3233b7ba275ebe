#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SymbolEntry;
struct SymbolTable;

enum StructureKind : uint8_t {
    StructureIf = 1,
    StructureFor = 2,
    StructureSwitch = 3,
    StructureWhile = 4,
    StructureLoop = 5,
};

struct OpenStructure
{
    uint8_t kind;
    int32_t line; // the scanner's line when the structure was opened
    OpenStructure *next;
};

struct PendingGoto
{
    SymbolEntry *label;
    SymbolTable *scope;
    PendingGoto *next;
    PendingGoto *previous;
};

struct StructureCheckState
{
    OpenStructure *open;  // innermost first
    OpenStructure *spare; // closed records, taken again by the next openings
    bool suppressed;      // set by a syntax error: the structures it broke are not reported
    PendingGoto *pending; // in the order of adding
    PendingGoto *pendingTail;
    // The waiting GOTOs of each label name, in the order of adding: a label looks only at its own.
    std::unordered_map<std::string_view, std::vector<PendingGoto *>> pendingByName;
};

void pushStructure(int kind);
// Closes the innermost structure when it has this kind; otherwise reports the innermost.
void popStructure(int kind);
void closeAllStructures();
void reportOpenStructure(int kind, int line);
void suppressStructureMessages();

// False when the label is not placed yet or is placed in another scope (reported).
bool checkGotoScope(const SymbolEntry *label, const SymbolTable *scope);
void addPendingGoto(SymbolEntry *label, SymbolTable *scope);
// The label was placed in its scope: the GOTOs waiting for it there are satisfied.
void defineLabel(const SymbolEntry *label);
void reportUndefinedGotos();
// Jumps from outside into a loop body of the routine's statements.
void checkLoopEntry(const SymbolTable *table, const SymbolEntry *routine);
