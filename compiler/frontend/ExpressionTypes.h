#pragma once

#include "frontend/TokenCodes.h"

#include <cstdint>

struct Operand;
struct SymbolEntry;
struct TypeDescriptor;

// Type helpers shared by the parser, the layout and the code generator.
constexpr bool isConstantKind(int symbolKind)
{
    return symbolKind == SP_Num || symbolKind == SP_DataLabel;
}
bool isComparisonCode(int operatorCode);
bool isDimensionLink(int typeCode);
bool isStringOperandKind(int symbolKind);

// The type code of a symbol (2 without a type) and of an array's elements.
int typeCodeOf(const SymbolEntry *symbol);
int elementType(const SymbolEntry *symbol);
// The declared length of a string array's elements, found below its dimensions: fixed by the
// declaration, so the parser and the code generator read the same value.
uint32_t stringElementLength(const SymbolEntry *array);

// The type code 0..3 of an expression tree, from its leaves left to right: the widest, except
// that a call with a declared result type sets the type that later leaves widen.
int expressionResultType(const Operand *root, bool smallestStart);
// The same for a tree as the parser made it, from the type bits that its operators took when
// they were made (OperatorTypeCode): valid until anything relinks the tree or changes the
// type of a symbol in it, as folding does, and as a CALL argument's constant made long and a
// temporary taken again are, after the parser read their expressions' types.
int builtExpressionType(const Operand *root);
// The type bits of an operator over the operands.
uint8_t operatorTypeFlags(const Operand *left, const Operand *right);

int builtinStringLength(const char *name);
// Bytes to reserve for the string value of an expression list.
int32_t stringResultLength(const Operand *value);
bool isPlainStringFunction(const char *name);

enum StringAssignmentKind {
    StringAppend = 1,
    StringInitialise = 2,
    StringThroughTemporary = 4,
};
int stringAssignmentKind(const Operand *target, const Operand *value);
bool sameElement(const Operand *a, const Operand *b);
