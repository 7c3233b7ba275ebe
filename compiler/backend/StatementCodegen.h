#pragma once

#include <cstdint>

struct IrNode;
struct SymbolEntry;

// The statement level of the code generator: walks a chain of intermediate-code
// statements and emits the module code of each into the current memory area.
struct StatementCodegenState
{
    int currentLine = 0;
    int currentTaskIndex = 0;
};

StatementCodegenState &statementCodegen();

// Generates the chain from `first` on; returns the current line.
int vGenStat(IrNode *first);
// Generates every task and every called subroutine along the declaration order that starts
// at `first`, until an error has been reported.
void generateProgram(SymbolEntry *first);
