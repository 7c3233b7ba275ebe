#pragma once

#include "common/RecordLink.h"

#include <vector>

struct IrNode;
struct Operand;

// Post-order without recursion: each entry of the work stack is a slot that holds a subtree.
struct PendingFold
{
    RecordLink<void> *slot;
    bool childrenDone;
};

struct ConstantFoldingState
{
    // The line of the statement being folded: its messages name it, not the end of the source.
    int line = 0;
    // The work stack's room, taken over by each expression from the last.
    std::vector<PendingFold> spareStack;
};

// Folds the constant parts of every expression of a statement chain in place.
void foldStatements(IrNode *chain);
// Folds one expression; the root may be replaced. A tree is looked at only when newOperand
// marked its root as having something to fold.
void foldExpression(Operand *&root);
// The decimal places a REAL constant needs: the smallest n up to 64 for which x * 10^n is whole.
int decimalPlaces(double x);
