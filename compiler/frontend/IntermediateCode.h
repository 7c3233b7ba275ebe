#pragma once

#include "common/RecordLink.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstring>

struct SymbolEntry;

// A node's type: a token code, kept in one byte as its distance from the first code and read
// back through a table of 256 codes. A work-register step carries more in the byte, in codes
// past the last token code that all read as SP_Assign_WORKREG: whether it opens its expression
// (see opensExpression), and then the expression's type, which spares the step an operand of
// its own; and whether it also stores the register into its statement's target (see
// appendStore), which spares the store a node of its own.
struct NodeTypeCodes
{
    static constexpr uint8_t openingLong = kLastTokenCode - kFirstTokenCode + 1;
    static constexpr uint8_t openingReal = kLastTokenCode - kFirstTokenCode + 2;
    static constexpr uint8_t storing = kLastTokenCode - kFirstTokenCode + 3;
    static constexpr uint8_t storingOpeningLong = kLastTokenCode - kFirstTokenCode + 4;
    static constexpr uint8_t storingOpeningReal = kLastTokenCode - kFirstTokenCode + 5;
    int16_t code[256];

    static constexpr NodeTypeCodes make()
    {
        NodeTypeCodes codes{};
        for (int byte = 0; byte < 256; ++byte)
            codes.code[byte] = int16_t(byte + kFirstTokenCode);
        for (uint8_t step : {openingLong, openingReal, storing, storingOpeningLong, storingOpeningReal})
            codes.code[step] = SP_Assign_WORKREG;
        return codes;
    }
};

class NodeType
{
public:
    // The byte that stands for a token code.
    static constexpr uint8_t encode(int type) { return uint8_t(type - kFirstTokenCode); }
    NodeType &operator=(int type)
    {
        m_offset = encode(type);
        return *this;
    }
    operator int() const { return kCodes.code[m_offset]; }
    // Whether the node is of a type that no other byte stands for, without the table.
    bool isOnly(int type) const
    {
        Q_ASSERT(type != SP_Assign_WORKREG);
        return m_offset == encode(type);
    }
    // The type that an opening step computes its expression in; 0 for every other node.
    int openingType() const
    {
        switch (m_offset) {
        case NodeTypeCodes::openingLong:
        case NodeTypeCodes::storingOpeningLong: return TypeLong;
        case NodeTypeCodes::openingReal:
        case NodeTypeCodes::storingOpeningReal: return TypeReal;
        default: return 0;
        }
    }
    // Makes an SP_Assign_WORKREG node the opening step of an expression computed in the type;
    // before it stores, as the store comes last.
    void setOpening(int type)
    {
        Q_ASSERT(!stores());
        m_offset = type == TypeReal ? NodeTypeCodes::openingReal : NodeTypeCodes::openingLong;
    }
    // Whether an SP_Assign_WORKREG node also stores the register into its statement's target.
    bool stores() const { return uint8_t(m_offset - NodeTypeCodes::storing) <= NodeTypeCodes::storingOpeningReal - NodeTypeCodes::storing; }
    void setStores()
    {
        Q_ASSERT(kCodes.code[m_offset] == SP_Assign_WORKREG && !stores());
        m_offset = m_offset == NodeTypeCodes::openingLong   ? NodeTypeCodes::storingOpeningLong
                   : m_offset == NodeTypeCodes::openingReal ? NodeTypeCodes::storingOpeningReal
                                                            : NodeTypeCodes::storing;
    }

private:
    static constexpr NodeTypeCodes kCodes = NodeTypeCodes::make();

    uint8_t m_offset;
};
static_assert(kLastTokenCode - kFirstTokenCode + 5 <= UINT8_MAX, "every token code and every kind of work-register step fit a node's type");

// One intermediate-code node; `type` is a token code that the code generator dispatches on.
// The most numerous record of a compile besides operands: its payload's link takes 32 bits,
// and its type, its line and whether it ends its chain share one word. While its routine is
// parsed, a node lies in the arena's scratch area behind the link to its successor
// (linkWhileBuilt); when the routine ends, each of its chains moves into an array of its own
// (compactRoutine), where a node's successor is the node that follows it (nextNode).
struct IrNode
{
    // An intermediate file with more lines is refused before its nodes are made.
    static constexpr int maxLine = (1 << 23) - 1;

