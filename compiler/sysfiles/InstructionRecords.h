#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Instruction and built-in function records of the loaded system image.

constexpr int maximumRecordCode = 512;

struct InstructionRecord
{
    uint8_t availability = 0;
    uint8_t formFlag = 0;
    uint16_t notInterpreted = 0;
    uint8_t width1 = 0;
    int16_t position1 = 0;
    uint32_t value1 = 0;
    uint8_t width2 = 0;
    int16_t position2 = 0;
    uint32_t value2 = 0;
    int16_t codeLength = 0;
    std::array<uint8_t, maximumRecordCode> code = {};
};

// Places of the flat index of decoded instruction records (InstructionRecords.cpp lays them out).
constexpr size_t instructionRecordSlots = 2432;

// The instruction records decoded from the loaded system image, by their position in it.
// `entries` keeps, by table and entry, the offered record each lookup found (null: not asked
// yet), so that a repeated request reads neither the tables nor the hash again. Releasing the
// image forgets them all.
struct InstructionRecordCache
{
    std::unordered_map<uint32_t, InstructionRecord> records;
    std::array<const InstructionRecord *, instructionRecordSlots> entries = {};
};

struct FunctionRecord
{
    std::array<uint8_t, 27> head = {}; // availability, attribute A, name, flags, result, count
    std::array<uint8_t, 16> parameterTypes = {};
    uint8_t optionFlag = 0; // X
    uint8_t optionByte = 0; // Y, when X is not 0
    uint16_t codeLength = 0;
    std::array<uint8_t, maximumRecordCode> code = {};
};

struct BuiltinFunctionRecord
{
    char name[21] = {};
    int32_t tokenKind = 0;
    int32_t resultType = 0;
    std::array<int32_t, 16> parameterTypes = {};
    int16_t reserved = 0;
    int16_t functionNumber = 0;
    uint8_t parameterCount = 0;
    uint8_t attributeA = 0;
    uint8_t attributeB = 0;
    uint8_t option = 0;
};

// Token kinds of built-in functions and the code that ends a parameter list.
constexpr int32_t builtinFunctionKind = 443;       // SP_StdFunc
constexpr int32_t builtinStringFunctionKind = 444; // SP_StdStrFunc
constexpr int32_t parameterListEnd = 35;

// A record the system does not offer stops the compile with a system error; a
// record that lies outside the image stops it as a corrupted system file. An instruction
// record returned stays valid while its image stays loaded; a function record until the
// next function lookup.
const InstructionRecord *lookupOperatorInstruction(int code, int form, int width);
bool probeOperatorInstruction(int code, int form, int width);
int operatorInstructionForm(int code, int form, int width);
const InstructionRecord *lookupAccessInstruction(int16_t a, int16_t b, uint8_t kind, uint8_t direction, uint8_t flag);
const InstructionRecord *lookupTypeInstruction(uint8_t kind, uint8_t direction, uint8_t flag);
const InstructionRecord *lookupLoadStoreInstruction(int16_t type, uint8_t flag);
const InstructionRecord *lookupElementInstruction(int16_t a, int16_t b, uint8_t c, uint8_t selector, uint8_t flag);
const InstructionRecord *instructionByIndex(int index);
// Forgets the records decoded from the image, which is being released or replaced.
void forgetInstructionRecords();
const FunctionRecord *lookupFunctionRecord(int number, bool report);

struct SystemFunctionTable
{
    int16_t count = 0;
    std::vector<BuiltinFunctionRecord> records; // the offered functions, in the image's order
};
int buildSystemFunctionTable();
void releaseSystemFunctionTable();
const SystemFunctionTable &systemFunctionTable();

uint8_t translateOpcode(uint8_t code);
