#pragma once

#include <cstdint>
#include <vector>

struct IrNode;
struct TypeDescriptor;

// One open block of the FOR, IF or SWITCH stack.
struct BlockSlot
{
    IrNode *node;
    int32_t line;
    uint8_t numericSelector;
    uint8_t indexSwitch;
    // A SWITCH whose selector is one variable: the variable's size (1 BYTE, 2 WORD, 4 LONG),
    // else 0.
    uint8_t selectorSize;
};

// A bounded stack of open blocks. A push onto a full stack goes to the spare slot and
// leaves the count alone; `depth` counts every push, so that the pops after an overflow
// take the spare slot first and the stack is back in step once they balance.
struct BlockStack
{
    BlockSlot *entries; // capacity + 1, from the compile arena
    int16_t count;
    int32_t depth;
};

struct ParserStacksState
{
    static constexpr int kForCapacity = 12;
    static constexpr int kIfCapacity = 128;
    static constexpr int kSwitchCapacity = 8;
    static constexpr int kOperandClassCapacity = 256;
    static constexpr int kOperatorFlagCapacity = 64;
    static constexpr int kIndexTypeCapacity = 20;
    static constexpr int kMaxCallDepth = 64;

    BlockStack forStack;
    BlockStack ifStack;
    BlockStack switchStack;
    uint8_t *operandClasses; // capacity + 1, from the compile arena
    int16_t operandClassCount;
    int16_t operatorFlags[kOperatorFlagCapacity + 1];
    int16_t operatorFlagCount;
    TypeDescriptor *indexTypes[kIndexTypeCapacity];
    int16_t indexTypeCount;
    TypeDescriptor *currentIndexType;
    int16_t switchDepth;
    int16_t callDepth;
    uint8_t blockDepth;  // open FOR and LOOP blocks
    int32_t blockNumber; // the innermost open FOR or LOOP block, 0 outside them
    // The enclosing block of every FOR or LOOP block, by block number: blocks are numbered
    // from 1 in the order they open in the compile, 0 stands for no block.
    std::vector<int32_t> blockParents;
    int32_t statementLine;
    bool constantDeclaration;
};

// Before every parse: the arena arrays, all counts and depths at 0.
void initParserStacks();

void pushFor(IrNode *node, int line);
void pushIf(IrNode *node, int line);
void pushSwitch(IrNode *node, int line, bool indexSwitch);
BlockSlot popFor();
BlockSlot popIf();
BlockSlot popSwitch();
BlockSlot *topFor();
BlockSlot *topIf();
BlockSlot *topSwitch();
int topSwitchLine();
void setSelectorKind(bool numeric);
bool selectorKind();
bool isIndexSwitch();

void pushOperandClass(uint8_t operandClass);
uint8_t popOperandClass();
void clearOperandClasses();

void pushOperatorFlag(int16_t flag);
int16_t popOperatorFlag();
void setOperatorFlag(int16_t flag);
void clearOperatorFlags();

void pushIndexType();
void popIndexType();

void enterCall();
void leaveCall();
int callDepth();
void resetCallDepth();

// FOR and LOOP blocks: the depth and the number of the innermost open block.
void enterLoopBlock();
void leaveLoopBlock();
// Whether the block `outer` is the block `inner` or encloses it: a jump from inside `inner`
// to a label standing in `outer` leaves blocks but enters none.
bool blockEncloses(int32_t outer, int32_t inner);
