#pragma once

struct SymbolTable;

// With variable initialisation on: one block per scope that lists its variables class by
// class for the module to clear. Nothing is emitted for a scope without variables.
void generateVarInit(const SymbolTable *scope, bool subroutine);
