/*
 * Makes the operand stack that the backend state holds, with room for 256 pointers from the
 * current arena, cleared to null.
 */
#include "backend/ExpressionNodeStack.h"

#include "backend/BackendState.h"
#include "common/Arena.h"

#include <cstring>

void newNodeStack()
{
    ExpressionNodeStack &stack = expressionNodeStack();
    const int bytes = int(sizeof(Operand *)) * ExpressionNodeStack::kCapacity;
    Arena *arena = currentArena();
    stack.entries = arena ? reinterpret_cast<Operand **>(arena->allocateAligned(bytes, int(alignof(Operand *)))) : nullptr;
    // Without an arena the entries stay null.
    if (stack.entries)
        std::memset(stack.entries, 0, size_t(bytes));
    stack.count = 0;
}

ExpressionNodeStack &expressionNodeStack()
{
    return backend().nodeStack;
}
