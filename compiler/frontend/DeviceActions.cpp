/*
 * Builds the intermediate nodes of device, print, port, shift, FIFO, bit, flash and driver
 * statements. The operands are finished first, one expression at a time; the statement's function
 * then gathers the results in one node, gives it the shared statement line and appends it. Lists
 * are collected between a begin call, which sets the current node list aside, and a finish call,
 * which brings it back, so the two must be paired.
 */
#include "frontend/DeviceActions.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/DeclarationActions.h"
#include "frontend/ExpressionActions.h"
#include "frontend/ExpressionBuilders.h"
#include "frontend/ExpressionState.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/GrammarActions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int64_t smallestFifo = 16;
// Must be the smallest size doubled a whole number of times, here 18, or the doubling in
// fifoSizeFor would step past it.
constexpr int64_t largestFifo = 4194304;
constexpr int maximumItems = 255;
// Stored as the last separator once an item is complete. It only has to differ from SP_Semicolon,
// so that finishPrintList adds the line end.
constexpr int afterItem = SP_Num;

int &statementLine()
{
    return frontendState().stacks.statementLine;
}

void appendStatement(IrNode *node)
{
    node->line = statementLine();
    appendNode(node);
}

int countItems(const IrNode *head)
{
    int count = 0;
    for (const IrNode *node = head; node; node = nextWhileBuilt(node)) {
        if (isItemOpening(node))
            ++count;
        // The value of TAB( ) and SPC( ) belongs to its code.
        if ((node->type == SP_PRN_TAB_Var || node->type == SP_PRN_SPC_Var) && nextWhileBuilt(node))
            node = nextWhileBuilt(node);
    }
    return count;
}

IrNode *closeList()
{
    // The head has to be taken before the outer list is restored, because listHead refers to the
    // current list. A list with too many items is reported but still returned.
    IrNode *head = listHead();
    restoreNodeList();
    // The instruction counts its items in one byte.
    if (countItems(head) > maximumItems)
        reportTextMessage("Too many items in one statement (at most 255)", QByteArray(), statementLine());
    return head;
}

// A constant that is a negative number is no port, pin or device.
void checkNotNegative(const IrNode *value, int id)
{
    // Only a value known when compiling can be judged here; anything else passes without a
    // message.
    if (!value || value->type != SP_Immediate_VALUE)
        return;
    const Operand *leaf = immediateValue(value);
    // A port is reported without its value, other numbers with it: a device number of -1 puts "-1"
    // in the message.
    if (leaf && leaf->symbol() && leaf->symbol()->kind == SP_Num && constantValue(leaf->symbol()) < 0)
        reportSourceMessage(id, id == MessageId::LogicPortInvalid ? QByteArray() : QByteArray::number(constantValue(leaf->symbol())), statementLine(), SeverityError);
}

} // namespace

IrNode *deviceNumber(Operand *value)
{
    // Finishing the expression is what produces the result read on the next line, so the two calls
    // must stay in this order.
    finishExpression(value, statementLine(), FinishValue);
    IrNode *result = expressionResult();
    checkNotNegative(result, MessageId::MaximumDeviceNumberExceeded);
    return result;
}

// Out of line, as the statements below: the parser's loop that inlines them gets slower.
__attribute__((noinline)) void *deviceDesignators(IrNode *main, IrNode *auxiliary, IrNode *function)
{
    // Only the statement's own action reads them, before the next statement's are parsed.
    DeviceDesignators &designators = frontendState().deviceDesignators;
    designators = DeviceDesignators{main, auxiliary, function};
    return &designators;
}

// An element of a string array is finished in its own mode when a string target is wanted; every
// other target is finished as a plain value.
IrNode *targetParameter(Operand *variable, bool string)
{
    const bool stringElement = string && variable && variable->symbol() && variable->symbol()->kind == SP_ARRAYStrVar;
    finishExpression(variable, statementLine(), stringElement ? FinishStringElement : FinishValue);
    return expressionResult();
}

IrNode *stringParameter(Operand *value)
{
    finishExpression(value, statementLine(), FinishValue);
    return expressionResult();
}

