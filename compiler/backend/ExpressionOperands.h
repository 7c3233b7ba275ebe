#pragma once

#include "backend/BackendState.h"
#include "backend/InstructionEmitter.h"
#include "backend/OperandAccess.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/InstructionRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The operands of expression code, shared by its assignments, operators and generators: how an
// operand is classed and typed, and the records that compute an array element, hand over the
// arguments of a built-in function and append its code.

// The indexed instructions of the fixed sequences of expression code.
namespace ExpressionIndexed {
constexpr int frameSetUp = 0;
constexpr int publish = 3;
constexpr int pushResult = 6;
constexpr int leaveBlock = 7;
constexpr int indexStep = 8;
constexpr int indexTotal = 9;
constexpr int scaleByte = 10;
constexpr int scaleString = 14;
constexpr int globalBase = 15;
constexpr int localBase = 16;
constexpr int saveElementAddress = 18;
constexpr int restoreElementAddress = 19;
constexpr int keepElementAddress = 21;
constexpr int sizedTarget = 22;
constexpr int stringTargetAdjust = 24;
constexpr int startString = 25;
constexpr int startPlainFunction = 26;
constexpr int appendString = 27;
constexpr int stringSourceAdjust = 28;
constexpr int secondStringArgument = 32;
constexpr int firstVectorArgument = 33;
// The brackets around an array element computed for the second and for a later parameter.
constexpr int openSecondArgument[] = {52, 53};
constexpr int closeSecondArgument[] = {57, 56};
constexpr int openLaterArgument[] = {52, 53, 51, 54};
constexpr int closeLaterArgument[] = {58, 55, 57, 56};
} // namespace ExpressionIndexed

namespace ExpressionKinds {
constexpr uint8_t constant = 3;
constexpr uint8_t registerOperand = 4;
constexpr uint8_t arrayElement = 5;
constexpr uint8_t read = 1;
constexpr uint8_t push = 2;
} // namespace ExpressionKinds

// A published type byte with this flag says that the work register holds the variable's
// place, not its value.
constexpr uint32_t addressTypeFlag = 0x40;

inline ExpressionCodegenState &expressionCodegen()
{
    return backend().expressions;
}

// A walk's own stretch at the end of the shared pending list, given back when the walk ends;
// walks nested inside it push and pop behind it.
class PendingOperands
{
public:
    PendingOperands()
        : m_list(expressionCodegen().pending)
        , m_count(expressionCodegen().pendingCount)
        , m_base(m_count)
    {
    }
    ~PendingOperands() { m_count = m_base; }
    PendingOperands(const PendingOperands &) = delete;
    PendingOperands &operator=(const PendingOperands &) = delete;

    bool empty() const { return m_count == m_base; }
    void push(const Operand *operand)
    {
        if (Q_UNLIKELY(m_count == m_list.size()))
            grow();
        m_list[m_count++] = operand;
    }
    const Operand *pop() { return m_list[--m_count]; }

private:
    Q_NEVER_INLINE void grow() { m_list.resize(qMax<size_t>(16, 2 * m_list.size())); }

    std::vector<const Operand *> &m_list;
    size_t &m_count;
    const size_t m_base;
};

inline Operand *operandOf(const IrNode *node)
{
    return static_cast<Operand *>(node->payload);
}

inline Operand *leftOf(const Operand *operand)
{
    return static_cast<Operand *>(operand->left());
}

inline Operand *rightOf(const Operand *operand)
{
    return static_cast<Operand *>(operand->right());
}

Q_ALWAYS_INLINE bool isArrayElement(const Operand *operand)
{
    return operand && operand->symbol() && (operand->symbol()->kind == SP_ARRAYVar || operand->symbol()->kind == SP_ARRAYStrVar);
}

inline bool isWholeArray(const Operand *operand)
{
    return isArrayElement(operand) && !operand->right();
}

inline bool isCall(const Operand *operand)
{
    return operand && operand->symbol() && (operand->symbol()->kind == SP_StdFunc || operand->symbol()->kind == SP_StdStrFunc);
}

inline bool isTemporary(const Operand *operand)
{
    return operand && operand->symbol() && operand->symbol()->kind == SP_TempVar;
}

// Inline: asked for nearly every operand, mostly a plain variable's declared type.
Q_ALWAYS_INLINE int operandType(const Operand *operand)
{
    if (!operand || !operand->symbol())
        return TypeLong;
    if (isArrayElement(operand))
        return elementType(operand->symbol());
    return typeCodeOf(operand->symbol());
}

// Numbers, data labels, FIFOs and string constants take the records of the constant kind.
uint8_t operandKind(const Operand *operand);

// Inline: every step of a tree emits a record or two, and a call site without an operand then
// keeps only the code's append.
Q_ALWAYS_INLINE void emitRecord(const InstructionRecord *record, const Operand *operand, int typeCode)
{
    if (!record)
        return;
    if (operand && operand->symbol()) {
        emitValueRecord(*record, operand->symbol(), typeCode);
    } else {
        emitRecordCode(*record);
    }
}

// A record whose first slot carries a value.
void emitCarried(const InstructionRecord *record, uint32_t value, int typeCode);

// The block's frame is set up once, by the first step that needs it.
void frameSetUp();
void openNativeBlock();

// The element's address in the work register.
void emitArrayIndex(const Operand *array, bool stringTarget);
// An array element as an operand of a tree, up to the operator's own record: the work register
// is saved while the element's address is computed, then the element is loaded, or, while the
// statement writes the element, its address kept. `turned` for a later operand of - and /,
// whose sides the element's place turns round.
void emitElementOperand(const Operand *element, int t, bool turned);

void emitFunctionCall(const Operand *call, int resultType);
void appendFunctionCode(const FunctionRecord &record);
