/*
 * Turns the statement lists of tasks and subroutines into interpreter code in the current memory
 * area. generateProgram walks the symbols and hands a routine's list to vGenStat, which passes
 * expressions to their own generators and other statements to generateStatement; block statements
 * call vGenStat again for their bodies. An instruction is opened with a head, filled, and closed
 * once its length is known. Targets that lie ahead are written as zero and patched when the code
 * reaches them. Nested statements share the state behind statementCodegen(), such as the current
 * task, the current line and the stack of case labels.
 */
#include "backend/StatementCodegen.h"

#include "backend/BackendState.h"
#include "backend/CodegenSymbols.h"
#include "backend/DeviceStatementCodegen.h"
#include "backend/ExpressionCodegen.h"
#include "backend/InstructionEmitter.h"
#include "backend/LocalOffsetShift.h"
#include "backend/OperandAccess.h"
#include "backend/OperandEncoding.h"
#include "backend/RamAllocator.h"
#include "backend/RuntimeStatementCodegen.h"
#include "backend/VariableInit.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/FrontendState.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/KeywordTable.h"
#include "frontend/ParserStacks.h"
#include "frontend/RoutineRecords.h"
#include "frontend/Scopes.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <vector>

// Some functions here are marked always_inline, for their callers in the other files of the
// library as well, and stay out of line for the library's plain code: GCC warns that they
// might not be inlinable.
#pragma GCC diagnostic ignored "-Wattributes"

__attribute__((always_inline)) void addLineEntry(int line)
{
    // Takes the address reached so far, so it has to be called before the line's code is emitted.
    lineTable().addLineRecord(line, currentCodeAddress());
}

