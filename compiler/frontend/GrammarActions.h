#pragma once

#include "frontend/DeclarationActions.h"

struct SymbolEntry;

// The generated parser: 0 when the program was accepted, 1 when error recovery reached the
// end of the input or emptied its stack, 2 when its stack was exhausted.
int parseProgram();

// The parser's error report: classifies the token at which the error was found.
void reportSyntaxError();

// Actions of the program structure that the parser runs in every compile.
void openRoutine(SymbolEntry *routine, int kind);
// At END: appends the end node, stores the routine's chain in its symbol, leaves its scope.
void finishRoutine(int endNodeKind);
// After the routine's header line: its first line, which the code generator's line table
// and empty routines refer to.
void beginRoutineBody();
// Declarations give their names the kinds that the scanner hands back for them later.
void beginDeclaration(int kind, SymbolEntry *typeName);
void declareFifoName(SymbolEntry *name);
void beginParameters();
void endParameters();
void endDeclaration();
void finishProgram();

// Blocks: FOR and LOOP also count the loop nesting that labels and jumps are checked by.
void openLoopBlock(int structureKind);
void closeLoopBlock();
// A label line: the label is placed in the innermost scope at the current loop nesting.
void placeLabelStatement(SymbolEntry *label);
void gotoStatement(SymbolEntry *label);
