#pragma once

#include <cstdint>

struct IrNode;

// Statements that hand their operands to one routine of the module's runtime: task control,
// interrupts, waits, bits, SHUT_DOWN, the one-word system calls and the default error
// handlers. Each becomes one framed instruction.
bool isRuntimeStatement(int type);
void generateRuntimeStatement(IrNode *node);

// The target of an error handler: a mode byte (26 inactive, 126 reset, 96 a label, 202 a
// subroutine) and what the mode needs. No record stands for the inactive handler.
void emitErrorHandlerTarget(uint8_t mode, void *target, int line);