void beginItemList()
{
    saveNodeList();
}

void beginItem()
{
    beginParameter();
}

void appendItem(Operand *value)
{
    finishExpression(value, statementLine(), FinishValue);
    IrNode *result = expressionResult();
    // A string item opens with a node of its own, so that items can be told apart in the list.
    if (result && !startsExpression(result) && result->type != SP_Immediate_VALUE) {
        IrNode *open = newNode(SP_START_STR_EXPR);
        open->line = statementLine();
        // The opening node goes in front of the finished expression and becomes the head that is
        // appended. Expressions with an opening of their own, and immediate values, don't get one.
        linkWhileBuilt(open) = result;
        result = open;
    }
    appendNode(result);
}

// beginItem has already opened an expression by the time the item turns out to be a FIFO, so that
// has to be undone before the FIFO's node takes its place.
void appendFifoItem(SymbolEntry *fifo)
{
    // A FIFO needs no code: the opened expression goes.
    dropStartExpr();
    abandonExpression();
    appendNode(newFifoDeviceNode(fifo));
}

IrNode *finishItemList()
{
    return closeList();
}

void beginPrintList()
{
    // Neither a semicolon nor an item yet, so a PRINT without items still gets its line end.
    frontendState().printSeparator = 0;
    saveNodeList();
}

void beginPrintItem()
{
    // The marker must come before the nodes of the item's expression, so it is appended before
    // that is opened.
    appendMarkerNode(SP_PRINT_EXPR, 0);
    beginParameter();
}

void finishPrintItem()
{
    frontendState().printSeparator = afterItem;
}

// A comma leaves a tab node in the list, a semicolon leaves nothing. "PRINT A;" therefore ends
// without a line end, while "PRINT A," ends with a tab and a line end.
void printSeparator(int separator)
{
    if (separator == SP_Comma)
        appendMarkerNode(SP_PRN_STDTab, 0);
    frontendState().printSeparator = separator;
}

// Takes back the expression opened for an ordinary item, so that the function's own code stands in
// the list instead.
void beginPrintFunction(int code)
{
    dropStartExpr();
    abandonExpression();
    appendMarkerNode(code, 0);
}

IrNode *finishPrintList()
{
    // The line end belongs to the PRINT's own list, so it must be added before closeList brings
    // back the outer one.
    if (frontendState().printSeparator != SP_Semicolon)
        appendMarkerNode(SP_PRN_CR_LF, 0);
    return closeList();
}

// `designators` must not be null, though the nodes in it may be. It points to the one shared
// record, so its links are copied into the node here, before another statement refills it.
__attribute__((noinline)) void deviceStatement(int type, const DeviceDesignators *designators, IrNode *data)
{
    const DeviceDesignators &numbers = *designators;
    appendStatement(newDeviceNode(type, numbers.main, numbers.auxiliary, numbers.function, data, nullptr, nullptr));
}

__attribute__((noinline)) void getStatement(const DeviceDesignators *designators, IrNode *length, IrNode *target)
{
    // The length and the target travel as one pair in the node's last argument, and the data
    // argument stays null.
    auto *pair = routineMake<PointerPair>();
    pair->first = length;
    pair->second = target;
    const DeviceDesignators &numbers = *designators;
    appendStatement(newDeviceNode(SP_GET, numbers.main, numbers.auxiliary, numbers.function, nullptr, nullptr, pair));
}

void defineDeviceStatement(SymbolEntry *main, SymbolEntry *auxiliary, IrNode *parameters)
{
    IrNode *node = newNode(SP_DEF_DEVICE);
    auto *payload = static_cast<FivePointers *>(node->payload);
    const auto number = [](const SymbolEntry *constant) {
        // Fractions are cut off and the result is held to 16 bits: 3.9 gives 3, 70000 gives 32767,
        // and no constant gives 0. The limits come before the cast, because converting a double
        // outside the range of int16_t is undefined.
        const double value = constant ? std::trunc(constantValue(constant)) : 0;
        return int32_t(int16_t(value < -32768 ? -32768 : value > 32767 ? 32767
                                                                       : value));
    };
    // The first two fields hold plain numbers in the place of links, so a reader of this node must
    // not follow them as pointers.
    payload->field[0] = RecordLink<void>::fromNumber(number(main));
    payload->field[1] = RecordLink<void>::fromNumber(number(auxiliary));
    payload->field[3] = parameters;
    appendStatement(node);
}

