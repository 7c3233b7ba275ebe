/*
 * Turns task control, interrupt, wait, bit, shutdown, system call and error handler statements
 * into framed instructions appended to the current memory area. The dispatcher picks a generator
 * by the node's family; the generator opens a head, writes operands in a fixed order and closes
 * the frame with the value the head returned. Operand chains go through vGenStat, which shares its
 * state with the statement generator, as do the target flag and the interrupt byte. The error
 * handler target is written by a function that other callers can use too.
 */
#include "backend/RuntimeStatementCodegen.h"

#include "backend/BackendState.h"
#include "backend/CodegenSymbols.h"
#include "backend/InstructionEmitter.h"
#include "backend/StatementCodegen.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/IntermediateCode.h"
#include "frontend/NodeKinds.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"

namespace {

constexpr uint8_t immediateByte = 0x20;
constexpr uint8_t handlerInactive = 26;
constexpr uint8_t handlerLabel = 96;
constexpr uint8_t handlerSubroutine = 202;
// Same number as handlerInactive but an unrelated use: this one goes to the interrupt byte, the
// other into an error handler's instruction.
constexpr uint8_t interruptsEnabled = 26;

void emitByte(uint8_t byte)
{
    currentArea().emitByte(MemoryArea::Append, byte);
}

IrNode *chainOf(void *field)
{
    return static_cast<IrNode *>(field);
}

// An operand chain in target mode: it computes a variable that the instruction writes.
void generateTarget(void *chain)
{
    StatementCodegenState &state = statementCodegen();
    state.targetMode = true;
    vGenStat(chainOf(chain));
    // Must be cleared before the next operand: generateBit reads its second operand right after,
    // and it would otherwise be generated as a target too.
    state.targetMode = false;
}

void emitTaskOperand(int16_t taskIndex)
{
    // A negative index stands for no task operand and writes nothing; index 3 gives the two bytes
    // 0x20 0x03.
    if (taskIndex < 0)
        return;
    emitByte(immediateByte);
    emitByte(uint8_t(taskIndex));
}

uint8_t taskControlOpcode(const IrNode *node)
{
    const auto *payload = static_cast<const TaskControlPayload *>(node->payload);
    const NodeKind &kind = nodeKind(node->type);
    // A run statement takes the alternate opcode when it carries a priority, an exit statement
    // when the task being generated is an interrupt task.
    const bool alternate = node->type == SP_RUN_TASK    ? bool(payload->priority)
                           : node->type == SP_EXIT_TASK ? taskKind(statementCodegen().currentTaskIndex) == TaskInterrupt
                                                        : false;
    return alternate ? kind.alternateOpcode : kind.opcode;
}

void generateTaskControl(IrNode *node)
{
    const auto *payload = static_cast<TaskControlPayload *>(node->payload);
    const uint32_t head = emitInstructionHead(taskControlOpcode(node));
    emitTaskOperand(payload->taskIndex);
    vGenStat(chainOf(payload->priority));
    closeStatementInstruction(head, node);
}

void generateInterrupt(IrNode *node)
{
    const auto *payload = static_cast<InterruptPayload *>(node->payload);
    const uint32_t head = emitInstructionHead(nodeKind(node->type).opcode);
    if (node->type == SP_SET_INT && payload->taskIndex >= 0) {
        // A wrong task kind is reported, but the operand is still written and generation goes on
        // to close the frame.
        if (taskKind(payload->taskIndex) != TaskInterrupt)
            reportMessageId(MessageId::NonInterruptTaskAssigned, QByteArray(), node->line);
        emitTaskOperand(payload->taskIndex);
    }
    vGenStat(chainOf(payload->first));
    if (node->type == SP_ENABLE_INT || node->type == SP_CONFIG_TIMER_INT)
        vGenStat(chainOf(payload->second));
    if (node->type == SP_CONFIG_TIMER_INT)
        vGenStat(chainOf(payload->third));
    // linkSections copies this byte into the service block inputs, so program generation has to
    // come before the service block is filled.
    if (node->type == SP_ENABLE_INT)
        statementCodegen().interruptByte = interruptsEnabled;
    closeStatementInstruction(head, node);
}

void generateWait(IrNode *node)
{
    const uint32_t head = emitInstructionHead(nodeKind(node->type).opcode);
    if (auto *value = static_cast<IrNode *>(node->payload)) {
        vGenStat(value);
    } else {
        // A wait without a value still gets an operand, an immediate zero (0x20 0x00).
        emitByte(immediateByte);
        emitByte(0);
    }
    closeStatementInstruction(head, node);
}

void generateBit(IrNode *node)
{
    const auto *payload = static_cast<PointerPair *>(node->payload);
    const uint32_t head = emitInstructionHead(nodeKind(node->type).opcode);
    generateTarget(payload->first);
    vGenStat(chainOf(payload->second));
    closeStatementInstruction(head, node);
}

void generateShutDown(IrNode *node)
{
    const auto *payload = static_cast<PointerTriple *>(node->payload);
    const uint32_t head = emitInstructionHead(nodeKind(SP_SHUT_DOWN).opcode);
    // The count byte is 3 when the three chains are all present and 0 otherwise.
    emitByte(payload->first && payload->second && payload->third ? 3 : 0);
    for (void *chain : {payload->first, payload->second, payload->third})
        vGenStat(chainOf(chain));
    closeStatementInstruction(head, node);
}

// The system calls without operands; restart and the sleeps share one routine and say
// which they are by a selector.
void generateSystemCall(IrNode *node)
{
    const NodeKind &kind = nodeKind(node->type);
    const uint32_t head = emitInstructionHead(kind.opcode);
    // A selector of zero means the opcode alone identifies the call, so no selector word follows.
    if (kind.selector)
        appendValue(kind.selector, 2);
    closeInstruction(head);
}

void generateErrorHandler(IrNode *node)
{
    const auto *payload = static_cast<ErrorHandlerPayload *>(node->payload);
    const uint32_t head = emitInstructionHead(nodeKind(node->type).opcode);
    emitErrorHandlerTarget(payload->mode, payload->target, node->line);
    closeInstruction(head);
}

} // namespace

bool isRuntimeStatement(int type)
{
    return isRuntimeFamily(nodeKind(type).family);
}

void generateRuntimeStatement(IrNode *node)
{
    switch (nodeKind(node->type).family) {
    case StatementFamily::TaskControl: generateTaskControl(node); return;
    case StatementFamily::Interrupt: generateInterrupt(node); return;
    case StatementFamily::Wait: generateWait(node); return;
    case StatementFamily::Bit: generateBit(node); return;
    case StatementFamily::ShutDown: generateShutDown(node); return;
    case StatementFamily::ErrorHandler: generateErrorHandler(node); return;
    // Takes whatever family is not listed above, so callers should ask isRuntimeStatement first.
    default: generateSystemCall(node); return;
    }
}

void emitErrorHandlerTarget(uint8_t mode, void *target, int line)
{
    // Mode 0 is the unset value and is written as 26. A mode other than label or subroutine ends
    // after its single byte; a subroutine writes 202, a two-byte frame size and then the address.
    if (mode == 0)
        mode = handlerInactive;
    emitByte(mode);
    if (mode == handlerLabel && target) {
        emitLabelTarget(*static_cast<LabelPayload *>(target), 2, line);
    } else if (mode == handlerSubroutine && target) {
        // The handler runs in a frame of its own, set up as a CALL of it would.
        auto *subroutine = static_cast<SymbolEntry *>(target);
        appendValue(CodegenSymbols::frameSize(subroutine), 2);
        emitSubroutineAddress(subroutine);
    }
}
