#pragma once

#include <cstdint>

struct IrNode;
struct Operand;

// Native code of expressions, assignments and procedure calls, assembled from the
// instruction records of the system image. Each generator takes the node of its kind and
// returns the last node it used; the statement walk goes on after it.
IrNode *generateAssignment(IrNode *node);
IrNode *generateExpression(IrNode *node);
// A string expression ends before `stop`, which an item of a device statement's list gives, or
// with its chain.
IrNode *generateStringExpression(IrNode *node, const IrNode *stop = nullptr);
// Whether the chain from this node is the value of a string operand whose function arguments
// are computed first: assignments of numeric temporaries, then a string temporary. Its steps
// go into one block of native code like any string operand, not into statements of their own.
bool startsStringOperand(const IrNode *node);
IrNode *generateProcedureCall(IrNode *node);
void emitImmediateOperand(IrNode *node);
// A CALL's operand for an array element: code that computes the element's address, published
// with the element's type.
void emitElementReference(const Operand *element);
// The code a CALL runs once it has pushed the callee's frame of `frameShift` bytes: the
// assignments of the chain after its opening node, which compute the arguments.
void emitCallArgumentCode(IrNode *start, uint32_t frameShift);

// Forgets the last compile's state: its condition mode and what it learnt of its system image.
void resetExpressionCodegen();
// Condition mode: the statements of an IF or WHILE condition are being generated.
void setConditionMode(bool on);
