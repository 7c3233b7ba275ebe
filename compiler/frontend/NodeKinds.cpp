#include "frontend/NodeKinds.h"

#include "frontend/IntermediateCode.h"

#include <cstddef>

namespace {

using P = PayloadRecord;
using C = ChainsBelow;
using F = StatementFamily;
constexpr bool fold = true;
constexpr bool keep = false;

struct Row
{
    int code;
    PayloadRecord payload;
    ChainsBelow chains;
    bool foldWalks;
    StatementFamily family;
    uint8_t opcode;
    uint8_t alternateOpcode;
    uint8_t selector;
};

// Every kind that a node carries anything for; the other kinds carry nothing.
constexpr Row kRows[] = {
    // Blocks and calls
    {SP_CALL, P::PointerPair, C::Record, fold, F::None, 0, 0, 0},
    {SP_IF, P::PointerTriple, C::Record, fold, F::None, 0, 0, 0},
    {SP_LOOP, P::PointerTriple, C::Record, fold, F::None, 0, 0, 0},
    {SP_WHILE, P::PointerTriple, C::Record, fold, F::None, 0, 0, 0},
    {SP_FOR, P::For, C::Record, fold, F::None, 0, 0, 0},
    {SP_SWITCH_INDEX, P::FivePointers, C::SwitchCases, fold, F::None, 0, 0, 0},
    {SP_SWITCH, P::FivePointers, C::SwitchCases, fold, F::None, 0, 0, 0},
    {SP_GOTO, P::Label, C::Record, keep, F::None, 0, 0, 0},
    {SP_LABEL, P::Label, C::Record, keep, F::None, 0, 0, 0},
    {SP_StdFunc, P::PointerPair, C::Record, keep, F::None, 0, 0, 0},
    {SP_StdStrFunc, P::PointerPair, C::Record, keep, F::None, 0, 0, 0},
    {SP_StdFifoFunc, P::PointerPair, C::Record, keep, F::None, 0, 0, 0},
    {SP_FIFO_DEV, P::Fifo, C::Record, keep, F::None, 0, 0, 0},
    // Devices
    {SP_DEF_DEVICE, P::FivePointers, C::Record, keep, F::DefineDevice, 128, 0, 0},
    {SP_GET, P::FivePointers, C::PairRecord, keep, F::Device, 145, 144, 0},
    {SP_PUT, P::FivePointers, C::Record, keep, F::Device, 131, 130, 0},
    {SP_INPUT, P::FivePointers, C::Record, keep, F::Device, 146, 0, 0},
    {SP_INPUT_LINE, P::FivePointers, C::Record, keep, F::Device, 147, 0, 0},
    {SP_PRINT, P::FivePointers, C::Record, keep, F::Device, 132, 0, 0},
    {SP_PRINT_USING, P::FivePointers, C::Record, keep, F::Device, 133, 0, 0},
    {SP_UNDEF_DEVICE, P::FivePointers, C::Record, keep, F::Device, 159, 0, 0},
    {SP_IN, P::FivePointers, C::Record, keep, F::Port, 163, 0, 0},
    {SP_OUT, P::FivePointers, C::PairRecord, keep, F::Port, 164, 0, 0},
    {SP_VIRT_OUT, P::FivePointers, C::PairRecord, keep, F::Port, 166, 0, 0},
    {SP_DIR_PIN, P::FivePointers, C::PairRecord, keep, F::Port, 161, 0, 0},
    {SP_DIR_PINS, P::FivePointers, C::PairRecord, keep, F::Port, 160, 0, 0},
    {SP_DIR_PORT, P::FivePointers, C::PairRecord, keep, F::Port, 160, 0, 0},
    {SP_DIR_OUT, P::FivePointers, C::PairRecord, keep, F::Port, 160, 0, 0},
    {SP_DIR_IN, P::FivePointers, C::PairRecord, keep, F::Port, 160, 0, 0},
    {SP_OTYPE_PORT, P::FivePointers, C::PairRecord, keep, F::Port, 167, 0, 0},
    {SP_OTYPE_PIN, P::FivePointers, C::PairRecord, keep, F::Port, 168, 0, 0},
    {SP_PU_PD_PORT, P::FivePointers, C::PairRecord, keep, F::Port, 169, 0, 0},
    {SP_PU_PD_PIN, P::FivePointers, C::PairRecord, keep, F::Port, 170, 0, 0},
    {SP_BYTE_TO_IPORT_LL, P::FivePointers, C::Record, keep, F::LowLevelPort, 176, 184, 0},
    {SP_BYTE_FROM_IPORT_LL, P::FivePointers, C::Record, keep, F::LowLevelPort, 177, 0, 0},
    {SP_SET_IPORT_LL, P::FivePointers, C::Record, keep, F::LowLevelPort, 178, 185, 0},
    {SP_RES_IPORT_LL, P::FivePointers, C::Record, keep, F::LowLevelPort, 179, 186, 0},
    {SP_INV_IPORT_LL, P::FivePointers, C::Record, keep, F::LowLevelPort, 180, 187, 0},
    {SP_PULS_IPORT_LL, P::FivePointers, C::Record, keep, F::LowLevelPort, 181, 188, 0},
    {SP_SHIFT_OUT, P::FivePointers, C::ShiftRecord, keep, F::Shift, 192, 0, 0},
    {SP_SHIFT_IN, P::FivePointers, C::ShiftRecord, keep, F::Shift, 193, 0, 0},
    {SP_USING, P::Format, C::Record, keep, F::Format, 134, 0, 0},
    {SP_TABS, P::Format, C::Record, keep, F::Format, 135, 0, 0},
    {SP_FRAME, P::Format, C::Record, keep, F::Format, 136, 0, 0},
    {SP_FIFO, P::Fifo, C::Record, keep, F::Fifo, 80, 0, 0},
    {SP_CLEAR_FIFO, P::Fifo, C::Record, keep, F::Fifo, 81, 0, 0},
    {SP_START_FIFO, P::Fifo, C::Record, keep, F::Fifo, 82, 0, 0},
    {SP_INTEGRAL_FIFO, P::Fifo, C::Record, keep, F::Fifo, 197, 0, 0},
    {SP_PUTU_FIFO, P::Fifo, C::Record, keep, F::Fifo, 84, 0, 0},
    {SP_PUT_FIFO, P::Fifo, C::Record, keep, F::Fifo, 85, 0, 0},
    {SP_GET_FIFO, P::Fifo, C::Record, keep, F::Fifo, 86, 0, 0},
    {SP_UNGET_FIFO, P::Fifo, C::Record, keep, F::Fifo, 87, 0, 0},
    {SP_PEEK_FLASH, P::FivePointers, C::Record, keep, F::Flash, 62, 0, 0},
    {SP_POKE_FLASH, P::FivePointers, C::Record, keep, F::Flash, 63, 0, 0},
    {SP_ERASE_FLASH, P::FivePointers, C::Record, keep, F::Flash, 64, 0, 0},
    {SP_CHECK_FLASH, P::FivePointers, C::Record, keep, F::Flash, 65, 0, 0},
    {SP_POKEM_FLASH, P::FivePointers, C::Record, keep, F::Flash, 78, 0, 0},
    {SP_VERIFY_FLASH, P::FivePointers, C::Record, keep, F::Flash, 23, 0, 0},
    {SP_VERIFY_RAM, P::FivePointers, C::Record, keep, F::Flash, 22, 0, 0},
    {SP_ERASE_FLASH_SECTOR, P::FivePointers, C::Record, keep, F::Flash, 71, 0, 0},
    {SP_SET_SERIAL_NO, P::FivePointers, C::Record, keep, F::Flash, 74, 0, 0},
    {SP_SOMEINSTR, P::None, C::OwnLink, keep, F::DriverInstruction, 253, 0, 0},
    // The runtime
    {SP_ENABLE_TSW, P::TaskControl, C::Record, fold, F::TaskControl, 24, 0, 0},
    {SP_DISABLE_TSW, P::TaskControl, C::Record, fold, F::TaskControl, 25, 0, 0},
    {SP_RUN_TASK, P::TaskControl, C::Record, fold, F::TaskControl, 27, 26, 0},
    {SP_STOP_TASK, P::TaskControl, C::Record, fold, F::TaskControl, 28, 0, 0},
    {SP_EXIT_TASK, P::TaskControl, C::Record, fold, F::TaskControl, 29, 34, 0},
    {SP_CONT_TASK, P::TaskControl, C::Record, fold, F::TaskControl, 30, 0, 0},
    {SP_RELEASE_TASK, P::TaskControl, C::Record, fold, F::TaskControl, 32, 0, 0},
    {SP_SET_TASK_PRIO, P::TaskControl, C::Record, fold, F::TaskControl, 31, 0, 0},
    {SP_SET_INT, P::Interrupt, C::Record, fold, F::Interrupt, 114, 0, 0},
    {SP_ENABLE_INT, P::Interrupt, C::Record, fold, F::Interrupt, 112, 0, 0},
    {SP_DISABLE_INT, P::Interrupt, C::Record, fold, F::Interrupt, 113, 0, 0},
    {SP_CONFIG_TIMER_INT, P::Interrupt, C::Record, fold, F::Interrupt, 115, 0, 0},
    {SP_WAIT, P::None, C::OwnLink, fold, F::Wait, 104, 0, 0},
    {SP_WAIT_FOR, P::None, C::OwnLink, fold, F::Wait, 105, 0, 0},
    {SP_WAIT_FOR_NEXT, P::None, C::OwnLink, fold, F::Wait, 106, 0, 0},
    {SP_SET_BIT, P::PointerPair, C::Record, fold, F::Bit, 194, 0, 0},
    {SP_RES_BIT, P::PointerPair, C::Record, fold, F::Bit, 195, 0, 0},
    {SP_INV_BIT, P::PointerPair, C::Record, fold, F::Bit, 196, 0, 0},
    {SP_SHUT_DOWN, P::PointerTriple, C::Record, fold, F::ShutDown, 33, 0, 0},
    {SP_ON_ERRTASK_GOTO, P::ErrorHandler, C::Record, keep, F::ErrorHandler, 66, 0, 0},
    {SP_ON_ERRTASK_CALL, P::ErrorHandler, C::Record, keep, F::ErrorHandler, 66, 0, 0},
    {SP_ON_ERRTASK_INACT, P::ErrorHandler, C::Record, keep, F::ErrorHandler, 66, 0, 0},
    {SP_ON_ERRTASK_RESET, P::ErrorHandler, C::Record, keep, F::ErrorHandler, 66, 0, 0},
    {SP_ON_ERRSUB_GOTO, P::ErrorHandler, C::Record, keep, F::ErrorHandler, 67, 0, 0},
    {SP_ON_ERRSUB_CALL, P::ErrorHandler, C::Record, keep, F::ErrorHandler, 67, 0, 0},
    {SP_ON_ERRSUB_INACT, P::ErrorHandler, C::Record, keep, F::ErrorHandler, 67, 0, 0},
    {SP_ON_ERRSUB_RESET, P::ErrorHandler, C::Record, keep, F::ErrorHandler, 67, 0, 0},
    {SP_RESTART_PROG, P::None, C::Nothing, keep, F::SystemCall, 74, 0, 2},
    {SP_SLEEP_UNTIL_WAKE, P::None, C::Nothing, keep, F::SystemCall, 74, 0, 4},
    {SP_SLEEP_UNTIL_RESET, P::None, C::Nothing, keep, F::SystemCall, 74, 0, 6},
    {SP_DELETE_PROG, P::None, C::Nothing, keep, F::SystemCall, 75, 0, 0},
    {SP_REFRESH_EPORT, P::None, C::Nothing, keep, F::SystemCall, 165, 0, 0},
    {SP_RANDOMIZE, P::None, C::Nothing, keep, F::SystemCall, 125, 0, 0},
};

constexpr size_t recordSize(PayloadRecord payload)
{
    switch (payload) {
    case P::None: return 0;
    case P::PointerPair: return sizeof(PointerPair);
    case P::PointerTriple: return sizeof(PointerTriple);
    case P::FivePointers: return sizeof(FivePointers);
    case P::For: return sizeof(ForPayload);
    case P::Label: return sizeof(LabelPayload);
    case P::Format: return sizeof(FormatPayload);
    case P::Fifo: return sizeof(FifoPayload);
    case P::ErrorHandler: return sizeof(ErrorHandlerPayload);
    case P::Interrupt: return sizeof(InterruptPayload);
    case P::TaskControl: return sizeof(TaskControlPayload);
    }
    return 0;
}

// The record that a family's generator reads from a node's payload.
constexpr PayloadRecord recordOfFamily(StatementFamily family)
{
    switch (family) {
    case F::DefineDevice:
    case F::Device:
    case F::Port:
    case F::LowLevelPort:
    case F::Shift:
    case F::Flash: return P::FivePointers;
    case F::Format: return P::Format;
    case F::Fifo: return P::Fifo;
    case F::TaskControl: return P::TaskControl;
    case F::Interrupt: return P::Interrupt;
    case F::Bit: return P::PointerPair;
    case F::ShutDown: return P::PointerTriple;
    case F::ErrorHandler: return P::ErrorHandler;
    case F::None:
    case F::DriverInstruction:
    case F::Wait:
    case F::SystemCall: return P::None;
    }
    return P::None;
}

constexpr bool rowsNameEveryKindOnce()
{
    bool seen[kLastTokenCode - kFirstTokenCode + 1] = {};
    for (const Row &row : kRows) {
        if (row.code < kFirstTokenCode || row.code > kLastTokenCode || seen[row.code - kFirstTokenCode])
            return false;
        seen[row.code - kFirstTokenCode] = true;
    }
    return true;
}
static_assert(rowsNameEveryKindOnce(), "every row names a token code, none twice");

constexpr bool rowsAgree()
{
    for (const Row &row : kRows) {
        // A payload record is where the chains lie, unless the payload link itself holds one.
        const bool linkHolds = row.chains == C::Nothing || row.chains == C::OwnLink;
        if (linkHolds != (row.payload == P::None))
            return false;
        // A statement's generator reads its family's record and starts its instruction.
        if (row.family != F::None && (row.payload != recordOfFamily(row.family) || row.opcode == 0))
            return false;
        if (row.selector && row.family != F::SystemCall)
            return false;
    }
    return true;
}
static_assert(rowsAgree(), "a kind's record, chains, family and opcode agree");

constexpr NodeKindTable makeTable()
{
    NodeKindTable table{};
    for (const Row &row : kRows) {
        table.kind[row.code - kFirstTokenCode] = {row.payload, uint8_t(recordSize(row.payload)), row.chains,
                                                  row.foldWalks, row.family,
                                                  row.opcode, row.alternateOpcode,
                                                  row.selector};
    }
    return table;
}

// A payload is cut on its own at a link's alignment: it needs no more than that.
template <typename... Payloads>
constexpr bool alignedAsALink()
{
    return ((alignof(Payloads) <= alignof(RecordLink<void>)) && ...);
}
static_assert(alignedAsALink<PointerPair, PointerTriple, FivePointers, ForPayload, LabelPayload, FormatPayload, FifoPayload,
                             ErrorHandlerPayload, InterruptPayload, TaskControlPayload>(),
              "every payload is cut at a link's alignment");

} // namespace

constexpr NodeKindTable nodeKindTable = makeTable();
