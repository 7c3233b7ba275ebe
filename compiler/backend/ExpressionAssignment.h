#pragma once

struct Operand;

// The assignments of expression code: an operator tree walked into the work register, and the
// register stored into the assignment's target.

// An assignment step; `t` the working type the caller offers.
void evaluateAssignment(const Operand *step, int t);
// A work-register step: its value computed into the work register and, when the step stores,
// stored into `target`. Returns the type the register then holds.
int evaluateWorkRegisterStep(const Operand *value, const Operand *target, int t);