    // The node's operand or payload record; a marker node may carry a number instead.
    RecordLink<void> payload;
    NodeType type;
    uint32_t line : 23;
    uint32_t last : 1;
};
static_assert(sizeof(IrNode) == 8, "a node fits 8 bytes");

// The successor of a node of a finished routine; null after the last node of its chain.
inline IrNode *nextNode(IrNode *node)
{
    return node->last ? nullptr : node + 1;
}
inline const IrNode *nextNode(const IrNode *node)
{
    return node->last ? nullptr : node + 1;
}
// The link to a node's successor while its routine is parsed: the word before the node.
inline RecordLink<IrNode> &linkWhileBuilt(IrNode *node)
{
    return *reinterpret_cast<RecordLink<IrNode> *>(reinterpret_cast<char *>(node) - sizeof(RecordLink<IrNode>));
}
inline IrNode *nextWhileBuilt(const IrNode *node)
{
    return *reinterpret_cast<const RecordLink<IrNode> *>(reinterpret_cast<const char *>(node) - sizeof(RecordLink<IrNode>));
}

// One node of an operand tree, or one element of an operand list linked through `right`.
// A leaf names a symbol where an operator links its left operand: the two share one link, so
// that operands, the most numerous compile records, take 12 bytes.
struct Operand
{
    // Token codes fit 13 bits and a sign, so the shape, the flags and a call's result type
    // share the kind's word: the kind in its low 14 bits, then the length bit and the leaf bit,
    // then the flags' byte and the call type's, as the compilers of this platform lay out
    // bit fields and members in the order declared (the operand tests check every field).
    int32_t kind : 14;

private:
    uint32_t m_lengthOnRight : 1;
    uint32_t m_leaf : 1;

public:
    uint8_t flags;

    // Makes the operand an operator of the kind, or an element of a list (value on the left),
    // without flags: its whole first word in one store.
    void makeOperator(int kind, void *left, void *right)
    {
        setHeader(kind, 0);
        m_first = left;
        m_second = right;
    }
    // Makes the operand a leaf of the kind that names the symbol, without flags or list.
    void makeLeaf(int kind, SymbolEntry *symbol)
    {
        setHeader(kind, leafBit);
        m_first = symbol;
        m_second = nullptr;
    }
    // Not for a string temporary's leaf, whose right holds its length.
    void setRight(void *right)
    {
        Q_ASSERT(!m_lengthOnRight);
        m_second = right;
    }
    // A call's result type, a type code or 255 for none, which its `left` reads as a number.
    void setCallType(int type)
    {
        Q_ASSERT(type >= 0 && type <= UINT8_MAX);
        m_callType = uint8_t(type);
    }
    // The length counted for a string temporary in its statement, which its `left` reads as a
    // number; such a leaf has no list on its right.
    void setStringLength(int32_t length)
    {
        m_lengthOnRight = 1;
        m_second = RecordLink<void>::fromNumber(length);
    }

    // The leaf bit is the sign of the kind's half word: shifted down, it is a mask that keeps
    // the shared link of a leaf and clears an operator's, without a branch in the many tests
    // for a leaf.
    SymbolEntry *symbol() const { return static_cast<SymbolEntry *>(RecordLink<void>::fromNumber(m_first.number() & (shape() >> 15))); }
    const RecordLink<void> left() const
    {
        if (!m_leaf)
            return m_first;
        return RecordLink<void>::fromNumber(m_lengthOnRight ? m_second.number() : m_callType);
    }
    // The length bit, moved to the sign, clears the link the same way.
    const RecordLink<void> right() const
    {
        return RecordLink<void>::fromNumber(m_second.number() & ~(int16_t(uint16_t(shape()) << 1) >> 15));
    }
    // An operator's links, which constant folding replaces in place.
    RecordLink<void> &leftLink() { return m_first; }
    RecordLink<void> &rightLink() { return m_second; }

private:
    static constexpr uint32_t lengthBit = 1u << 14;
    static constexpr uint32_t leafBit = 1u << 15;
    static constexpr uint32_t kindMask = lengthBit - 1;

