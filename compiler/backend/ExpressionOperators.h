#pragma once

struct Operand;

// The operators of expression code: an operand combined with the work register by the
// operator's record, or through the second register by its register form, or, where the
// module offers neither, by the built-in function of the operator's name.

// `t` the working type.
void emitOperator(const Operand *operand, int t, int operatorCode);

bool isBitwiseOperator(int operatorCode);
