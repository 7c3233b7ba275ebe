#pragma once

struct IrNode;
struct SymbolEntry;

// While a routine is parsed, its nodes lie in the arena's scratch area, each behind the link to
// its successor, as the parser splices its lists. When the routine ends, every chain moves into
// an array of its own among the routine's records, where a node's successor follows it: a node
// needs no link, and the scratch area serves again.

// Moves the chain that begins at head, and every chain that its nodes' payloads hold, into
// arrays; returns the first node of the chain's array, or null for a chain left empty. Where
// `folded`, constant folding walks the chain later: the markers of array targets, which nothing
// after the parse reads there, stay behind.
IrNode *compactChain(IrNode *head, bool folded);
// The routine's statements and every chain below them, from its code's head on; then the
// scratch area serves the next routine.
void compactRoutine(SymbolEntry *routine);