    // The kind's half word, whose two top bits are the shape.
    int16_t shape() const
    {
        int16_t half;
        std::memcpy(&half, this, sizeof half);
        return half;
    }
    // The kind, the shape, and no flags or call type.
    void setHeader(int kind, uint32_t shapeBits)
    {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the kind's half word comes first");
        const uint32_t word = (uint32_t(kind) & kindMask) | shapeBits;
        std::memcpy(static_cast<void *>(this), &word, sizeof word);
    }

    uint8_t m_callType;
    RecordLink<void> m_first;
    RecordLink<void> m_second;
};
static_assert(sizeof(Operand) == 12, "an operand fits 12 bytes");

// The bits of an operand's flags, set when an operand is made, so that constant folding passes
// over the trees with nothing to fold without walking them, and the parser reads an
// expression's type from its root.
enum OperandFlag : uint8_t {
    // Leaves: a number; a number that settles a product (a zero, or an integer 1); a standard
    // function, whose arguments are expressions of their own.
    LeafNumber = 0x04,
    LeafSettlesProduct = 0x08,
    LeafStandardFunction = 0x10,
    // Leaves: the index or argument list holds one value, which the leaf's right links in
    // place of a list record (see attachList).
    LeafSingleValue = 0x01,
    // Operators: a number on the right, as a run of sums or products needs below its end;
    // an operator over two numbers, a settled product, a run ending in two numbers or a
    // standard function at or below this node.
    OperatorNumberOnRight = 0x20,
    OperatorMayFold = 0x40,
    // Operators: the type of the expression as far as the leaves at or below this node decide
    // it, as the type helpers work it out from left to right: the widest type code 0..3 that
    // they bring in, and whether a call among them that declares its result's type sets the
    // type in place of what comes before it.
    OperatorTypeCode = 0x03,
    OperatorTypeSet = 0x80,
};
static_assert(kLastTokenCode < (1 << 13), "every token code fits an operand's kind");

// The indices of an array element or the arguments of a call, in one record that its named
// operand's `right` links to: a count and a link to each value. The parser collects them in
// a chain of elements (newListElement), which attachList turns into the record; a leaf's list
// of one value, the most common, needs no record: the leaf links the value itself.
struct OperandList
{
    int32_t count;

    RecordLink<void> *items() { return reinterpret_cast<RecordLink<void> *>(this + 1); }
};
static_assert(sizeof(OperandList) == sizeof(RecordLink<void>), "the items follow the count");

// The links to the values of an array element's indices or a call's arguments, which constant
// folding replaces in place; none without a list.
struct OperandValueLinks
{
    RecordLink<void> *first;
    RecordLink<void> *last;
};
inline OperandValueLinks valueLinks(Operand *named)
{
    // An operator's flags hold its type code in that bit.
    if ((named->flags & LeafSingleValue) && named->symbol())
        return {&named->rightLink(), &named->rightLink() + 1};
    auto *list = static_cast<OperandList *>(named->right());
    if (!list)
        return {nullptr, nullptr};
    return {list->items(), list->items() + list->count};
}
// The values of the list, for a range-for.
struct OperandListItems
{
    struct Iterator
    {
        const RecordLink<void> *at;
        Operand *operator*() const { return static_cast<Operand *>(*at); }
        Iterator &operator++()
        {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return at != other.at; }
    };
    const RecordLink<void> *first;
    const RecordLink<void> *last;
    Iterator begin() const { return {first}; }
    Iterator end() const { return {last}; }
};
inline OperandListItems listItems(const Operand *named)
{
    // Only the links are handed out, as links to values that cannot be changed through them.
    const OperandValueLinks links = valueLinks(const_cast<Operand *>(named));
    return {links.first, links.last};
}
inline int listCount(const Operand *named)
{
    const OperandListItems items = listItems(named);
    return int(items.last - items.first);
}
inline Operand *listItem(const Operand *named, int index)
{
    return static_cast<Operand *>(listItems(named).first[index]);
}

