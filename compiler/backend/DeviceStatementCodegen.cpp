#include "backend/DeviceStatementCodegen.h"

#include "backend/AlignedList.h"
#include "backend/BackendState.h"
#include "backend/ExpressionCodegen.h"
#include "backend/InstructionEmitter.h"
#include "backend/OperandAccess.h"
#include "backend/OperandEncoding.h"
#include "backend/RuntimeStatementCodegen.h"
#include "backend/StatementCodegen.h"
#include "frontend/IntermediateCode.h"
#include "frontend/NodeKinds.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/InstructionRecords.h"

namespace {

constexpr uint8_t immediateByte = 0x20;
constexpr uint8_t wordImmediateByte = 0x21;
// The second operand of the whole-port statements: a value the runtime takes as "all pins".
constexpr uint32_t wholePortMarker = 31315;
constexpr uint32_t fifoControlBlockSize = 42;
constexpr uint8_t noMask = 255;

void emitByte(uint8_t byte)
{
    currentArea().emitByte(MemoryArea::Append, byte);
}

IrNode *chainOf(const void *field)
{
    return static_cast<IrNode *>(const_cast<void *>(field));
}

void generateChain(const void *field)
{
    vGenStat(chainOf(field));
}

void generateTarget(const void *field)
{
    StatementCodegenState &state = statementCodegen();
    state.targetMode = true;
    vGenStat(chainOf(field));
    state.targetMode = false;
}

void generateChainOrNothing(const void *field)
{
    if (field) {
        generateChain(field);
    } else {
        emitByte(immediateByte);
        emitByte(0);
    }
}

// The constant behind an immediate node: a number or ROM constant, else null.
const SymbolEntry *constantOf(const void *field)
{
    const IrNode *node = chainOf(field);
    if (!node || node->type != SP_Immediate_VALUE)
        return nullptr;
    const Operand *leaf = immediateValue(node);
    double value = 0;
    return leaf && leaf->symbol() && constantValueOf(leaf->symbol(), value) ? leaf->symbol() : nullptr;
}

double constantNumber(const void *field)
{
    double value = 0;
    if (const SymbolEntry *constant = constantOf(field))
        constantValueOf(constant, value);
    return value;
}

void emitConstant(const void *field, int width, int factor = 0)
{
    if (!emitConstantValue(constantOf(field), width, factor))
        appendValue(0, width);
}

const FivePointers &fieldsOf(const IrNode *node)
{
    return *static_cast<const FivePointers *>(node->payload);
}

uint32_t fifoAddress(SymbolEntry *fifo)
{
    return blockAddress(fifo, fifoControlBlockSize);
}

int fifoElementCode(const SymbolEntry *fifo)
{
    const TypeDescriptor *element = fifo && fifo->type ? fifo->type->elementType : nullptr;
    return element ? element->code : TypeByte;
}

bool isItemStart(const IrNode *node)
{
    return node->type == SP_PRINT_EXPR || isItemOpening(node);
}

// A string item is generated on its own: the items of a list follow each other in one chain.
IrNode *generateStringItem(IrNode *start)
{
    IrNode *stop = nextNode(start);
    while (stop && !isItemStart(stop))
        stop = nextNode(stop);
    return generateStringExpression(start, stop);
}

IrNode *generateItem(IrNode *node)
{
    if (startsExpression(node))
        return generateExpression(node);
    switch (node->type) {
    case SP_Immediate_VALUE:
        emitImmediateOperand(node);
        return node;
    case SP_FIFO_DEV: {
        auto *fifo = static_cast<SymbolEntry *>(static_cast<FifoPayload *>(node->payload)->fifo);
        emitFifoOperand(fifoElementCode(fifo), fifoAddress(fifo));
        return node;
    }
    default:
        return generateStringItem(node);
    }
}

// The items in order; the number of items, markers not counted.
int generateItemList(IrNode *head)
{
    int count = 0;
    for (IrNode *node = head; node; node = nextNode(node)) {
        switch (node->type) {
        case SP_PRINT_EXPR:
            continue;
        case SP_PRN_CR_LF:
        case SP_PRN_STDTab:
            emitByte(translateOpcode(node->type == SP_PRN_CR_LF ? 240 : 237));
            break;
        case SP_PRN_TAB_Var:
        case SP_PRN_SPC_Var:
            emitByte(translateOpcode(node->type == SP_PRN_TAB_Var ? 238 : 239));
            if (nextNode(node) && nextNode(node)->type == SP_PRINT_EXPR)
                node = nextNode(node);
            if (nextNode(node))
                node = generateItem(nextNode(node));
            break;
        default:
            node = generateItem(node);
            break;
        }
        ++count;
    }
    return count;
}

void generateCountedItems(uint32_t countPosition, IrNode *head)
{
    const int count = generateItemList(head);
    patchValue(countPosition, uint32_t(count > 255 ? 255 : count), 1);
}

bool isConstantOrEmpty(const void *field)
{
    return !field || constantOf(field);
}

void generateDevice(IrNode *node)
{
    const FivePointers &p = fieldsOf(node);
    const int type = node->type;
    const bool counted = type == SP_PRINT || type == SP_PRINT_USING || type == SP_UNDEF_DEVICE || type == SP_PUT;
    const bool input = type == SP_INPUT || type == SP_INPUT_LINE;
    const bool constantForm = (type == SP_GET || type == SP_PUT) && p.field[0] && constantOf(p.field[0])
                              && isConstantOrEmpty(p.field[1]) && isConstantOrEmpty(p.field[2]);
    const NodeKind &kind = nodeKind(type);
    const uint32_t head = emitInstructionHead(constantForm ? kind.alternateOpcode : kind.opcode);
    const uint32_t countPosition = currentCodePosition();
    if (counted)
        emitByte(0);
    if (constantForm) {
        emitConstant(p.field[2], 2);
        emitConstant(p.field[1], 4);
        emitConstant(p.field[0], 2, 4);
    } else {
        if (!input)
            generateChainOrNothing(p.field[2]);
        generateChainOrNothing(p.field[1]);
        generateChain(p.field[0]);
    }
    if (counted) {
        generateCountedItems(countPosition, chainOf(p.field[3]));
    } else if (type == SP_GET) {
        const auto *pair = static_cast<const PointerPair *>(p.field[3]);
        generateChain(pair ? pair->first : nullptr);
        generateTarget(pair ? pair->second : nullptr);
    } else {
        generateTarget(p.field[3]);
    }
    closeStatementInstruction(head, node);
}

void generateDefineDevice(IrNode *node)
{
    const FivePointers &p = fieldsOf(node);
    const uint32_t head = emitInstructionHead(nodeKind(SP_DEF_DEVICE).opcode);
    const uint32_t countPosition = currentCodePosition();
    emitByte(0);
    for (intptr_t number : {intptr_t(0), intptr_t(p.field[1].number()), intptr_t(p.field[0].number())}) {
        emitByte(immediateByte);
        emitByte(uint8_t(number));
    }
    generateCountedItems(countPosition, chainOf(p.field[3]));
    closeStatementInstruction(head, node);
}

void generatePort(IrNode *node)
{
    const FivePointers &p = fieldsOf(node);
    const int type = node->type;
    const uint32_t head = emitInstructionHead(nodeKind(type).opcode);
    generateChain(p.field[0]);
    if (type == SP_IN) {
        generateTarget(p.field[3]);
        closeStatementInstruction(head, node);
        return;
    }
    const auto *pair = static_cast<const PointerPair *>(p.field[3]);
    generateChain(pair ? pair->first : nullptr);
    switch (type) {
    case SP_OUT:
    case SP_VIRT_OUT:
        generateChain(pair ? pair->second : nullptr);
        closeStatementInstruction(head, node);
        return;
    case SP_DIR_PIN:
    case SP_OTYPE_PIN:
    case SP_PU_PD_PIN:
        generateChain(pair ? pair->second : nullptr);
        break;
    case SP_DIR_OUT:
    case SP_DIR_IN:
        emitByte(immediateByte);
        emitByte(type == SP_DIR_IN ? 1 : 0);
        break;
    default:
        emitByte(wordImmediateByte);
        appendValue(wholePortMarker, 2);
        break;
    }
    generateChainOrNothing(p.field[4]);
    closeStatementInstruction(head, node);
}

// The width of a constant taken as an unsigned 32-bit number, as a CASE value's: a negative
// value needs all four bytes to keep its sign.
int constantWidth(double value)
{
    if (!(value > -2147483649.0 && value < 4294967296.0))
        return 4;
    const auto integer = uint32_t(int64_t(value));
    return integer < 256 ? 1 : integer < 65536 ? 2
                                               : 4;
}

void generateLowLevelPort(IrNode *node)
{
    const FivePointers &p = fieldsOf(node);
    const int type = node->type;
    const NodeKind &kind = nodeKind(type);
    if (type == SP_BYTE_FROM_IPORT_LL) {
        const uint32_t head = emitInstructionHead(kind.opcode);
        generateTarget(p.field[3]);
        emitConstant(p.field[0], 4);
        if (p.field[4])
            emitConstant(p.field[4], 1);
        else
            emitByte(noMask);
        closeStatementInstruction(head, node);
        return;
    }
    const bool constantForm = constantOf(p.field[3]) && constantOf(p.field[0]) && (type != SP_PULS_IPORT_LL || constantOf(p.field[4]));
    const uint32_t head = emitInstructionHead(constantForm ? kind.alternateOpcode : kind.opcode);
    if (constantForm)
        emitConstant(p.field[3], constantWidth(constantNumber(p.field[3])));
    else
        generateChain(p.field[3]);
    emitConstant(p.field[0], 4);
    if (type == SP_PULS_IPORT_LL)
        emitConstant(p.field[4], 1);
    closeStatementInstruction(head, node);
}

uint8_t pinMask(const void *field)
{
    const double pin = constantNumber(field);
    return pin >= 0 && pin < 7 ? uint8_t(1u << int(pin)) : 128;
}

void generateShift(IrNode *node)
{
    const FivePointers &p = fieldsOf(node);
    const bool in = node->type == SP_SHIFT_IN;
    const FivePointers empty{};
    const FivePointers &record = p.field[3] ? *static_cast<const FivePointers *>(p.field[3]) : empty;
    const uint32_t head = emitInstructionHead(nodeKind(node->type).opcode);
    generateChain(record.field[3]);
    if (in)
        generateTarget(record.field[2]);
    else
        generateChain(record.field[2]);
    emitConstant(p.field[0], 4);
    emitByte(pinMask(record.field[1]));
    emitByte(pinMask(record.field[0]));
    if (in)
        emitConstant(record.field[4], 1);
    closeStatementInstruction(head, node);
}

void generateFormat(IrNode *node)
{
    const auto *payload = static_cast<const FormatPayload *>(node->payload);
    const uint32_t head = emitInstructionHead(nodeKind(node->type).opcode);
    emitByte(immediateByte);
    emitByte(payload->taskIndex < 0 ? 255 : uint8_t(payload->taskIndex));
    generateChain(payload->format);
    closeStatementInstruction(head, node);
}

void emitHandler(const void *record, int line)
{
    const auto *handler = static_cast<const ErrorHandlerPayload *>(record);
    emitErrorHandlerTarget(handler ? handler->mode : 0, handler ? handler->target : nullptr, line);
}

void generateFifo(IrNode *node)
{
    const auto *payload = static_cast<const FifoPayload *>(node->payload);
    auto *fifo = static_cast<SymbolEntry *>(payload->fifo);
    const int type = node->type;
    const uint32_t head = emitInstructionHead(nodeKind(type).opcode);
    if (type == SP_PUT_FIFO || type == SP_GET_FIFO || type == SP_UNGET_FIFO)
        emitHandler(payload->handler, node->line);
    emitRamAddress(fifo ? fifoAddress(fifo) : 0);
    switch (type) {
    case SP_FIFO: {
        const uint32_t size = fifo && fifo->size > 0 ? uint32_t(fifo->size) : 16;
        int exponent = 0;
        while ((uint32_t(1) << exponent) < size)
            ++exponent;
        emitByte(uint8_t(fifoElementCode(fifo)));
        emitByte(uint8_t(exponent));
        // The buffer is aligned to its size, and placed once the code is complete.
        addAlignedItem(size, exponent, currentCodePosition(), nullptr);
        appendValue(0, 4);
        break;
    }
    case SP_START_FIFO:
        generateChain(payload->second);
        generateChain(payload->first);
        break;
    case SP_INTEGRAL_FIFO:
        generateChain(payload->second);
        generateTarget(payload->first);
        break;
    case SP_GET_FIFO:
        generateTarget(payload->first);
        break;
    case SP_PUTU_FIFO:
    case SP_PUT_FIFO:
    case SP_UNGET_FIFO:
        generateChain(payload->first);
        break;
    default:
        break;
    }
    closeStatementInstruction(head, node);
}

void generateFlash(IrNode *node)
{
    const FivePointers &p = fieldsOf(node);
    const int type = node->type;
    const uint32_t head = emitInstructionHead(nodeKind(type).opcode);
    if (type == SP_SET_SERIAL_NO)
        appendValue(0, 2);
    if (type != SP_VERIFY_FLASH && type != SP_VERIFY_RAM)
        emitHandler(p.field[4], node->line);
    switch (type) {
    case SP_PEEK_FLASH:
        generateChain(p.field[0]);
        generateTarget(p.field[1]);
        generateChain(p.field[2]);
        break;
    case SP_POKE_FLASH:
        generateChain(p.field[0]);
        generateChain(p.field[1]);
        generateChain(p.field[2]);
        break;
    case SP_ERASE_FLASH:
    case SP_ERASE_FLASH_SECTOR:
        generateChain(p.field[0]);
        generateChain(p.field[2]);
        break;
    case SP_CHECK_FLASH: {
        generateChain(p.field[0]);
        const auto *check = static_cast<const ErrorHandlerPayload *>(p.field[3]);
        if (check && check->target)
            emitLabelTarget(*static_cast<const LabelPayload *>(check->target), 1, node->line);
        break;
    }
    case SP_POKEM_FLASH:
    case SP_SET_SERIAL_NO:
        generateChain(p.field[0]);
        generateChain(p.field[1]);
        emitByte(immediateByte);
        emitByte(0);
        break;
    case SP_VERIFY_FLASH:
        generateChain(p.field[0]);
        generateChain(p.field[1]);
        generateChain(p.field[3]);
        break;
    case SP_VERIFY_RAM:
        generateTarget(p.field[1]);
        generateChain(p.field[2]);
        generateChain(p.field[3]);
        break;
    default:
        break;
    }
    closeStatementInstruction(head, node);
}

void generateDriverInstruction(IrNode *node)
{
    const uint32_t head = emitInstructionHead(nodeKind(SP_SOMEINSTR).opcode);
    generateItemList(static_cast<IrNode *>(node->payload));
    closeStatementInstruction(head, node);
}

} // namespace

bool isDeviceStatement(int type)
{
    return isDeviceFamily(nodeKind(type).family);
}

void generateDeviceStatement(IrNode *node)
{
    switch (nodeKind(node->type).family) {
    case StatementFamily::DefineDevice: generateDefineDevice(node); return;
    case StatementFamily::Device: generateDevice(node); return;
    case StatementFamily::Port: generatePort(node); return;
    case StatementFamily::LowLevelPort: generateLowLevelPort(node); return;
    case StatementFamily::Shift: generateShift(node); return;
    case StatementFamily::Format: generateFormat(node); return;
    case StatementFamily::Fifo: generateFifo(node); return;
    case StatementFamily::Flash: generateFlash(node); return;
    case StatementFamily::DriverInstruction: generateDriverInstruction(node); return;
    default: return;
    }
}
