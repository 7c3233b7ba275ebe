#pragma once

struct SymbolTable;

// Fills the run file's symbol slots from the global table and the tables of the tasks and
// subroutines, and gives the line table's procedure starts their slot indices.
void buildSymbolTable(const SymbolTable *globals);
