#pragma once

#include "frontend/TypeDescriptor.h"

#include <cstdint>
#include <vector>

// Operand descriptors inside framed instructions: a type byte (addressing kind in the
// high bits, type code in the low five), then the value fields.
namespace StorageClass {
constexpr int global = 0;
constexpr int local = 1;
constexpr int reference = 2;
constexpr int staticVariable = 3;
} // namespace StorageClass

uint32_t typeClassSize(int typeCode);

// Appends the 4-byte RAM address of a global; a library records where it lies, to be moved
// with the library's RAM.
void emitRamAddress(uint32_t address);

// A numeric constant: REAL as 0x23 and its double; with a requested type 0..3 in that
// type's size; else the smallest of 0x20 (0..255), 0x21 (..65535), 0x22 (4 bytes).
void emitNumericImmediate(int64_t value, int requestedType = -1);
void emitRealImmediate(double value);

void emitStringConstantOperand(uint32_t size, uint32_t address);
// A string variable or temporary of a storage class: size, then address or frame offset.
void emitStringVariableOperand(int storageClass, uint32_t size, uint32_t addressOrOffset);
void emitFifoOperand(int elementType, uint32_t address);
// A numeric variable of a storage class: 0 and 3 by address, 1 by frame offset, 2 through
// its reference; any other class only the type byte 0.
void emitNumericVariableOperand(int storageClass, int typeCode, uint32_t addressOrOffset);
// A whole array: numeric ones carry their element type, string arrays none.
void emitWholeArrayOperand(int storageClass, bool stringArray, int elementType, uint32_t addressOrOffset);
// A value known at compile time in the width of its type (REAL: 8 bytes of the integer).
void emitTypedImmediate(int typeCode, int64_t value);

struct ArrayShape
{
    int storageClass = StorageClass::global;
    int elementType = TypeLong; // -1: without type
    bool isStringArray = false;
    uint32_t stringArrayByteSize = 0;
    std::vector<uint32_t> dimensions; // declared counts, first to last
};

constexpr int arrayDescriptorSize = 78;
// Appends the 78-byte array descriptor and returns the address of its first byte.
uint32_t emitArrayDescriptor(const ArrayShape &shape);
