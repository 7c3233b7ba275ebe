#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

// Framed instructions for the module's interpreter: 0x80, the translated opcode in the
// generation's opcode width, a length field, then the operands. Everything goes into the
// current memory area.
namespace Opcode {
constexpr uint8_t programStart = 4;
constexpr uint8_t taskEnd = 29;
constexpr uint8_t mainRelease = 32;
constexpr uint8_t interruptTaskEnd = 34;
constexpr uint8_t nativeBlock = 48;
constexpr uint8_t ifThenElse = 50;
constexpr uint8_t switchIndex = 51;
constexpr uint8_t jump = 52;
constexpr uint8_t forLoop = 53;
constexpr uint8_t next = 54;
constexpr uint8_t call = 55;
constexpr uint8_t returnFromSubroutine = 56;
constexpr uint8_t loop = 60;
constexpr uint8_t endLoop = 61;
constexpr uint8_t switchNumeric = 76;
constexpr uint8_t switchString = 77;
}

constexpr uint8_t nativeBlockStart = 0xA8;
constexpr uint8_t nativeArgumentBlockStart = 0xA9;

// Writes 0x80, the opcode and a zero length field; returns the length field's position.
uint32_t emitInstructionHead(uint8_t opcode);
// Fills the length field with the number of bytes behind it; false when that number does
// not fit the field (the field then holds its low bytes).
bool closeInstruction(uint32_t lengthFieldPosition);
uint32_t instructionLength(uint32_t lengthFieldPosition);

// Appends a 4-byte code address and, for a library, its position to the fixup relocations.
void emitCodeAddress(uint32_t address);
// Patches a code address field emitted earlier and records its relocation; false outside
// the image.
bool patchCodeAddress(uint32_t position, uint32_t address);
uint32_t currentCodeAddress();
uint32_t currentCodePosition();

void emitJump(uint32_t target);
uint32_t emitForwardJump();
void emitProgramStart();
void emitPlainReturn();
void emitTaskEnd(uint8_t taskIndex, bool interruptTask);
void emitMainEnd();

// One operand field of an instruction record: `width` bytes (255: no field) at `position`
// of the code, receiving the operand plus `addend`.
struct RecordSlot
{
    uint8_t width = 255;
    int16_t position = 0;
    uint32_t addend = 0;
    bool exists() const { return width != 255; }
};

// The code of an instruction record of the system image with its two operand fields.
struct RecordCode
{
    uint8_t availability = 0;
    uint8_t formFlag = 0;
    RecordSlot slot1;
    RecordSlot slot2;
    QByteArray code;

    // Reads the 20-byte header and the code behind it; false when they do not lie inside
    // `size` bytes or a field lies outside the code.
    static bool parse(const uint8_t *image, uint32_t size, uint32_t position, RecordCode &record);
};

// What a record operand contributes to its slots, taken from the operand's symbol.
struct SlotOperand
{
    bool isConstant = false;
    double constant = 0;
    uint32_t valueField = 0; // address or frame offset
    uint32_t typeByteSize = 0;
    int storageClass = 0;
    bool isFifo = false;
    bool isString = false;
};

enum class RecordMode { Values = 0, Sizes = 2, TypeSizes = 3 };

// Fills the slots from operands X and Y by the mode's rules and appends the code bytes.
void emitInstructionRecord(const RecordCode &record, const SlotOperand *x, const SlotOperand *y,
                           RecordMode mode, int typeCode);

bool isSmallVectorTypeCode(int typeCode);
int32_t saturatedInteger(double value);