// Payload records of the block and statement nodes (zero-filled by newNode). They link like
// the nodes; a field that carries a number instead holds it with RecordLink::fromNumber.
struct PointerPair
{
    RecordLink<void> first;
    RecordLink<void> second;
};
static_assert(sizeof(PointerPair) == 8, "a pair fits 8 bytes");
struct PointerTriple
{
    RecordLink<void> first;
    RecordLink<void> second;
    // A LOOP's or WHILE's end line.
    RecordLink<void> third;
};
static_assert(sizeof(PointerTriple) == 12, "a triple fits 12 bytes");
struct ForPayload
{
    RecordLink<void> variable;
    RecordLink<void> start;
    RecordLink<void> end;
    RecordLink<void> body;
    RecordLink<void> step;
    int32_t nextLine;
    uint8_t direction;
};
static_assert(sizeof(ForPayload) == 28, "a FOR payload fits 28 bytes");
struct LabelPayload
{
    RecordLink<SymbolEntry> label;
    int32_t blockNumber;
    uint8_t blockDepth;
};
static_assert(sizeof(LabelPayload) == 12, "a label payload fits 12 bytes");
struct TaskControlPayload
{
    RecordLink<void> priority;
    int16_t taskIndex;
};
static_assert(sizeof(TaskControlPayload) == 8, "a task payload fits 8 bytes");
struct FormatPayload
{
    RecordLink<void> format;
    int16_t taskIndex;
};
static_assert(sizeof(FormatPayload) == 8, "a format payload fits 8 bytes");
struct FifoPayload
{
    RecordLink<void> fifo;
    RecordLink<void> first;
    RecordLink<void> second;
    RecordLink<void> handler;
};
static_assert(sizeof(FifoPayload) == 16, "a FIFO payload fits 16 bytes");
struct ErrorHandlerPayload
{
    RecordLink<void> target;
    uint8_t mode;
};
static_assert(sizeof(ErrorHandlerPayload) == 8, "an error-handler payload fits 8 bytes");
struct InterruptPayload
{
    RecordLink<void> first;
    RecordLink<void> second;
    RecordLink<void> third;
    int16_t taskIndex;
};
static_assert(sizeof(InterruptPayload) == 16, "an interrupt payload fits 16 bytes");
// A switch's fourth and fifth fields hold its lowest and highest case; a device definition's
// first and second its device numbers.
struct FivePointers
{
    RecordLink<void> field[5];
};
static_assert(sizeof(FivePointers) == 20, "five links fit 20 bytes");

// A work-register step (SP_Assign_WORKREG) computes a value into the work register: its
// payload is that value's operand, the work register being the target of every such step. A
// step that also stores the register into its statement's target links the value and the
// target through a pair.
inline RecordLink<void> &workStepValueLink(IrNode *step)
{
    return step->type.stores() ? static_cast<PointerPair *>(step->payload)->first : step->payload;
}
inline Operand *workStepValue(const IrNode *step)
{
    const RecordLink<void> &value = step->type.stores() ? static_cast<const PointerPair *>(step->payload)->first : step->payload;
    return static_cast<Operand *>(value);
}
// The target that a storing work-register step stores into.
inline Operand *storedTarget(const IrNode *step)
{
    return static_cast<Operand *>(static_cast<const PointerPair *>(step->payload)->second);
}
// A value that needs no code (SP_Immediate_VALUE) is its node's payload.
inline Operand *immediateValue(const IrNode *immediate)
{
    return static_cast<Operand *>(immediate->payload);
}
// An expression whose value needs no step before its work-register step has no opening node
// of its own: that step opens it, carrying the opening's type in its node type. Every other
// expression opens with a SP_START_EXPR node, whose payload holds the type as a number.
inline bool opensExpression(const IrNode *node)
{
    return node->type.openingType() != 0;
}
// Where an expression begins: its opening node or its opening step.
inline bool startsExpression(const IrNode *node)
{
    return node->type == SP_START_EXPR || opensExpression(node);
}
// Where an item of a device statement's list begins.
inline bool isItemOpening(const IrNode *node)
{
    switch (node->type) {
    case SP_START_EXPR:
    case SP_START_STR_EXPR:
    case SP_Immediate_VALUE:
    case SP_FIFO_DEV:
    case SP_PRN_CR_LF:
    case SP_PRN_STDTab:
    case SP_PRN_TAB_Var:
    case SP_PRN_SPC_Var:
        return true;
    case SP_Assign_WORKREG:
        return opensExpression(node);
    default:
        return false;
    }
}
// The type an opening node or opening step computes its expression in.
inline int openingType(const IrNode *opening)
{
    return opening->type == SP_START_EXPR ? opening->payload.number() : opening->type.openingType();
}