namespace {

constexpr uint32_t maxInstructionLength = 32766;
// Stands in for the task stack size when the program sets none above 0.
constexpr int defaultStackSize = 2048;
// The limit lets the number of cases fit the single byte that generateSwitch patches into its
// count field.
constexpr int maxCaseLabels = 255;

using namespace CodegenSymbols;

MemoryArea &area()
{
    return currentArea();
}

void emitByte(uint8_t byte)
{
    area().emitByte(MemoryArea::Append, byte);
}

// Returns the field's position in the area, not its address; patchCodeAddress takes this position
// later. The two differ by the area's base.
uint32_t emitAddressPlaceholder()
{
    const uint32_t position = currentCodePosition();
    appendValue(0, 4);
    return position;
}

// The throw ends code generation for the node, so callers may rely on not getting control back.
[[noreturn]] void unsupportedNode(const IrNode *node)
{
    reportTextMessage("vGenStat", QByteArray(), node->line, SeverityFatal);
    throw 1;
}

// A block closed by a jump back: NEXT and ENDLOOP carry the address of their exit field.
void emitLoopEnd(uint8_t opcode, uint32_t exitField)
{
    // The length field holds the 4 address bytes that follow.
    area().patchValue(emitInstructionHead(opcode), 4, lengthFieldWidth());
    // The jump back names the exit field inside the opening instruction, hence the base is added
    // to turn its position into an address.
    emitCodeAddress(area().base() + exitField);
    // Done after the closing instruction is complete, so that leaving the loop continues behind
    // it.
    patchCodeAddress(exitField, currentCodeAddress());
}

// Closes a SWITCH instruction; MessageId::SwitchTooBig when it was already refused (`tooBig`) or its length
// fits neither the length field nor the interpreter's limit.
void closeSwitch(uint32_t head, bool tooBig)
{
    // The instruction is closed even when it was already refused, so its length field is filled in
    // either case.
    const bool fits = closeInstruction(head);
    if (tooBig || !fits || instructionLength(head) > maxInstructionLength)
        reportMessageId(MessageId::SwitchTooBig, QByteArray(), 0);
}

// Jumps emitted before the label are patched here; once the address is set, later ones find the
// label placed and write it directly in emitLabelTarget.
void placeLabel(IrNode *node)
{
    const auto *payload = static_cast<LabelPayload *>(node->payload);
    SymbolEntry *label = payload->label;
    setCodeAddress(label, currentCodeAddress());
    resolveLabelFixups(label, currentCodeAddress());
}

void emitGoto(IrNode *node)
{
    const uint32_t head = emitInstructionHead(Opcode::jump);
    emitLabelTarget(*static_cast<LabelPayload *>(node->payload), 1, node->line);
    closeInstruction(head);
}

// A RETURN inside blocks cannot return directly: it becomes a jump that carries the number of
// blocks to leave and goes to the routine's end. The end form patches all jumps collected so far.
void emitReturn(IrNode *node, bool endForm)
{
    if (endForm) {
        // The patch must come before the return is emitted, so that the jumps land on that return
        // and not behind it.
        patchReturnFixups(currentCodeAddress());
        clearReturnFixups();
        emitPlainReturn();
        return;
    }
    const auto depth = uint8_t(node->payload.number());
    if (depth == 0) {
        emitPlainReturn();
        return;
    }
    const uint32_t head = emitInstructionHead(Opcode::jump);
    emitByte(depth);
    // Recorded before the four zero bytes are appended, while the position still is the start of
    // the field.
    addReturnFixup(currentCodePosition());
    appendValue(0, 4);
    closeInstruction(head);
}

void emitEndOfTask()
{
    // Task 0 is the main task and has an end of its own; generateTask has set the index before the
    // body is generated.
    const int index = statementCodegen().currentTaskIndex;
    if (index == 0)
        emitMainEnd();
    else
        emitTaskEnd(uint8_t(index), taskKind(index) == TaskInterrupt);
}

// The IF and WHILE instruction: a zero byte and field T, a zero byte and field E, then the
// condition's code.
struct Branch
{
    uint32_t thenField;
    uint32_t elseField;
};

// Returns the positions of both address fields for the caller to patch. The instruction is closed
// right after the condition, so the bodies that follow do not count towards its length.
Branch emitBranchHead(IrNode *condition, const char *statement, int line)
{
    const uint32_t head = emitInstructionHead(Opcode::ifThenElse);
    emitByte(0);
    const uint32_t thenField = emitAddressPlaceholder();
    emitByte(0);
    const uint32_t elseField = emitAddressPlaceholder();
    // Condition mode covers just the condition's code and is off again before the caller generates
    // a body.
    setConditionMode(true);
    vGenStat(condition);
    setConditionMode(false);
    closeStatementInstruction(head, statement, line);
    return {thenField, elseField};
}

void generateIf(IrNode *node)
{
    const auto *payload = static_cast<PointerTriple *>(node->payload);
    const Branch branch = emitBranchHead(static_cast<IrNode *>(payload->first), "IF", node->line);
    patchCodeAddress(branch.thenField, currentCodeAddress());
    vGenStat(static_cast<IrNode *>(payload->second));
    auto *elseBody = static_cast<IrNode *>(payload->third);
    // The jump over the ELSE body is emitted before the else field is patched, so a false
    // condition lands behind the jump. Without an ELSE body no jump is needed, and the field
    // points to the end of the THEN body.
    const uint32_t jump = elseBody ? emitForwardJump() : 0;
    patchCodeAddress(branch.elseField, currentCodeAddress());
    if (elseBody) {
        vGenStat(elseBody);
        patchCodeAddress(jump, currentCodeAddress());
    }
}

void generateWhile(IrNode *node)
{
    const auto *payload = static_cast<PointerTriple *>(node->payload);
    // Taken before the instruction's head, so the jump at the end evaluates the condition anew.
    const uint32_t start = currentCodeAddress();
    const Branch branch = emitBranchHead(static_cast<IrNode *>(payload->first), "WHILE", node->line);
    patchCodeAddress(branch.thenField, currentCodeAddress());
    vGenStat(static_cast<IrNode *>(payload->second));
    // Gives the jump back its own line, that of the block's end, instead of the last line of the
    // body.
    addLineEntry(payload->third.number());
    emitJump(start);
    patchCodeAddress(branch.elseField, currentCodeAddress());
}

// The instruction holds the variable, start, step and end value in this order, with the step
// before the end value, and then the exit field. The body lies behind the closed instruction, and
// NEXT refers back to the exit field.
void generateFor(IrNode *node)
{
    const auto *payload = static_cast<ForPayload *>(node->payload);
    const uint32_t head = emitInstructionHead(Opcode::forLoop);
    // Only the loop variable is generated as a target; the mode must be off again for the values.
    statementCodegen().targetMode = true;
    vGenStat(static_cast<IrNode *>(payload->variable));
    statementCodegen().targetMode = false;
    vGenStat(static_cast<IrNode *>(payload->start));
    vGenStat(static_cast<IrNode *>(payload->step));
    vGenStat(static_cast<IrNode *>(payload->end));
    const uint32_t exitField = emitAddressPlaceholder();
    closeStatementInstruction(head, node);
    vGenStat(static_cast<IrNode *>(payload->body));
    addLineEntry(payload->nextLine);
    emitLoopEnd(Opcode::next, exitField);
}

void generateLoop(IrNode *node)
{
    const auto *payload = static_cast<PointerTriple *>(node->payload);
    const uint32_t head = emitInstructionHead(Opcode::loop);
    // A null expression emits nothing here, as vGenStat accepts an empty list.
    vGenStat(static_cast<IrNode *>(payload->first));
    const uint32_t exitField = emitAddressPlaceholder();
    closeStatementInstruction(head, node);
    vGenStat(static_cast<IrNode *>(payload->second));
    addLineEntry(payload->third.number());
    emitLoopEnd(Opcode::endLoop, exitField);
}

PointerTriple *nextCase(const PointerTriple *record)
{
    return static_cast<PointerTriple *>(record->third);
}

// A statement's stretch of the case labels being generated (StatementCodegenState).
class CaseLabels
{
public:
    // Records where the statement's labels begin on the shared stack before pushing them, so a
    // nested SWITCH stacks its own above and leaves these indexes valid.
    explicit CaseLabels(void *list)
        : m_base(stack().size())
    {
        for (auto *record = static_cast<PointerTriple *>(list); record; record = nextCase(record)) {
            const auto *value = static_cast<Operand *>(record->first);
            stack().push_back({value ? value->symbol() : nullptr, static_cast<IrNode *>(record->second)});
        }
    }
    // Cuts the stack back to its size before this statement, which relies on inner statements
    // having released their labels first.
    ~CaseLabels() { stack().resize(m_base); }
    CaseLabels(const CaseLabels &) = delete;
    CaseLabels &operator=(const CaseLabels &) = delete;

