#pragma once

#include <cstdint>

struct IrNode;
struct Operand;
struct SymbolEntry;

// The expression protocol: beginExpression before an expression that a statement evaluates,
// finishExpression after it. The code of the expression is collected in its own node list;
// expressionResult() is then the node that stands for the value.
enum FinishMode {
    FinishValue = 0,         // an ordinary value
    FinishSimpleTarget = 1,  // the value of an assignment to a simple variable
    FinishArrayTarget = 2,   // the value of an assignment to an array element
    FinishStringElement = 3, // a string-array element read by INPUT
};

void beginExpression();
// 1 when the value needs code, 0 when it is a plain operand (then expressionResult() is a
// free-standing SP_Immediate_VALUE node).
int finishExpression(Operand *value, int line, int mode);
IrNode *expressionResult();
// Whether a finished value is a string (a comparison of strings is a number).
bool isStringValue(Operand *value);
// Restores the node list that was selected before the open expression began.
void closeExpressionList();
// After a syntax error inside a statement: the lists, temporaries and flags of an
// expression left open are given back.
void abandonExpression();

// Temporary kinds are SP_TempVar or SP_TempStrVar; allocation mode 1 for call arguments,
// 2 otherwise (the tag with which they are released).
Operand *assignToTemporary(Operand *value, int kind, int allocationMode, int line);
void buildStringAssignment(Operand *target, Operand *value, int line);
// The SP_Comma element of one actual argument.
Operand *makeArgument(Operand *argument, int temporaryKind);
// NOT is ("1", SP_Num, SP_XOR, value, null); unary minus ("0", SP_Num, SP_Minus, null, value).
Operand *newConstantOperator(const char *text, int constantKind, int operatorCode, Operand *left, Operand *right);
IrNode *newProcedureCallNode(SymbolEntry *function, Operand *arguments, int type, int line);
// Checks a call of a built-in function; a whole array among the arguments counts as
// ARRAY(Num) or ARRAY(String) for the check. The result of resolveCall.
int resolveBuiltinCall(Operand *arguments, const char *name);
IrNode *newFwrStartNode();

// The array-target marker belongs to one statement only.
void endOfStatement();
// Releases the numeric and string temporaries of a statement.
void releaseStatementTemporaries();