struct NodeList
{
    IrNode *head;
    IrNode *tail;
};

// The links into the scratch area while a chain is compacted, where only nodes lie: no other
// link, nor a number in a link's place, falls among them.
struct ScratchLinks
{
    uint32_t first;
    uint32_t count;
    bool holds(uint32_t link) const { return link - first < count; }
};

struct IntermediateCodeState
{
    static constexpr int kListSaveCapacity = 256;

    NodeList inner;
    NodeList routine;
    NodeList saved[kListSaveCapacity + 1];
    int16_t savedCount;
    // Elements of finished lists, ready for the next: a list's record replaces its chain.
    Operand *spareElements;
    ScratchLinks scratchLinks;
};

// Reports an error when the intermediate file's lines up to lastLine do not all fit a node.
void checkNodeLines(int lastLine);
// The size of the payload record that a node of the type carries; 0 where its payload link
// holds an operand, a chain or a number instead.
size_t payloadSizeOf(int type);
IrNode *newNode(int type);
// A node that left every list serves again, as if newly made with the given type.
IrNode *reuseNode(IrNode *node, int type);
Operand *newOperand(int kind, Operand *left, Operand *right);
Operand *newSymbolOperand(int kind, SymbolEntry *symbol);
// The operand of a plain use of a variable or constant. Nothing changes such a leaf once it
// is made (operators, index lists and calls are operands of their own that point to it), so
// the uses of a symbol under one kind share one leaf instead of one each.
Operand *symbolLeaf(int kind, SymbolEntry *symbol);
// One element of an unfinished index or argument list: the value in `left`, the next
// element in `right`.
Operand *newListElement(int kind, Operand *value);
// Makes the chain of elements the list of the named operand.
void attachList(Operand *named, Operand *chain);
// Appends to the list through `right` whose head the field holds.
void appendOperand(void **listField, Operand *operand);

void appendNode(IrNode *chain);
// The same for a chain whose last node the caller knows.
void appendNodes(IrNode *first, IrNode *last);
IrNode *listHead();
IrNode *listTail();
// The node cut from the end of the inner list, or null when the list is empty.
IrNode *cutLastNode();
void dropStartExpr();
void saveNodeList();
// saveNodeList, then a new marker node of the type as the whole of the fresh list.
IrNode *saveNodeListBefore(int markerType);
void restoreNodeList();
IrNode *appendNewNode(int type, Operand *left, Operand *right, int line);
// The same with an operand made by the caller.
IrNode *appendOperandNode(int type, Operand *operand, int line);
// A node that only marks a place in its list (the start of an expression, of a string
// assignment, of an array target's indices or of a procedure call, a print list's item or
// separator, a routine's end): it carries no operand.
IrNode *appendMarkerNode(int type, int line);
// Stores the work register into the target at the end of the selected list: the last step,
// which computes the register, takes the target along. After any other step, which no
// statement makes, the store stays a step of its own (SP_Assign_EXPR), which the code generator
// refuses as an internal error.
void appendStore(Operand *target, int line);
// Cuts the selected list before `first`, which follows `before` there (null when `first` is
// its head): the node and its successors leave the list.
void detachFromList(IrNode *first, IrNode *before);

int bitwiseOperatorFor(int logicalOperator);
IrNode *newTaskNode(int type, const char *taskName, void *priority);
IrNode *newInterruptNode(int type, const char *taskName, void *first, void *second, void *third);
IrNode *newFlashNode(int type, void *address, void *data, void *variable, void *length, void *handler);
IrNode *newFifoNode(int type, SymbolEntry *fifo, void *first, void *second, void *handler);
// A FIFO used as a device: an item of PUT or PRINT, or the target of INPUT.
IrNode *newFifoDeviceNode(SymbolEntry *fifo);
// The task index is -1 when no task is named.
IrNode *newFormatNode(int type, const char *taskName, void *format);
IrNode *newBitNode(int type, void *variable, void *bitNumber);
// {main, auxiliary, function, the first of data, variable and record}; a statement without
// any device number is reported and built all the same.
IrNode *newDeviceNode(int type, void *main, void *auxiliary, void *function, void *data, void *variable, void *record);