    size_t size() const { return stack().size() - m_base; }
    bool empty() const { return size() == 0; }
    // By index only: a nested statement's labels may move the stack.
    CaseLabel &operator[](size_t i) { return stack()[m_base + i]; }
    const CaseLabel &operator[](size_t i) const { return stack()[m_base + i]; }

private:
    static std::vector<CaseLabel> &stack() { return statementCodegen().caseLabels; }

    const size_t m_base;
};

// A missing constant does not count as numeric.
bool isNumericCase(const SymbolEntry *constant)
{
    return constant && (constant->kind == SP_Num || constant->kind == SP_DataLabel);
}

// The signed 64-bit step keeps negative constants in two's complement: -1 becomes 0xFFFFFFFF. A
// missing constant counts as 0.
uint32_t caseValue(const SymbolEntry *constant)
{
    return constant ? uint32_t(int64_t(constant->value.number)) : 0;
}

// The case bodies in order, each ending in a jump to the end; then DEFAULT.
void generateCaseBodies(CaseLabels &cases, uint32_t defaultField, IrNode *defaultBody)
{
    for (size_t i = 0; i < cases.size(); ++i) {
        patchCodeAddress(cases[i].entry, currentCodeAddress());
        vGenStat(cases[i].body);
        cases[i].endJump = emitForwardJump();
    }
    // Patched after the cases, because generateSwitchIndex lets labels without a table entry use
    // this field as their target; their address is overwritten here.
    patchCodeAddress(defaultField, currentCodeAddress());
    vGenStat(defaultBody);
}

void patchEndJumps(const CaseLabels &cases)
{
    for (size_t i = 0; i < cases.size(); ++i)
        patchCodeAddress(cases[i].endJump, currentCodeAddress());
}

// The instruction consists of the case count, the selector's code, the default address and then,
// for each label, a length byte, the value and the body's address. The bodies follow behind it.
void generateSwitch(IrNode *node)
{
    const auto *payload = static_cast<FivePointers *>(node->payload);
    CaseLabels cases(payload->field[1]);
    // The first label decides for the whole statement; without labels the numeric form is used.
    const bool numeric = cases.empty() || isNumericCase(cases[0].constant);
    const uint32_t head = emitInstructionHead(numeric ? Opcode::switchNumeric : Opcode::switchString);
    const uint32_t countField = currentCodePosition();
    appendValue(0, 2);
    vGenStat(static_cast<IrNode *>(payload->field[0]));
    const uint32_t defaultField = emitAddressPlaceholder();
    bool tooBig = cases.size() > size_t(maxCaseLabels);
    for (size_t i = 0; i < cases.size(); ++i) {
        CaseLabel &label = cases[i];
        if (numeric) {
            const uint32_t value = caseValue(label.constant);
            // The narrowest width that holds the unsigned value is chosen: 200 takes 1 byte, 300
            // takes 2 and 70000 takes 4. A negative constant takes 4, as its upper bits are set.
            const int width = value < 256 ? 1 : value < 65536 ? 2
                                                              : 4;
            emitByte(uint8_t(width));
            appendValue(value, width);
        } else {
            // A string constant's bytes are its name, its length the size of its type.
            const int length = label.constant && label.constant->type ? label.constant->type->size : 0;
            tooBig = tooBig || length > 255;
            // Stays within one length byte even for a string that is too long; tooBig then has the
            // statement reported.
            emitByte(uint8_t(qMin(length, 255)));
            for (int i = 0; i < qMin(length, 255); ++i)
                emitByte(uint8_t(label.constant->name()[i]));
        }
        label.entry = emitAddressPlaceholder();
    }
    // Closed before the bodies, which would otherwise count towards the instruction's length.
    closeSwitch(head, tooBig);
    generateCaseBodies(cases, defaultField, static_cast<IrNode *>(payload->field[2]));
    patchEndJumps(cases);
    area().patchValue(countField, uint8_t(cases.size()), 1);
}

// The selector picks an address from a table by its distance from the lowest value. Lowest 3 and
// highest 7 give span 4 and a table of 5 entries or 20 bytes; label 5 has offset 2 and its entry
// at table + 8.
void generateSwitchIndex(IrNode *node)
{
    const auto *payload = static_cast<FivePointers *>(node->payload);
    CaseLabels cases(payload->field[1]);
    const auto lowest = payload->field[3].number();
    const auto highest = payload->field[4].number();
    const int64_t span = int64_t(highest) - lowest;
    const uint32_t head = emitInstructionHead(Opcode::switchIndex);
    appendValue(uint32_t(lowest), 2);
    appendValue(uint32_t(span), 2);
    vGenStat(static_cast<IrNode *>(payload->field[0]));
    const uint32_t defaultField = emitAddressPlaceholder();
    // The table has one entry per value from lowest to highest; a span that does not fit
    // the instruction, or a lowest value beyond its 2-byte field, is refused before any
    // table is written.
    const bool tooBig = span < 0 || span + 1 > int64_t(maxInstructionLength / 4) || lowest > 0xFFFF;
    const uint32_t table = currentCodePosition();
    // The zeros also mark the gaps: an entry still zero after the bodies belongs to a value
    // without a label.
    if (!tooBig)
        area().appendFill(uint32_t(4 * (span + 1)), 0);
    closeSwitch(head, tooBig);
    for (size_t i = 0; i < cases.size(); ++i) {
        CaseLabel &label = cases[i];
        // The cast to int32_t restores the sign of a negative label, which caseValue returns as an
        // unsigned number.
        const int64_t offset = int64_t(int32_t(caseValue(label.constant))) - lowest;
        label.entry = !tooBig && offset >= 0 && offset <= span ? table + uint32_t(4 * offset) : defaultField;
    }
    generateCaseBodies(cases, defaultField, static_cast<IrNode *>(payload->field[2]));
    // Can be read only now, as generateCaseBodies has just filled in the default field.
    const uint32_t defaultAddress = area().readValue(defaultField, 4);
    for (int64_t i = 0; !tooBig && i <= span; ++i) {
        const uint32_t entry = table + uint32_t(4 * i);
        if (area().readValue(entry, 4) == 0)
            patchCodeAddress(entry, defaultAddress);
    }
    patchEndJumps(cases);
}

// The last definition of the subroutine: the one the first pass kept for its body.
const ParameterDefinition *formalParameters(const SymbolEntry *subroutine)
{
    const FunctionDefinition *found = lastFunctionDef(subroutineDefinitions(), subroutine->name());
    return found ? found->parameters : nullptr;
}

// One operand descriptor per actual argument; a constant takes the size of its formal
// integer parameter. A whole array ends the list: it is passed with everything after it.
// An element's index code runs in the callee's pushed frame of `frame` bytes.
uint8_t emitArgumentDescriptors(const Operand *callee, const ParameterDefinition *formal, uint32_t frame)
{
    uint8_t count = 0;
    // Arguments beyond the last formal parameter are dropped.
    for (Operand *value : listItems(callee)) {
        if (!formal)
            break;
        const ParameterDefinition *parameter = formal;
        // Moves on before the check for an empty argument, so a skipped argument still uses up its
        // parameter and the later pairs stay matched.
        formal = formal->next;
        if (!value || !value->symbol())
            continue;
        const int kind = value->symbol()->kind;
        const bool array = kind == SP_ARRAYVar || kind == SP_ARRAYStrVar;
        // An integer constant is written in the width of its parameter rather than its own; real
        // constants go on to the general case. The range test relies on the order of the parameter
        // codes.
        if (isConstantKind(kind) && parameter->typeCode >= ParamByte && parameter->typeCode <= ParamLong && typeCodeOf(value->symbol()) != TypeReal) {
            emitNumericImmediate(int64_t(value->symbol()->value.number), parameter->typeCode);
        } else if (array && value->right()) {
            LocalOffsetShift shift(frame);
            shift.add(value);
            emitElementReference(value);
        } else {
            emitVariableOperand(value->symbol(), false, 0);
        }
        ++count;
        if (array && !value->right())
            break;
    }
    return count;
}

// The instruction holds the frame size, the argument count, code for computed arguments, the
// descriptors and the subroutine's address. The count is known only after the descriptors, so its
// byte is reserved and patched.
void generateCall(IrNode *node)
{
    const auto *payload = static_cast<PointerPair *>(node->payload);
    const auto *callee = static_cast<Operand *>(payload->second);
    SymbolEntry *subroutine = callee ? callee->symbol() : nullptr;
    if (!subroutine)
        unsupportedNode(node);
    const uint32_t frame = frameSize(subroutine);
    const uint32_t head = emitInstructionHead(Opcode::call);
    appendValue(frame, 2);
    const uint32_t countField = currentCodePosition();
    emitByte(0);
    // Index expressions of array arguments are computed into temporaries before the
    // descriptors name them.
    auto *argumentCode = static_cast<IrNode *>(payload->first);
    if (argumentCode)
        emitCallArgumentCode(argumentCode, frame);
    const uint8_t count = emitArgumentDescriptors(callee, formalParameters(subroutine), frame);
    // The temporaries are released only after the descriptors that name them have been written.
    if (argumentCode)
        resetLocalAllocation();
    area().patchValue(countField, count, 1);
    emitSubroutineAddress(subroutine);
    closeStatementInstruction(head, node);
    const int stackSize = frontendState().taskStackSize > 0 ? frontendState().taskStackSize : defaultStackSize;
    // A frame as large as the stack is already refused: with the default of 2048, a frame of 2047
    // bytes passes and one of 2048 does not.
    if (frame >= uint32_t(stackSize))
        reportMessageId(MessageId::RoutineStackTooLarge, QByteArray(), declarationLine(subroutine));
}

// Inline into its one caller, the statement loop: every statement passes through it.
Q_ALWAYS_INLINE void generateStatement(IrNode *node)
{
    switch (node->type) {
    case SP_LABEL: placeLabel(node); break;
    case SP_CALL: generateCall(node); break;
    case SP_RETURN: emitReturn(node, false); break;
    case SP_END_OF_SUBR: emitReturn(node, true); break;
    case SP_END_OF_TASK: emitEndOfTask(); break;
    case SP_GOTO: emitGoto(node); break;
    case SP_IF: generateIf(node); break;
    case SP_WHILE: generateWhile(node); break;
    case SP_FOR: generateFor(node); break;
    case SP_LOOP: generateLoop(node); break;
    case SP_SWITCH: generateSwitch(node); break;
    case SP_SWITCH_INDEX: generateSwitchIndex(node); break;
    // A NOP needs no code; its line entry lets a breakpoint stand on it.
    case SP_NOP: break;
    // The test tokens put their byte into the code as it is, to try the interpreter with it.
    case SP_TOKEN_C0: emitByte(0xC0); break;
    case SP_TOKEN_C1: emitByte(0xC1); break;
    case SP_TOKEN_FE: emitByte(0xFE); break;
    case SP_TOKEN_FF: emitByte(0xFF); break;
    // Device statements are tried first, then runtime statements; a type that neither knows ends
    // in unsupportedNode.
    default:
        if (isDeviceStatement(node->type)) {
            generateDeviceStatement(node);
            break;
        }
        if (!isRuntimeStatement(node->type))
            unsupportedNode(node);
        generateRuntimeStatement(node);
    }
}

// A routine without statements still gets a line entry for its end.
void generateBody(const SymbolEntry *routine, void (*emitEnd)())
{
    auto *statements = static_cast<IrNode *>(routine->value.code);
    if (statements) {
        vGenStat(statements);
        return;
    }
    addLineEntry(declarationLine(routine) + 1);
    emitEnd();
}

void generateTask(SymbolEntry *task)
{
    StatementCodegenState &state = statementCodegen();
    // Set before anything is generated, since emitEndOfTask reads it.
    state.currentTaskIndex = taskIndexOf(task->name());
    setTaskValue(task->name(), int32_t(currentCodeAddress()));
    setCodeAddress(task, currentCodeAddress());
    lineTable().addProcedureStart(declarationLine(task), task);
    if (state.currentTaskIndex == 0)
        emitProgramStart();
    if (frontendState().variableInitialisation) {
        // Global variables are initialised in task 0 alone, ahead of its own variables, so the
        // other tasks do not reset them.
        if (state.currentTaskIndex == 0)
            generateVarInit(globalTable(), false);
        generateVarInit(task->routineTable, false);
    }
    generateBody(task, emitEndOfTask);
}

void generateSubroutine(SymbolEntry *subroutine)
{
    setCodeAddress(subroutine, currentCodeAddress());
    // Calls generated before this subroutine are patched here; later ones find it placed and take
    // the address directly.
    resolveCallFixups(subroutine, currentCodeAddress());
    lineTable().addProcedureStart(declarationLine(subroutine), subroutine);
    // The list of pending returns is shared by the routines, so it must be empty before a new body
    // adds to it.
    clearReturnFixups();
    if (frontendState().variableInitialisation)
        generateVarInit(subroutine->routineTable, true);
    generateBody(subroutine, emitPlainReturn);
}

} // namespace