void formatStatement(int type, SymbolEntry *task, Operand *format)
{
    finishExpression(format, statementLine(), FinishValue);
    IrNode *result = expressionResult();
    if (result)
        result->line = statementLine();
    appendStatement(newFormatNode(type, task ? task->name() : nullptr, result));
}

// For SP_IN the first operand is the data itself. Every other type gets a pair, even where the
// second operand is null, so the type decides how the data field must be read.
void portStatement(int type, IrNode *port, IrNode *first, IrNode *second, IrNode *mask)
{
    checkNotNegative(port, MessageId::LogicPortInvalid);
    void *data = first;
    if (type == SP_IN) {
        if (first)
            first->line -= 1;
    } else {
        auto *pair = routineMake<PointerPair>();
        pair->first = first;
        pair->second = second;
        data = pair;
    }
    IrNode *node = newDeviceNode(type, port, nullptr, nullptr, data, nullptr, nullptr);
    // newDeviceNode takes no mask, so it is put in afterwards.
    static_cast<FivePointers *>(node->payload)->field[4] = mask;
    appendStatement(node);
}

// A null constant still gives a node, whose payload stays as newNode left it.
IrNode *immediateConstant(SymbolEntry *constant)
{
    IrNode *node = newNode(SP_Immediate_VALUE);
    if (constant)
        node->payload = newSymbolOperand(constant->kind, constant);
    node->line = statementLine();
    return node;
}

void lowLevelPortStatement(int type, IrNode *port, IrNode *data, IrNode *mask)
{
    checkNotNegative(port, MessageId::LogicPortInvalid);
    IrNode *node = newNode(type);
    // The port, the data and the mask go straight into fields 0, 3 and 4; the other two stay as
    // newNode made them.
    auto *payload = static_cast<FivePointers *>(node->payload);
    payload->field[0] = port;
    payload->field[3] = data;
    payload->field[4] = mask;
    appendStatement(node);
}

void shiftStatement(int type, IrNode *port, IrNode *dataPin, IrNode *clockPin, IrNode *data, IrNode *length, IrNode *flag)
{
    // Only pins known when compiling can be tested: a constant 8 is reported, a variable is not.
    // The statement is built in either case.
    for (IrNode *pin : {dataPin, clockPin}) {
        const Operand *leaf = pin ? immediateValue(pin) : nullptr;
        if (leaf && leaf->symbol()) {
            const double number = constantValue(leaf->symbol());
            if (number < 0 || number > 7)
                reportTextMessage("Pin number must be 0 to 7: ", QByteArray::number(number), statementLine());
        }
    }
    // The five operands don't fit beside the port, so they get a record of their own, linked from
    // field 3.
    auto *record = routineMake<FivePointers>();
    record->field[0] = dataPin;
    record->field[1] = clockPin;
    record->field[2] = data;
    record->field[3] = length;
    record->field[4] = flag;
    checkNotNegative(port, MessageId::LogicPortInvalid);
    IrNode *node = newNode(type);
    auto *payload = static_cast<FivePointers *>(node->payload);
    payload->field[0] = port;
    payload->field[3] = record;
    appendStatement(node);
}

// Doubles from 16 until the bytes fit: 0 gives 16, 100 gives 128, and a request above the maximum
// gives the maximum.
int32_t fifoSizeFor(int64_t bytes)
{
    int64_t size = smallestFifo;
    while (size < bytes && size < largestFifo)
        size *= 2;
    return int32_t(size);
}

