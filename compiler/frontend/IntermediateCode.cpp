#include "frontend/IntermediateCode.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/NodeKinds.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"

#include <cstddef>
#include <cstring>

// Some functions here are marked always_inline, for their callers in the other files of the
// library as well, and stay out of line for the library's plain code: GCC warns that they
// might not be inlinable.
#pragma GCC diagnostic ignored "-Wattributes"

namespace {

IntermediateCodeState &ir()
{
    return frontendState().code;
}

NodeList &selectedList()
{
    // While a list is saved, appends go to the inner list.
    return ir().savedCount > 0 ? ir().inner : ir().routine;
}

void linkChain(NodeList &list, IrNode *first, IrNode *last)
{
    if (list.head)
        linkWhileBuilt(list.tail) = first;
    else
        list.head = first;
    list.tail = last;
}

void appendTo(NodeList &list, IrNode *chain)
{
    if (!chain)
        return;
    IrNode *last = chain;
    while (IrNode *next = nextWhileBuilt(last))
        last = next;
    linkChain(list, chain, last);
}

} // namespace

size_t payloadSizeOf(int type)
{
    const unsigned index = unsigned(type - kFirstTokenCode);
    return index <= unsigned(kLastTokenCode - kFirstTokenCode) ? nodeKindTable.kind[index].payloadSize : 0;
}

void checkNodeLines(int lastLine)
{
    if (lastLine > IrNode::maxLine)
        reportMessageId(MessageId::ProgramTooLarge, QByteArray::number(IrNode::maxLine), IrNode::maxLine + 1);
}

namespace {

void setTypeAndLine(IrNode *node, int type)
{
    // Type and line in one store, the type's byte lowest: each field on its own would read the
    // word back to merge into it.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the type's byte is the word's lowest");
    const uint32_t word = uint32_t(NodeType::encode(type)) | (uint32_t(compilerState().currentLine - 1) & IrNode::maxLine) << 8;
    std::memcpy(reinterpret_cast<char *>(node) + offsetof(IrNode, type), &word, sizeof word);
}

// A node's zero-filled payload record, from its routine's records; null for a type without one.
void *newPayload(int type)
{
    const size_t size = payloadSizeOf(type);
    return size ? routineAllocate(size, alignof(RecordLink<void>)) : nullptr;
}

} // namespace

IrNode *newNode(int type)
{
    // The node, behind its link, comes from the scratch area, which serves every routine
    // anew.
    char *record = currentArena()->allocateScratch(int(sizeof(RecordLink<IrNode>) + sizeof(IrNode)), alignof(IrNode));
    auto *node = reinterpret_cast<IrNode *>(record + sizeof(RecordLink<IrNode>));
    linkWhileBuilt(node) = nullptr;
    setTypeAndLine(node, type);
    node->payload = newPayload(type);
    return node;
}

IrNode *reuseNode(IrNode *node, int type)
{
    setTypeAndLine(node, type);
    linkWhileBuilt(node) = nullptr;
    node->payload = newPayload(type);
    return node;
}

namespace {

uint8_t leafFlags(const SymbolEntry *symbol)
{
    if (!symbol)
        return 0;
    switch (symbol->kind) {
    case SP_Num: {
        const double value = symbol->value.number;
        const bool integer = !symbol->type || symbol->type->code != TypeReal;
        return value == 0 || (value == 1 && integer) ? LeafNumber | LeafSettlesProduct : LeafNumber;
    }
    case SP_StdFunc:
    case SP_StdStrFunc: return LeafStandardFunction;
    default: return 0;
    }
}

// An operator's fold bits follow from its operands' flags alone: they were set when the
// operands were made, and the parser does not relink an operator's operands afterwards. A
// symbol is a number or a standard function, with its value, before any leaf of it is made;
// folding, which relinks, passes over each tree once. (Types can change later: a CALL
// argument's byte or word constant becomes long, a temporary taken again is retyped; both
// after the expressions that hold them were typed.)
uint8_t operatorFlags(int kind, const Operand *left, const Operand *right)
{
    static_assert(LeafNumber << 3 == OperatorNumberOnRight, "a number on the right moves to the operator's bit");
    const uint8_t l = left ? left->flags : 0;
    const uint8_t r = right ? right->flags : 0;
    const uint8_t numberOnRight = uint8_t((r & LeafNumber) << 3);
    if (((l | r) & (OperatorMayFold | LeafStandardFunction)) || (l & r & LeafNumber))
        return numberOnRight | OperatorMayFold;
    // The rarer cases look at the operator itself.
    if (((l | r) & LeafSettlesProduct) && kind == SP_Times)
        return numberOnRight | OperatorMayFold;
    if ((l & numberOnRight) && (kind == SP_Plus || kind == SP_Times) && left->kind == kind)
        return numberOnRight | OperatorMayFold;
    return numberOnRight;
}

} // namespace

