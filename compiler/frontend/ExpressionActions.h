#pragma once

#include <cstdint>

struct IrNode;
struct Operand;
struct SymbolEntry;

// Actions of the expression, condition and assignment rules of the grammar. Values are
// Operand trees; statements that evaluate an expression bracket it with beginValue and
// finishValue (or beginCondition and finishCondition for IF and WHILE), which hand back the
// node that stands for the value.

void beginValue();
// Reports a REAL where an integer is required and returns the value's result node.
IrNode *finishValue(Operand *value, int line);

void beginCondition();
// The condition's result node, taking the line of the innermost open IF or WHILE.
IrNode *finishCondition(Operand *condition);

// Numeric levels.
Operand *completeExpression(Operand *value);
Operand *notExpression(Operand *value);
Operand *logicalOperation(int operatorCode, Operand *left, Operand *right);
Operand *comparison(int operatorCode, Operand *left, Operand *right);
Operand *sumOperation(int operatorCode, Operand *left, Operand *right);
Operand *productOperation(int operatorCode, Operand *left, Operand *right);
void openParenthesis();
Operand *closeParenthesis(Operand *inner);
Operand *unaryMinus(Operand *operand);
// The operand behind a run of signs holding minusCount minus signs.
Operand *applySigns(intptr_t minusCount, Operand *operand);
Operand *constantOperand(SymbolEntry *constant);

// Function calls inside expressions.
void beginFunctionCall();
Operand *finishFunctionCall(SymbolEntry *function, Operand *arguments);
Operand *finishStringFunctionCall(SymbolEntry *function, Operand *arguments);

// String levels.
Operand *stringConcatenation(Operand *left, Operand *right);
Operand *stringComparison(int operatorCode, Operand *left, Operand *right);
Operand *stringLogicalOperation(int operatorCode, Operand *left, Operand *right);
Operand *stringCondition(Operand *condition);
Operand *stringConstantOperand(SymbolEntry *constant);

// Variables and indices.
Operand *variableOperand(SymbolEntry *variable, int kind);
void openIndexList(SymbolEntry *array);
Operand *closeIndexList(SymbolEntry *array, Operand *indices);
Operand *arrayWithoutIndexes(SymbolEntry *array);
Operand *indexElement(Operand *index);
Operand *appendIndex(Operand *list, Operand *index);
void indexedSimpleVariable();
Operand *indexedStringVariable(SymbolEntry *variable);

// Assignments and procedure calls as statements.
void beginNumericAssignment(Operand *target);
void finishNumericAssignment(Operand *target, Operand *value);
void beginStringAssignment(Operand *target);
void finishStringAssignment(Operand *target, Operand *value);
void beginProcedureCall();
void finishProcedureCall(SymbolEntry *function, Operand *arguments);

// Actual arguments.
void beginArguments();
void endArguments();
Operand *numericArgument(Operand *value);
Operand *stringArgument(Operand *value);
Operand *fifoArgument(SymbolEntry *fifo);
Operand *appendArgument(Operand *list, Operand *element);
