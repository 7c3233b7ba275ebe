#pragma once

struct IrNode;
struct Operand;

// Folds the constant parts of every expression of a statement chain in place.
void foldStatements(IrNode *chain);
// Folds one expression; the root may be replaced. A tree is looked at only when newOperand
// marked its root as having something to fold.
void foldExpression(Operand *&root);
// The decimal places a REAL constant needs: the smallest n up to 64 for which x * 10^n is whole.
int decimalPlaces(double x);