void declareFifo(SymbolEntry *name, SymbolEntry *count, SymbolEntry *elementType)
{
    const SymbolEntry *owner = innermostOwner();
    // Outside MAIN this is only reported; the FIFO is still declared, so later uses of its name
    // find it.
    if (!owner || owner->kind != SP_Process || std::strcmp(owner->name(), "MAIN") != 0)
        reportSourceMessage(MessageId::FifoOnlyInMainTask, QByteArray(), statementLine(), SeverityError);
    SymbolEntry *fifo = declareFifoName(name);
    if (!fifo)
        return;
    TypeDescriptor *element = elementType ? elementType->type : nullptr;
    const int64_t elementSize = element && element->size > 0 ? element->size : 1;
    double elements = count ? std::trunc(constantValue(count)) : 0;
    if (elements < 0) {
        reportSourceMessage(MessageId::NegativeSize, QByteArray(), statementLine(), SeverityError);
        elements = 0;
    }
    // Multiplied as doubles, so a huge count can't overflow before it is compared with the
    // maximum.
    const double requested = elements * double(elementSize);
    // Kept when the request is too large: after the message, the FIFO simply has the maximum size.
    int32_t size = largestFifo;
    if (requested > double(largestFifo)) {
        reportSourceMessage(MessageId::FifoMaximumSizeExceeded, QByteArray(), statementLine(), SeverityError);
    } else {
        size = fifoSizeFor(int64_t(requested));
        // 100 elements of 4 bytes ask for 400 bytes and get 512, so the warning names 128
        // elements.
        if (double(size) != requested)
            reportSourceMessage(MessageId::FifoSizeEnhanced, QByteArray::number(qint64(size / elementSize)), statementLine(), SeverityWarning);
    }
    // At a link's alignment: the FIFO's type links it.
    auto *elementRecord = static_cast<uint8_t *>(frontendAllocate(1, alignof(RecordLink<void>)));
    *elementRecord = uint8_t(element ? element->code : TypeByte);
    TypeDescriptor *type = newTypeDescriptor(size, TypeFifo, nullptr);
    type->indexType = elementRecord;
    type->elementType = element;
    fifo->type = type;
    fifo->size = size;
    appendStatement(newFifoNode(SP_FIFO, fifo, nullptr, nullptr, nullptr));
}

void fifoStatement(int type, SymbolEntry *fifo, IrNode *first, IrNode *second, void *handler)
{
    IrNode *node = newFifoNode(type, fifo, first, nullptr, handler);
    // The second operand isn't an argument of newFifoNode, so it is filled in once the node
    // exists.
    static_cast<FifoPayload *>(node->payload)->second = second;
    appendStatement(node);
}

void bitStatement(int type, IrNode *variable, IrNode *bitNumber)
{
    if (bitNumber)
        bitNumber->line = statementLine();
    appendStatement(newBitNode(type, variable, bitNumber));
}

void *errorSuffix(SymbolEntry *label, SymbolEntry *subroutine)
{
    auto *record = frontendMake<ErrorHandlerPayload>();
    // The mode tells what `target` points to: a label reference for 96, the subroutine's entry for
    // 202. A label wins if both are given, and with neither the two fields are left as allocated.
    if (label) {
        record->mode = 96;
        record->target = newLabelReference(label);
    } else if (subroutine) {
        // Named as a handler, the subroutine is called and so gets its code, like one that a
        // CALL names.
        subroutine->marker = 1;
        record->mode = 202;
        record->target = subroutine;
    }
    return record;
}

void flashStatement(int type, IrNode *address, IrNode *second, IrNode *third, void *fourth, void *handler)
{
    IrNode *node = newFlashNode(type, address, second, second, third, handler);
    auto *payload = static_cast<FivePointers *>(node->payload);
    // These changes must follow newFlashNode, since they replace what it has put in the payload.
    if (type == SP_VERIFY_RAM)
        payload->field[0] = nullptr;
    payload->field[3] = fourth;
    appendStatement(node);
}

void beginDriverInstruction()
{
    beginParameterStatement();
    saveNodeList();
}

void finishDriverInstruction(int type)
{
    IrNode *node = newNode(type);
    // closeList has to run before the node is appended: it restores the outer list, where the
    // instruction belongs, while its parameters hang from the payload.
    node->payload = closeList();
    appendStatement(node);
}