StatementCodegenState &statementCodegen()
{
    return backend().statements;
}

namespace {
// Out of line, so that closing an instruction, nearly always in range, saves no registers and
// names no statement.
Q_NEVER_INLINE void reportStatementTooLong(const char *statement, int line)
{
    reportTextMessage("Statement code too long for its instruction: ", statement, line);
}
} // namespace

void closeStatementInstruction(uint32_t head, const char *statement, int line)
{
    if (Q_UNLIKELY(!closeInstruction(head)))
        reportStatementTooLong(statement, line);
}

// The token name is looked up only when the instruction is too long.
void closeStatementInstruction(uint32_t head, const IrNode *node)
{
    if (Q_UNLIKELY(!closeInstruction(head)))
        reportStatementTooLong(tokenName(node->type), node->line);
}

// Writes how many blocks the jump leaves, then the target address. A jump from depth 3 to a label
// at depth 1 gives 3 - 1 = 2.
void emitLabelTarget(const LabelPayload &reference, int leaveWidth, int line)
{
    const SymbolEntry *label = reference.label;
    const int depth = labelDepth(label);
    const int32_t block = labelBlockNumber(label);
    // A label outside blocks, at depth 0, can be reached from anywhere; one inside a block needs a
    // jump from the same block or one nested in it.
    if (depth != 0 && (depth > reference.blockDepth || !blockEncloses(block, reference.blockNumber)))
        reportMessageId(MessageId::InadmissibleLoopEntry, QByteArray(), line);
    else
        appendValue(uint32_t(reference.blockDepth - depth), leaveWidth);
    if (isPlaced(label)) {
        emitCodeAddress(codeAddress(label));
    } else {
        // The fixup must be noted before the zero bytes are appended, as it stands for the start
        // of the field.
        addLabelFixup(label, currentCodePosition());
        appendValue(0, 4);
    }
}

