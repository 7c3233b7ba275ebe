/*
 * Writes operand descriptors to the end of the current area: a type byte that tells how the
 * operand is reached, followed by a size, an address, a frame offset or the value itself. The
 * storage class picks the form, so globals carry a 4-byte address while locals and references
 * carry a 2-byte frame offset. Global addresses go through emitRamAddress, which notes their
 * positions when a library is built; an address appended in another way would not be moved with
 * the library's RAM.
 */
#include "backend/OperandEncoding.h"

#include "backend/BackendState.h"
#include "sysfiles/ModuleGeneration.h"

#include <cstring>

namespace {

constexpr uint8_t immediate = 0x20;
constexpr uint8_t stringConstant = 0x68;
constexpr uint8_t globalString = 0x48;
// Each local tag is its global counterpart with 0x80 added: 0x48 and 0xC8, 0x40 and 0xC0, 0x58 and
// 0xD8, 0x4C and 0xCC.
constexpr uint8_t localString = 0xC8;
constexpr uint8_t referenceParameter = 0xA1;
constexpr uint8_t fifo = 0x54;
constexpr uint8_t globalNumeric = 0x40;
constexpr uint8_t localNumeric = 0xC0;
constexpr uint8_t globalArray = 0x58;
constexpr uint8_t localArray = 0xD8;
constexpr uint8_t globalStringArray = 0x4C;
constexpr uint8_t localStringArray = 0xCC;
constexpr uint8_t noOperand = 0;
constexpr uint8_t arrayDescriptorMarker = 0xAD;
// Level 0 holds the element size, which leaves room for seven dimensions. The levels start at byte
// 14 and take 8 bytes each: 14 + 8 * 8 = 78, the size of the descriptor.
constexpr int arrayLevels = 8;

// The width of the size field depends on the target generation, so string descriptors have no
// fixed length.
void emitStringSize(uint32_t size)
{
    appendValue(size, ModuleGenerations::stringLengthWidth(backend().target.generation));
}

} // namespace

void emitRamAddress(uint32_t address)
{
    // The position must be taken before the append, so that it points at the first of the four
    // address bytes.
    if (backend().target.library)
        backend().operandRelocations.append(currentArea().writePosition());
    appendValue(address, 4);
}

// Any code outside the four numeric types, -1 included, gives 0: no value bytes in an immediate
// and element size 0 in an array descriptor.
uint32_t typeClassSize(int typeCode)
{
    switch (typeCode) {
    case TypeByte: return 1;
    case TypeWord: return 2;
    case TypeLong: return 4;
    case TypeReal: return 8;
    default: return 0;
    }
}

void emitRealImmediate(double value)
{
    // Copying the bytes keeps the exact bit pattern of the double; a cast to an integer would
    // convert the number instead.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    currentArea().emitByte(MemoryArea::Append, immediate | TypeReal);
    appendValue(bits, 8);
}

// Tag and value share one integer with the tag in the lowest byte. 300 without a requested type
// becomes a word and is written as 21 2C 01; -1 becomes a long, 22 FF FF FF FF. A requested type
// is taken without a range test, so 300 as a byte keeps only 2C.
void emitNumericImmediate(int64_t value, int requestedType)
{
    if (requestedType == TypeReal) {
        emitRealImmediate(double(value));
        return;
    }
    int type = requestedType;
    if (type < TypeByte || type > TypeLong)
        type = (value >= 0 && value <= 255) ? TypeByte : (value >= 256 && value <= 65535) ? TypeWord
                                                                                          : TypeLong;
    // At most 4 bytes of value: the tag and the value go in as one append.
    appendValue(uint64_t(immediate | type) | uint64_t(value) << 8, 1 + int(typeClassSize(type)));
}

void emitStringConstantOperand(uint32_t size, uint32_t address)
{
    currentArea().emitByte(MemoryArea::Append, stringConstant);
    emitStringSize(size);
    emitRamAddress(address);
}

void emitStringVariableOperand(int storageClass, uint32_t size, uint32_t addressOrOffset)
{
    MemoryArea &area = currentArea();
    switch (storageClass) {
    case StorageClass::global:
        area.emitByte(MemoryArea::Append, globalString);
        emitStringSize(size);
        emitRamAddress(addressOrOffset);
        break;
    case StorageClass::local:
        area.emitByte(MemoryArea::Append, localString);
        emitStringSize(size);
        appendValue(addressOrOffset, 2);
        break;
    case StorageClass::reference:
        // A reference carries only its frame offset, without the size field that global and local
        // strings have.
        area.emitByte(MemoryArea::Append, referenceParameter);
        appendValue(addressOrOffset, 2);
        break;
    default:
        area.emitByte(MemoryArea::Append, 0);
        emitStringSize(size);
        appendValue(addressOrOffset, 2);
        break;
    }
}

