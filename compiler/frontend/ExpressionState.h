#pragma once

struct IrNode;
struct Operand;
struct SymbolEntry;

// What the actions of expressions, conditions and assignments keep between reductions.
struct ExpressionState
{
    bool conditionActive = false; // an IF or WHILE condition is being parsed
    bool comparisonSeen = false;
    bool insideArguments = false;
    int expressionType = 2;             // 0 BYTE .. 3 REAL, of the expression or target just parsed
    Operand *typedExpression = nullptr; // the completed value whose type expressionType holds
    int expectedType = 2;
    int currentResultType = 2;
    IrNode *expressionResult = nullptr;
    int openListLevel = -1; // saved node lists below the open expression; -1 when none is open
    IrNode *arrayTargetMarker = nullptr;
    IrNode *callArgumentChain = nullptr;
};