// A call may come before its subroutine has code; the fixup noted then is resolved by
// generateSubroutine.
void emitSubroutineAddress(SymbolEntry *subroutine)
{
    if (isPlaced(subroutine)) {
        emitCodeAddress(codeAddress(subroutine));
    } else {
        addCallFixup(subroutine, currentCodePosition());
        appendValue(0, 4);
    }
}

// An empty list emits nothing. The result is the last line recorded, including lines of nested
// statements.
int vGenStat(IrNode *first)
{
    StatementCodegenState &state = statementCodegen();
    for (IrNode *node = first; node; node = nextNode(node)) {
        // Labels leave the current line as it was.
        if (node->type != SP_LABEL)
            state.currentLine = node->line;
        // Expression statements frame their code and add their line entries themselves, and
        // those that consume the following steps hand back the last one they used.
        switch (node->type) {
        case SP_Assign:
            // The generator returns the last node it consumed, and the loop goes on from that
            // node's successor; returning an earlier node would generate steps twice.
            node = startsStringOperand(node) ? generateStringExpression(node) : generateAssignment(node);
            continue;
        case SP_START_EXPR:
            node = generateExpression(node);
            continue;
        case SP_Assign_WORKREG:
            // An assignment that does not open an expression leaves the switch and is handled as a
            // plain statement below.
            if (opensExpression(node)) {
                node = generateExpression(node);
                continue;
            }
            break;
        case SP_START_STR_EXPR:
        case SP_StrAssign_Init:
        case SP_StrAssign_Append:
            node = generateStringExpression(node);
            continue;
        case SP_FWR_START:
            addLineEntry(node->line);
            node = generateProcedureCall(node);
            continue;
        // Emits an operand into the code being built and gets no line entry of its own.
        case SP_Immediate_VALUE:
            emitImmediateOperand(node);
            continue;
        case SP_START_ARRAY_LVALUE:
            continue;
        default:
            break;
        }
        // Placed before the statement's code so that the line maps to its first byte.
        addLineEntry(node->line);
        generateStatement(node);
    }
    return state.currentLine;
}

// Routines are generated in the order of their links, and an error raised in one stops the loop
// before the next. The records taken for a routine are given up again once its code is done.
void generateProgram(SymbolEntry *first)
{
    for (SymbolEntry *symbol = first; symbol && !compilerState().errorFlag; symbol = symbol->orderLink) {
        if (symbol->kind == SP_Process) {
            takeRoutineRecords(symbol);
            generateTask(symbol);
        } else if (symbol->kind == SP_Subroutine && isCalled(symbol)) {
            takeRoutineRecords(symbol);
            generateSubroutine(symbol);
        } else {
            // A subroutine that nothing calls gets no code.
            if (symbol->kind == SP_Subroutine)
                routineRecordsDone(symbol);
            continue;
        }
        routineRecordsDone(symbol);
        // The next routine must start in the standard area, whichever area was selected last.
        selectMemoryArea(MemoryArea::Standard);
    }
}
