#pragma once

#include "frontend/TokenCodes.h"

#include <QtGlobal>

#include <cstdint>

// The record that a node's payload link points to (IntermediateCode.h); None where the link
// holds an operand, a chain or a number itself.
enum class PayloadRecord : uint8_t {
    None,
    PointerPair,
    PointerTriple,
    FivePointers,
    For,
    Label,
    Format,
    Fifo,
    ErrorHandler,
    Interrupt,
    TaskControl
};

// Where a node of a kind can hold chains, for the compaction: in its payload link itself (WAIT
// and a driver instruction), in its payload record's words, and in a record that the record
// links. The other nodes without a record hold an operand, a number, or, an array target's
// marker, the node before it.
enum class ChainsBelow : uint8_t {
    Nothing,
    OwnLink,
    Record,
    SwitchCases,
    ShiftRecord,
    PairRecord
};

// The generator that a statement node goes to: the device statements first, then the
// statements of the runtime, each family one generator.
enum class StatementFamily : uint8_t {
    None,
    DefineDevice,
    Device,
    Port,
    LowLevelPort,
    Shift,
    Format,
    Fifo,
    Flash,
    DriverInstruction,
    TaskControl,
    Interrupt,
    Wait,
    Bit,
    ShutDown,
    ErrorHandler,
    SystemCall
};

// What the compiler knows of a node kind, from its creation to its code.
struct NodeKind
{
    PayloadRecord payload;
    uint8_t payloadSize;
    ChainsBelow chains;
    // Constant folding walks the kind's chains (and the chains below them).
    bool foldWalks;
    StatementFamily family;
    // The instruction's opcode; the alternate one belongs to the form with constant operands
    // (GET, PUT, the low-level port statements), to RUN_TASK with a priority and to EXIT_TASK
    // in an interrupt task. A system call's selector tells the calls of one opcode apart.
    uint8_t opcode;
    uint8_t alternateOpcode;
    uint8_t selector;
};

struct NodeKindTable
{
    NodeKind kind[kLastTokenCode - kFirstTokenCode + 1];
};

extern const NodeKindTable nodeKindTable;

// The facts of a token code that a node carries; every node's type is one.
inline const NodeKind &nodeKind(int type)
{
    Q_ASSERT(type >= kFirstTokenCode && type <= kLastTokenCode);
    return nodeKindTable.kind[type - kFirstTokenCode];
}

inline bool isDeviceFamily(StatementFamily family)
{
    return family >= StatementFamily::DefineDevice && family <= StatementFamily::DriverInstruction;
}

inline bool isRuntimeFamily(StatementFamily family)
{
    return family >= StatementFamily::TaskControl;
}
