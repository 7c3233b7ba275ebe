#include "backend/RuntimeStatementCodegen.h"

#include "backend/BackendState.h"
#include "backend/CodegenSymbols.h"
#include "backend/InstructionEmitter.h"
#include "backend/StatementCodegen.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/IntermediateCode.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"

namespace {

constexpr uint8_t immediateByte = 0x20;
constexpr uint8_t handlerInactive = 26;
constexpr uint8_t handlerReset = 126;
constexpr uint8_t handlerLabel = 96;
constexpr uint8_t handlerSubroutine = 202;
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
    state.targetMode = false;
}

void emitTaskOperand(int16_t taskIndex)
{
    if (taskIndex < 0)
        return;
    emitByte(immediateByte);
    emitByte(uint8_t(taskIndex));
}

uint8_t taskControlOpcode(const IrNode *node)
{
    const auto *payload = static_cast<const TaskControlPayload *>(node->payload);
    switch (node->type) {
    case SP_ENABLE_TSW: return 24;
    case SP_DISABLE_TSW: return 25;
    case SP_RUN_TASK: return payload->priority ? 26 : 27;
    case SP_STOP_TASK: return 28;
    case SP_EXIT_TASK: return taskKind(statementCodegen().currentTaskIndex) == TaskInterrupt ? 34 : 29;
    case SP_CONT_TASK: return 30;
    case SP_SET_TASK_PRIO: return 31;
    case SP_RELEASE_TASK: return 32;
    default: return 0;
    }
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
    static constexpr uint8_t opcodes[] = {114, 112, 113, 115}; // SET, ENABLE, DISABLE, CONFIG_TIMER
    const auto *payload = static_cast<InterruptPayload *>(node->payload);
    const uint32_t head = emitInstructionHead(opcodes[node->type - SP_SET_INT]);
    if (node->type == SP_SET_INT && payload->taskIndex >= 0) {
        if (taskKind(payload->taskIndex) != TaskInterrupt)
            reportMessageId(MessageId::NonInterruptTaskAssigned, QByteArray(), node->line);
        emitTaskOperand(payload->taskIndex);
    }
    vGenStat(chainOf(payload->first));
    if (node->type == SP_ENABLE_INT || node->type == SP_CONFIG_TIMER_INT)
        vGenStat(chainOf(payload->second));
    if (node->type == SP_CONFIG_TIMER_INT)
        vGenStat(chainOf(payload->third));
    if (node->type == SP_ENABLE_INT)
        statementCodegen().interruptByte = interruptsEnabled;
    closeStatementInstruction(head, node);
}

void generateWait(IrNode *node)
{
    const uint32_t head = emitInstructionHead(uint8_t(104 + (node->type - SP_WAIT)));
    if (auto *value = static_cast<IrNode *>(node->payload)) {
        vGenStat(value);
    } else {
        emitByte(immediateByte);
        emitByte(0);
    }
    closeStatementInstruction(head, node);
}

void generateBit(IrNode *node)
{
    const auto *payload = static_cast<PointerPair *>(node->payload);
    const uint32_t head = emitInstructionHead(uint8_t(194 + (node->type - SP_SET_BIT)));
    generateTarget(payload->first);
    vGenStat(chainOf(payload->second));
    closeStatementInstruction(head, node);
}

void generateShutDown(IrNode *node)
{
    const auto *payload = static_cast<PointerTriple *>(node->payload);
    const uint32_t head = emitInstructionHead(33);
    emitByte(payload->first && payload->second && payload->third ? 3 : 0);
    for (void *chain : {payload->first, payload->second, payload->third})
        vGenStat(chainOf(chain));
    closeStatementInstruction(head, node);
}

// The system calls without operands; restart and the sleeps share one routine and say
// which they are by a selector.
void generateSystemCall(IrNode *node)
{
    uint8_t opcode = 0;
    int selector = -1;
    switch (node->type) {
    case SP_RESTART_PROG:
        opcode = 74;
        selector = 2;
        break;
    case SP_SLEEP_UNTIL_WAKE:
        opcode = 74;
        selector = 4;
        break;
    case SP_SLEEP_UNTIL_RESET:
        opcode = 74;
        selector = 6;
        break;
    case SP_DELETE_PROG: opcode = 75; break;
    case SP_REFRESH_EPORT: opcode = 165; break;
    case SP_RANDOMIZE: opcode = 125; break;
    default: break;
    }
    const uint32_t head = emitInstructionHead(opcode);
    if (selector >= 0)
        appendValue(uint32_t(selector), 2);
    closeInstruction(head);
}

void generateErrorHandler(IrNode *node)
{
    const auto *payload = static_cast<ErrorHandlerPayload *>(node->payload);
    const bool inTask = node->type == SP_ON_ERRTASK_GOTO || node->type == SP_ON_ERRTASK_CALL
                        || node->type == SP_ON_ERRTASK_INACT || node->type == SP_ON_ERRTASK_RESET;
    const uint32_t head = emitInstructionHead(inTask ? 66 : 67);
    emitErrorHandlerTarget(payload->mode, payload->target, node->line);
    closeInstruction(head);
}

} // namespace

bool isRuntimeStatement(int type)
{
    switch (type) {
    case SP_WAIT:
    case SP_WAIT_FOR:
    case SP_WAIT_FOR_NEXT:
    case SP_SET_BIT:
    case SP_RES_BIT:
    case SP_INV_BIT:
    case SP_SHUT_DOWN:
    case SP_RESTART_PROG:
    case SP_SLEEP_UNTIL_WAKE:
    case SP_SLEEP_UNTIL_RESET:
    case SP_DELETE_PROG:
    case SP_REFRESH_EPORT:
    case SP_RANDOMIZE:
    case SP_ON_ERRTASK_RESET:
    case SP_ON_ERRSUB_RESET:
        return true;
    default:
        break;
    }
    return (type >= SP_ENABLE_TSW && type <= SP_SET_TASK_PRIO) || (type >= SP_ON_ERRTASK_GOTO && type <= SP_ON_ERRSUB_INACT)
           || (type >= SP_SET_INT && type <= SP_CONFIG_TIMER_INT);
}

void generateRuntimeStatement(IrNode *node)
{
    const int type = node->type;
    if (type >= SP_ENABLE_TSW && type <= SP_SET_TASK_PRIO)
        generateTaskControl(node);
    else if (type >= SP_SET_INT && type <= SP_CONFIG_TIMER_INT)
        generateInterrupt(node);
    else if (type >= SP_WAIT && type <= SP_WAIT_FOR_NEXT)
        generateWait(node);
    else if (type >= SP_SET_BIT && type <= SP_INV_BIT)
        generateBit(node);
    else if (type == SP_SHUT_DOWN)
        generateShutDown(node);
    else if ((type >= SP_ON_ERRTASK_GOTO && type <= SP_ON_ERRSUB_INACT) || type == SP_ON_ERRTASK_RESET || type == SP_ON_ERRSUB_RESET)
        generateErrorHandler(node);
    else
        generateSystemCall(node);
}

void emitErrorHandlerTarget(uint8_t mode, void *target, int line)
{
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
