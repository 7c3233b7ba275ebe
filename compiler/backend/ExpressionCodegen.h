#pragma once

struct IrNode;

// Native code of expressions, assignments and procedure calls, assembled from the
// instruction records of the system image. Each generator takes the node of its kind and
// returns the last node it used; the statement walk goes on after it.
IrNode *generateAssignment(IrNode *node);
IrNode *generateExpression(IrNode *node);
IrNode *generateStringExpression(IrNode *node);
IrNode *generateProcedureCall(IrNode *node);
void emitImmediateOperand(IrNode *node);

// Condition mode: the statements of an IF or WHILE condition are being generated.
void setConditionMode(bool on);
