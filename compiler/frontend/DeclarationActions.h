#pragma once

#include "frontend/SymbolTable.h"

#include <cstdint>

struct TypeDescriptor;

// One initial value of a ROM constant: a number, or a string constant of which `length`
// bytes count. A constant keeps the chain of its values in its `extra` field.
struct InitialValue
{
    double number;
    const SymbolEntry *text;
    int32_t length;
    InitialValue *next;
};

inline const InitialValue *initialValueOf(const SymbolEntry *entry)
{
    return static_cast<const InitialValue *>(entry->extra);
}

// What an array declaration has collected before its name receives its type.
struct DeclarationInProgress
{
    TypeDescriptor *firstDimension;
    TypeDescriptor *lastDimension;
    uint64_t elementCount;
    TypeDescriptor *elementType;
    SymbolEntry *arrayName;
    InitialValue *firstValue;
    InitialValue *lastValue;
    bool stringValues;
    bool numericValues;
};

void beginConstantDeclaration();
void endConstantDeclaration();
// The CONST keyword followed by a name instead of a type.
void constantWithoutType();

// The numeric value of a constant operand: a number, a task, a DATA label or a ROM constant.
double constantValue(const SymbolEntry *value);
// A value of a declaration must be known when compiling: a ROM constant, not a variable;
// without `realAllowed` no REAL either. Returns the value, or null after the message.
SymbolEntry *checkedConstant(SymbolEntry *value, bool realAllowed);

// Names of simple declarations and formal parameters; `value` is the initial value after
// "=" or null.
void declareListedName(SymbolEntry *name);
void declareInitialisedName(SymbolEntry *name, SymbolEntry *value);
// `length` is the constant in brackets or null, `text` the initial string or null.
void declareStringName(SymbolEntry *name, SymbolEntry *length, SymbolEntry *text);

void beginArrayDeclaration();
void addArrayDimension(SymbolEntry *count);
// A null type name is STRING; `length` the element length in brackets or null.
void setArrayElementType(SymbolEntry *typeName, SymbolEntry *length);
void declareArrayName(SymbolEntry *name);
void addArrayInitialiser(SymbolEntry *value, bool negated);
void addArrayStringInitialiser(SymbolEntry *text);
void finishArrayInitialisers();

// The storage class of a name declared now: 2 for references (VAR and array parameters),
// 1 for value parameters and subroutine locals, 0 elsewhere.
int declaredStorageClass(bool array);