Operand *newOperand(int kind, Operand *left, Operand *right)
{
    Operand *operand = routineMake<Operand>();
    operand->makeOperator(kind, left, right);
    operand->flags = operatorFlags(kind, left, right) | operatorTypeFlags(left, right);
    return operand;
}

Operand *newSymbolOperand(int kind, SymbolEntry *symbol)
{
    Operand *operand = routineMake<Operand>();
    operand->makeLeaf(kind, symbol);
    operand->flags = leafFlags(symbol);
    return operand;
}

namespace {

// A symbol's shared leaf serves every routine that uses it, also those generated after the
// one that made it: it stays with the compile. Out of line, so that the common reuse of a
// leaf saves no registers.
__attribute__((noinline)) Operand *newSharedLeaf(int kind, SymbolEntry *symbol)
{
    Operand *leaf = frontendMake<Operand>();
    leaf->makeLeaf(kind, symbol);
    leaf->flags = leafFlags(symbol);
    symbol->leaf = leaf;
    return leaf;
}

} // namespace

__attribute__((always_inline)) Operand *symbolLeaf(int kind, SymbolEntry *symbol)
{
    Operand *leaf = symbol->leaf;
    if (leaf && leaf->kind == kind && leaf->symbol() == symbol)
        return leaf;
    return newSharedLeaf(kind, symbol);
}

// The elements live only until their list is attached: they come from the long-lived lane
// and serve again, so that the lane of the routines keeps only the lists' records.
Operand *newListElement(int kind, Operand *value)
{
    Operand *element = ir().spareElements;
    if (element)
        ir().spareElements = static_cast<Operand *>(element->right());
    else
        element = frontendMake<Operand>();
    element->makeOperator(kind, value, nullptr);
    return element;
}

void attachList(Operand *named, Operand *chain)
{
    int count = 0;
    Operand *last = nullptr;
    for (Operand *element = chain; element; element = static_cast<Operand *>(element->right())) {
        last = element;
        ++count;
    }
    if (count == 0) {
        named->setRight(nullptr);
        return;
    }
    if (count == 1 && chain->left() && named->symbol()) {
        named->flags |= LeafSingleValue;
        named->setRight(chain->left());
        last->setRight(ir().spareElements);
        ir().spareElements = chain;
        return;
    }
    auto *list = static_cast<OperandList *>(routineAllocate(sizeof(OperandList) + size_t(count) * sizeof(RecordLink<void>), alignof(OperandList)));
    list->count = count;
    RecordLink<void> *item = list->items();
    for (Operand *element = chain; element; element = static_cast<Operand *>(element->right()))
        *item++ = element->left();
    last->setRight(ir().spareElements);
    ir().spareElements = chain;
    named->setRight(list);
}

void appendOperand(void **listField, Operand *operand)
{
    if (!listField)
        return;
    if (!*listField) {
        *listField = operand;
        return;
    }
    auto *last = static_cast<Operand *>(*listField);
    while (last->right())
        last = static_cast<Operand *>(last->right());
    last->setRight(operand);
}

__attribute__((always_inline)) void appendNode(IrNode *chain)
{
    appendTo(selectedList(), chain);
}

void appendNodes(IrNode *first, IrNode *last)
{
    if (first)
        linkChain(selectedList(), first, last);
}

IrNode *listHead()
{
    return selectedList().head;
}

IrNode *listTail()
{
    return selectedList().tail;
}

IrNode *cutLastNode()
{
    NodeList &list = ir().inner;
    IrNode *last = list.tail;
    if (!list.head)
        return nullptr;
    if (list.head == list.tail) {
        list = NodeList{nullptr, nullptr};
        return last;
    }
    IrNode *node = list.head;
    while (nextWhileBuilt(node) != list.tail)
        node = nextWhileBuilt(node);
    linkWhileBuilt(node) = nullptr;
    list.tail = node;
    return last;
}

void dropStartExpr()
{
    NodeList &list = ir().inner;
    if (!list.head || list.head->type != SP_START_EXPR)
        return;
    if (list.head == list.tail)
        list = NodeList{nullptr, nullptr};
    else
        list.head = nextWhileBuilt(list.head);
}

__attribute__((always_inline)) void saveNodeList()
{
    IntermediateCodeState &state = ir();
    if (state.savedCount < IntermediateCodeState::kListSaveCapacity) {
        state.saved[state.savedCount++] = state.inner;
    } else {
        reportSourceMessage(MessageId::CodeSyntaxError, QByteArray(), 0, SeverityError);
    }
    state.inner = NodeList{nullptr, nullptr};
}

__attribute__((always_inline)) IrNode *saveNodeListBefore(int markerType)
{
    saveNodeList();
    // The fresh list is empty: the marker becomes all of it at once, without asking which list
    // is selected or looking for its end.
    IrNode *marker = newNode(markerType);
    ir().inner = NodeList{marker, marker};
    return marker;
}

void restoreNodeList()
{
    IntermediateCodeState &state = ir();
    if (state.savedCount > 0)
        --state.savedCount;
    state.inner = state.saved[state.savedCount];
}

