#pragma once

#include <cstdint>

struct SymbolTable;

// After parsing: the task blocks and stacks, the block of string temporaries, every global
// and task variable's RAM address and every subroutine's frame.
void layoutVariables(SymbolTable *globals, int taskCount, uint32_t stackSize);

// Into the current area, during linking: the string literals (each at its address, with
// its length in front), and the ROM constants of a table and of its routines.
void emitStringLiterals();
void emitFlashConstants(const SymbolTable *table);

// Frame bytes of a subroutine's locals and parameters start behind its fixed part.
constexpr uint32_t frameStartOffset = 17;
