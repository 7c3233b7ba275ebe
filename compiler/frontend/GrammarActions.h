#pragma once

#include "frontend/DeclarationActions.h"

struct IrNode;
struct Operand;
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
// The FIFO's entry, moved to the scope around its routine; null for a name in use.
SymbolEntry *declareFifoName(SymbolEntry *name);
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

// FOR: the loop variable, start, end and step each evaluated on their own; the body is a
// chain of its own, like the bodies of every block.
void beginFor();
void setForVariable(Operand *variable);
void setForStart(Operand *value);
void setForEnd(Operand *value);
// Without STEP the loop counts by the constant 1.
void setForStep(Operand *value);
void finishFor(int direction, int nextLine);
void beginLoop();
void setLoopCount(Operand *count);
void finishLoop(int endLine);
// IF and WHILE.
void beginConditionBlock(int type, int structureKind);
void setBlockCondition(IrNode *condition);
void switchToElse();
void finishConditionBlock(bool elsePart, int endLine);
// SWITCH and SWITCHI: case labels are records {value operand, body, next}.
void beginSwitch(int type);
void setSwitchSelector(Operand *selector, bool numeric);
// Null when the constant does not suit the selector (`skipLine` then says the line goes).
Operand *caseValue(SymbolEntry *constant, bool negated, bool *skipLine);
void *caseLabel(Operand *value, IrNode *body);
void *appendCaseLabel(void *list, void *label);
void setCaseLabels(void *labels);
void finishSwitch();

void beginCall();
void finishCall(SymbolEntry *subroutine, Operand *arguments);
// False outside a subroutine (reported): the line is abandoned.
bool returnStatement();
// Statements without operands: NOP, the system calls, the test tokens.
void simpleStatement(int type);
void beginWait();
void finishWait(int type, Operand *value);

// Statements with several parameters record their line once, then evaluate each parameter.
void beginParameterStatement();
void beginParameter();
IrNode *finishParameterValue(Operand *value);
void shutDownStatement(IrNode *port, IrNode *mask, IrNode *state);
// "MAIN" cannot be started, stopped or left: reported, and the statement names no task.
void taskStatement(int type, SymbolEntry *task, IrNode *priority);
void interruptStatement(int type, SymbolEntry *task, IrNode *first, IrNode *second, IrNode *third);
void interruptTaskDeclared();
// False when the statement does not belong where it stands, or names a handler that takes
// parameters: the line is abandoned.
bool errorHandlerStatement(int type, SymbolEntry *label, SymbolEntry *subroutine);
// A jump target {label, loop depth, block number}, checked like a GOTO.
void *newLabelReference(SymbolEntry *label);
