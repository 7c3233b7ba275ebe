#pragma once

#include <cstdint>

struct Operand;

// The operand stack of the expression walks; made once per compile, before the parser runs,
// and given back with the compile arena.
struct ExpressionNodeStack
{
    static constexpr int kCapacity = 256;

    Operand **entries;
    int16_t count;
};

void newNodeStack();
ExpressionNodeStack &expressionNodeStack();