void detachFromList(IrNode *first, IrNode *before)
{
    NodeList &list = selectedList();
    if (!first || !list.head)
        return;
    if (list.head == first) {
        list = NodeList{nullptr, nullptr};
        return;
    }
    if (!before || nextWhileBuilt(before) != first)
        return;
    linkWhileBuilt(before) = nullptr;
    list.tail = before;
}

IrNode *appendNewNode(int type, Operand *left, Operand *right, int line)
{
    return appendOperandNode(type, newOperand(type, left, right), line);
}

IrNode *appendOperandNode(int type, Operand *operand, int line)
{
    IrNode *node = appendMarkerNode(type, line);
    node->payload = operand;
    return node;
}

void appendStore(Operand *target, int line)
{
    IrNode *step = listTail();
    if (step && step->type == SP_Assign_WORKREG && !step->type.stores()) {
        auto *pair = static_cast<PointerPair *>(routineAllocate(sizeof(PointerPair), alignof(PointerPair)));
        pair->first = step->payload;
        pair->second = target;
        step->payload = pair;
        step->type.setStores();
        return;
    }
    appendOperandNode(SP_Assign_EXPR, target, line);
}

IrNode *appendMarkerNode(int type, int line)
{
    IrNode *node = newNode(type);
    if (line > 0)
        node->line = line;
    // A lone node is its own end: no walk along it.
    linkChain(selectedList(), node, node);
    return node;
}

int bitwiseOperatorFor(int logicalOperator)
{
    switch (logicalOperator) {
    case SP_AND:
        return SP_BITAND;
    case SP_OR:
        return SP_BITOR;
    case SP_XOR:
        return SP_BITXOR;
    default:
        return 0;
    }
}

static int16_t taskIndexOrNone(const char *taskName)
{
    return static_cast<int16_t>(taskName ? taskIndexOf(taskName) : -1);
}

IrNode *newTaskNode(int type, const char *taskName, void *priority)
{
    IrNode *node = newNode(type);
    auto *payload = static_cast<TaskControlPayload *>(node->payload);
    payload->priority = priority;
    payload->taskIndex = taskIndexOrNone(taskName);
    return node;
}

IrNode *newInterruptNode(int type, const char *taskName, void *first, void *second, void *third)
{
    IrNode *node = newNode(type);
    auto *payload = static_cast<InterruptPayload *>(node->payload);
    payload->first = first;
    payload->second = second;
    if (type == SP_CONFIG_TIMER_INT)
        payload->third = third;
    payload->taskIndex = taskIndexOrNone(taskName);
    return node;
}

IrNode *newFlashNode(int type, void *address, void *data, void *variable, void *length, void *handler)
{
    IrNode *node = newNode(type);
    auto *payload = static_cast<FivePointers *>(node->payload);
    payload->field[0] = address;
    if (type == SP_PEEK_FLASH || type == SP_VERIFY_RAM)
        payload->field[1] = variable;
    else if (type == SP_POKE_FLASH || type == SP_POKEM_FLASH || type == SP_VERIFY_FLASH || type == SP_SET_SERIAL_NO)
        payload->field[1] = data;
    payload->field[2] = length;
    payload->field[4] = handler;
    return node;
}

IrNode *newFifoNode(int type, SymbolEntry *fifo, void *first, void *second, void *handler)
{
    IrNode *node = newNode(type);
    auto *payload = static_cast<FifoPayload *>(node->payload);
    payload->fifo = fifo;
    payload->first = first ? first : second;
    payload->handler = handler;
    return node;
}

IrNode *newFifoDeviceNode(SymbolEntry *fifo)
{
    IrNode *node = newNode(SP_FIFO_DEV);
    static_cast<FifoPayload *>(node->payload)->fifo = fifo;
    return node;
}

IrNode *newFormatNode(int type, const char *taskName, void *format)
{
    IrNode *node = newNode(type);
    auto *payload = static_cast<FormatPayload *>(node->payload);
    payload->taskIndex = taskIndexOrNone(taskName);
    payload->format = format;
    return node;
}

IrNode *newBitNode(int type, void *variable, void *bitNumber)
{
    IrNode *node = newNode(type);
    auto *payload = static_cast<PointerPair *>(node->payload);
    payload->first = variable;
    payload->second = bitNumber;
    return node;
}

IrNode *newDeviceNode(int type, void *main, void *auxiliary, void *function, void *data, void *variable, void *record)
{
    IrNode *node = newNode(type);
    auto *payload = static_cast<FivePointers *>(node->payload);
    if (!main && !auxiliary && !function)
        reportSourceMessage(MessageId::DeviceNumberMissing, QByteArray(), 0, SeverityError);
    payload->field[0] = main;
    payload->field[1] = auxiliary;
    payload->field[2] = function;
    payload->field[3] = data ? data : variable ? variable
                                               : record;
    return node;
}