void emitNumericVariableOperand(int storageClass, int typeCode, uint32_t addressOrOffset)
{
    MemoryArea &area = currentArea();
    // The mask keeps the code within the low five bits, so it cannot disturb the addressing kind
    // above them.
    const uint8_t type = uint8_t(typeCode & 0x1F);
    switch (storageClass) {
    case StorageClass::global:
    // A static variable has a fixed RAM address like a global, so both share one form.
    case StorageClass::staticVariable:
        area.emitByte(MemoryArea::Append, globalNumeric | type);
        emitRamAddress(addressOrOffset);
        break;
    case StorageClass::local:
        area.emitByte(MemoryArea::Append, localNumeric | type);
        appendValue(addressOrOffset, 2);
        break;
    case StorageClass::reference:
        area.emitByte(MemoryArea::Append, referenceParameter);
        appendValue(addressOrOffset, 2);
        break;
    default:
        area.emitByte(MemoryArea::Append, noOperand);
        break;
    }
}

void emitWholeArrayOperand(int storageClass, bool stringArray, int elementType, uint32_t addressOrOffset)
{
    MemoryArea &area = currentArea();
    const uint8_t type = uint8_t(elementType & 0x1F);
    switch (storageClass) {
    case StorageClass::global:
        area.emitByte(MemoryArea::Append, stringArray ? globalStringArray : uint8_t(globalArray | type));
        emitRamAddress(addressOrOffset);
        break;
    case StorageClass::local:
        area.emitByte(MemoryArea::Append, stringArray ? localStringArray : uint8_t(localArray | type));
        appendValue(addressOrOffset, 2);
        break;
    case StorageClass::reference:
        area.emitByte(MemoryArea::Append, referenceParameter);
        appendValue(addressOrOffset, 2);
        break;
    default:
        area.emitByte(MemoryArea::Append, noOperand);
        break;
    }
}

// Unlike emitNumericImmediate, the width follows the type and not the value: 5 as a word is
// written as 21 05 00.
void emitTypedImmediate(int typeCode, int64_t value)
{
    currentArea().emitByte(MemoryArea::Append, uint8_t(immediate | (typeCode & 0x1F)));
    appendValue(uint64_t(value), int(typeClassSize(typeCode)));
}

void emitFifoOperand(int elementType, uint32_t address)
{
    currentArea().emitByte(MemoryArea::Append, uint8_t(fifo | (elementType & 0x1F)));
    emitRamAddress(address);
}

uint32_t emitArrayDescriptor(const ArrayShape &shape)
{
    uint8_t bytes[arrayDescriptorSize] = {};
    bytes[0] = arrayDescriptorMarker;
    const bool typed = shape.elementType >= 0;
    const uint8_t type = uint8_t(typed ? shape.elementType & 0x1F : 0);
    // An untyped array gets the same tag as one of type code 2. For a storage class other than
    // global and local the byte stays 0.
    if (shape.storageClass == StorageClass::global)
        bytes[1] = shape.isStringArray ? 0x4C : typed ? uint8_t(0x58 | type)
                                                      : 0x5A;
    else if (shape.storageClass == StorageClass::local)
        bytes[1] = shape.isStringArray ? 0xCC : typed ? uint8_t(0xD8 | type)
                                                      : 0xDA;
    bytes[2] = uint8_t(shape.dimensions.size());
    bytes[3] = 2;

    uint32_t count = 1;
    for (uint32_t dimension : shape.dimensions)
        count *= dimension;
    uint32_t elementSize = typeClassSize(shape.elementType);
    // The byte size covers the whole array: 60 bytes in 6 elements give 10, and a global array
    // adds 2 to make 12.
    if (shape.isStringArray) {
        // An array without elements has no element size to divide out.
        elementSize = count ? shape.stringArrayByteSize / count : 0;
        if (shape.storageClass == StorageClass::global)
            elementSize += 2;
    }
    const auto put = [&bytes](int at, uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes[at + i] = uint8_t(value >> (8 * i));
    };
    put(4, elementSize, 2);
    put(6, count, 4);
    put(10, count * elementSize, 4);
    put(14, elementSize, 4);
    put(18, elementSize, 4);
    // Levels run from the last dimension to the first, each with its count and the bytes spanned
    // so far. Words declared 3 by 5 have element size 2, then 5 with 10, then 3 with 30, which
    // equals the total at byte 10. Unused levels stay 0.
    uint32_t product = elementSize;
    int level = 1;
    for (auto dimension = shape.dimensions.rbegin(); dimension != shape.dimensions.rend() && level < arrayLevels; ++dimension, ++level) {
        product *= *dimension;
        put(14 + 8 * level, *dimension, 4);
        put(18 + 8 * level, product, 4);
    }
    // Read before the append, which moves the current address past the descriptor.
    const uint32_t address = currentArea().currentAddress();
    currentArea().appendBytes(MemoryArea::Append, bytes, arrayDescriptorSize);
    return address;
}
