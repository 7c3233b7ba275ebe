#pragma once

#include "common/RecordLink.h"

#include <cstdint>
#include <unordered_map>

struct SymbolEntry;

enum TypeCode : int32_t {
    TypeByte = 0,
    TypeWord = 1,
    TypeLong = 2,
    TypeReal = 3,
    TypeString = 4,
    TypeFifo = 6,
    TypeArray = 15,
};

struct TypeDescriptor
{
    int32_t code;
    int32_t size; // -1 while not computed
    double upper; // scalar codes
    double lower;
    RecordLink<void> indexType; // compound codes: a range TypeDescriptor, or a FIFO's element record
    RecordLink<TypeDescriptor> elementType;
};
static_assert(sizeof(TypeDescriptor) == 32, "a type descriptor fits 32 bytes");

struct BasicTypes
{
    TypeDescriptor *byteType;
    TypeDescriptor *wordType;
    TypeDescriptor *longType;
    TypeDescriptor *realType;
    TypeDescriptor *stringsType;
    // The index range of string types by length: nothing changes a range once it is made, so
    // the strings of one length share it.
    std::unordered_map<int32_t, TypeDescriptor *> stringRanges;
};

// The codes 8 to 36 in steps of 4: a parameter that takes a set of argument kinds, loaded by
// its typed access as a string is.
inline bool isVectorTypeCode(int typeCode)
{
    return typeCode >= 8 && typeCode <= 36 && typeCode % 4 == 0;
}

TypeDescriptor *newTypeDescriptor(int32_t size, int32_t code, SymbolEntry *owner);
TypeDescriptor *makeRangeType(int32_t size, int32_t code, double upper, double lower, SymbolEntry *owner, bool create);
// A STRING type of the given length: a one-byte index range up to the length, which the
// strings of that length share, and BYTE elements.
TypeDescriptor *newStringType(int32_t length, SymbolEntry *owner);
// Makes the type what newStringType makes for the length, in place: for a type that only one
// variable reads.
void retypeString(TypeDescriptor *type, int32_t length);

// Enters BYTE, WORD, LONG, REAL and STRINGS as type names into the innermost scope.
void initBasicTypes();
const BasicTypes &basicTypes();
