#include "backend/ExpressionCodegen.h"

#include "backend/BackendState.h"
#include "backend/InstructionEmitter.h"
#include "backend/LocalOffsetShift.h"
#include "backend/MemoryArea.h"
#include "backend/OperandAccess.h"
#include "backend/OperandEncoding.h"
#include "backend/RamAllocator.h"
#include "backend/StatementCodegen.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/FrontendState.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/KeywordTable.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/InstructionRecords.h"
#include "sysfiles/ModuleGeneration.h"

#include <array>
#include <vector>

namespace {

namespace Indexed {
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
} // namespace Indexed

constexpr uint8_t registerKind = 4;
constexpr uint8_t arrayElementKind = 5;
constexpr uint8_t constantKind = 3;
constexpr uint8_t readDirection = 1;
constexpr uint8_t pushDirection = 2;
constexpr uint8_t storeSelector = 4;
constexpr int resultNoValue = 255;
constexpr int maxFunctionArguments = 16;
constexpr uint32_t temporaryTypeFlag = 0x40;
constexpr uint32_t stringCarrier = 0x48;
constexpr uint8_t callArgumentBlockStart = 0xA9;
// How a message names an assignment statement, which has no keyword.
constexpr char assignmentName[] = "assignment";

using ExpressionCodegen::formKinds;
using ExpressionCodegen::formWidths;

ExpressionCodegenState &codegen()
{
    return backend().expressions;
}

// A walk's own stretch at the end of the shared pending list, given back when the walk ends;
// walks nested inside it push and pop behind it.
class PendingOperands
{
public:
    PendingOperands()
        : m_list(codegen().pending)
        , m_count(codegen().pendingCount)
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

Operand *operandOf(const IrNode *node)
{
    return static_cast<Operand *>(node->payload);
}

Operand *leftOf(const Operand *operand)
{
    return static_cast<Operand *>(operand->left());
}

Operand *rightOf(const Operand *operand)
{
    return static_cast<Operand *>(operand->right());
}

__attribute__((always_inline)) inline bool isArrayElement(const Operand *operand)
{
    return operand && operand->symbol() && (operand->symbol()->kind == SP_ARRAYVar || operand->symbol()->kind == SP_ARRAYStrVar);
}

bool isCall(const Operand *operand)
{
    return operand && operand->symbol() && (operand->symbol()->kind == SP_StdFunc || operand->symbol()->kind == SP_StdStrFunc);
}

bool isTemporary(const Operand *operand)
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
uint8_t operandKind(const Operand *operand)
{
    // A flag per symbol kind from the FIFO kind on: one load for the operand's kind.
    constexpr int first = SP_FIFOVar;
    constexpr int span = 128;
    static_assert(SP_Num - first < span && SP_DataLabel - first < span && SP_STRING_Text - first < span && SP_STRING_Code - first < span,
                  "every kind of the constant records has its flag");
    static constexpr auto constant = [] {
        std::array<bool, span> flags = {};
        for (int kind = first; kind < first + span; ++kind)
            flags[size_t(kind - first)] = isConstantKind(kind) || kind == SP_FIFOVar || kind == SP_STRING_Text || kind == SP_STRING_Code;
        return flags;
    }();
    const SymbolEntry *symbol = operand->symbol();
    const unsigned offset = unsigned(symbol->kind - first);
    return offset < span && constant[offset] ? constantKind : uint8_t(symbol->storageClass);
}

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

void frameSetUp()
{
    if (codegen().frameReady)
        return;
    emitIndexed(Indexed::frameSetUp, ramState().workAreaAddress);
    codegen().frameReady = true;
}

void openNativeBlock()
{
    currentArea().emitByteAligned(MemoryArea::Append, nativeBlockStart, backend().target.generation);
    codegen().frameReady = false;
}

int lengthWidth()
{
    return ModuleGenerations::stringLengthWidth(backend().target.generation);
}

void emitArrayIndex(const Operand *array, bool stringTarget)
{
    const SymbolEntry *symbol = array->symbol();
    uint64_t product = 1;
    bool first = true;
    const TypeDescriptor *level = symbol->type;
    for (const Operand *index : listItems(array)) {
        if (!level || level->code != TypeArray)
            break;
        const TypeDescriptor *indexLevel = level;
        level = level->elementType;
        if (!index || !index->symbol())
            continue;
        if (operandType(index) == TypeReal)
            reportMessageId(MessageId::RealArrayIndex, QByteArray(), statementCodegen().currentLine);
        emitLoad(index, TypeLong, readDirection);
        if (first)
            emitRecord(lookupLoadStoreInstruction(TypeLong, 0), nullptr, TypeLong);
        else
            emitIndexed(Indexed::indexStep, uint32_t(product));
        first = false;
        const auto *range = static_cast<const TypeDescriptor *>(indexLevel->indexType);
        const uint64_t count = range && range->upper >= range->lower ? uint64_t(range->upper - range->lower) + 1 : 1;
        product *= count;
        if (product >= 0x7FFFFFFFu) {
            reportMessageId(MessageId::IndexLimitExceeded, QByteArray(), statementCodegen().currentLine);
            product = 0x7FFFFFFFu;
        }
    }
    emitIndexedInline(Indexed::indexTotal, true, uint32_t(product));
    const int element = elementType(symbol);
    if (element >= TypeByte && element <= TypeReal) {
        emitIndexedInline(Indexed::scaleByte + element, true, 0);
    } else {
        const uint32_t elementSize = level && level->size > 0 ? uint32_t(level->size) : 0;
        emitIndexed(Indexed::scaleString, elementSize + uint32_t(lengthWidth()));
    }
    if (symbol->storageClass == 0)
        emitIndexedInline(Indexed::globalBase, true, uint32_t(symbol->value.words[0]));
    else
        emitIndexed(Indexed::localBase, uint32_t(symbol->value.words[0]));
    if (symbol->kind == SP_ARRAYStrVar) {
        const uint32_t size = typeByteSizeOf(symbol);
        const uint32_t adjust = uint32_t(product ? size / product : 0) - (symbol->storageClass != 0 ? uint32_t(lengthWidth()) : 0);
        emitIndexed(stringTarget ? Indexed::stringTargetAdjust : Indexed::stringSourceAdjust, adjust);
    }
}

void appendFunctionCode(const FunctionRecord &record)
{
    const int length = qBound(0, int(record.codeLength), maximumRecordCode);
    if (length)
        currentArea().appendBytes(MemoryArea::Append, record.code.data(), uint32_t(length));
}

void emitFunctionCall(const Operand *call, int resultType);

// Loads one leaf of a tree into the work register. Inline: every tree starts with one.
Q_ALWAYS_INLINE void loadLeaf(const Operand *leaf, int t)
{
    if (isCall(leaf)) {
        emitFunctionCall(leaf, t);
        return;
    }
    if (isArrayElement(leaf)) {
        frameSetUp();
        emitArrayIndex(leaf, false);
        emitRecord(lookupElementInstruction(int16_t(operandType(leaf)), int16_t(operandType(leaf)), 4, 8, 1), nullptr, t);
        return;
    }
    emitLoad(leaf, t, readDirection);
}

// The place of an operator's form among the ones whose answers are kept, or -1.
int keptFormSlot(int operatorCode, uint8_t kind, int width)
{
    const unsigned code = unsigned(operatorCode - firstListedOperator);
    if (code >= unsigned(listedOperatorCount) || kind >= formKinds || unsigned(width) >= formWidths)
        return -1;
    return int((code * formKinds + kind) * formWidths + unsigned(width));
}

bool offersOperatorForm(int slot, int operatorCode, uint8_t kind, int width)
{
    if (slot < 0)
        return probeOperatorInstruction(operatorCode, kind, width);
    uint8_t &known = codegen().offeredForms[size_t(slot)];
    if (known == 0)
        known = probeOperatorInstruction(operatorCode, kind, width) ? 1 : 2;
    return known == 1;
}

bool takesDirectOperatorForm(int slot, int operatorCode, uint8_t kind, int width)
{
    if (slot < 0)
        return operatorInstructionForm(operatorCode, kind, width) == 1;
    uint8_t &known = codegen().directForms[size_t(slot)];
    if (known == 0)
        known = operatorInstructionForm(operatorCode, kind, width) == 1 ? 1 : 2;
    return known == 1;
}

// The operator applied to the second register: no operand width, a form per working type.
const InstructionRecord *registerForm(int operatorCode, int t)
{
    return lookupRegisterOperatorInstruction(operatorCode, t == TypeReal ? 3 : 2);
}

bool isBitwiseOperator(int operatorCode)
{
    return operatorCode == SP_BITAND || operatorCode == SP_BITOR || operatorCode == SP_BITXOR;
}

// An array element as a later operand: the work register is kept while the element is
// computed; a subtraction or division first turns the registers round, since the element
// ends up on the other side of the operator.
void emitElementOperand(const Operand *element, int t, int operatorCode)
{
    const int16_t elementCode = int16_t(operandType(element));
    emitRecord(lookupAccessInstruction(int16_t(t), int16_t(t), registerKind, pushDirection, 0), nullptr, t);
    frameSetUp();
    emitArrayIndex(element, false);
    const bool turned = operatorCode == SP_Minus || operatorCode == SP_Divide;
    if (turned)
        emitRecord(lookupLoadStoreInstruction(int16_t(t), 0), nullptr, t);
    emitRecord(lookupElementInstruction(elementCode, elementCode, 4, 8, turned ? 0 : 1), nullptr, t);
    emitRecord(registerForm(operatorCode, t), nullptr, t);
}

// The built-in function of the name with two parameters of the type; null when there is none.
// Comparing strings has functions named like the comparison operators: they never serve numbers.
const FunctionDefinition *twoParameterFunction(const char *name, int type)
{
    const FunctionDefinitionList::NameChain *chain = definitionsOf(builtinDefinitions(), name);
    for (const FunctionDefinition *definition = chain ? chain->first : nullptr; definition;
         definition = definition->nextOfName) {
        const ParameterDefinition *first = definition->parameters;
        const ParameterDefinition *second = first ? static_cast<const ParameterDefinition *>(first->next) : nullptr;
        if (definition->parameterCount == 2 && first && second && first->typeCode == type && second->typeCode == type)
            return definition;
    }
    return nullptr;
}

// An operator the module offers no code for is the built-in function of its name, taking
// both sides in the working type.
void emitOperatorFunction(const Operand *operand, int t, int operatorCode, int type, uint8_t kind)
{
    const FunctionDefinition *definition = twoParameterFunction(tokenName(operatorCode), t);
    if (!definition) {
        reportMessageId(MessageId::SystemError, QByteArray("306"), 0, SeverityFatal);
        return;
    }
    emitRecord(lookupAccessInstruction(int16_t(t), int16_t(type), kind, readDirection, 1), operand, t);
    const FunctionRecord *record = lookupFunctionRecord(definition->number, true);
    if (!record)
        return;
    appendFunctionCode(*record);
}

void emitOperator(const Operand *operand, int t, int operatorCode)
{
    // The arithmetic shifts work in the type the work register holds, which a load never
    // leaves narrower than LONG.
    if (operatorCode == SP_SAL || operatorCode == SP_SAR)
        t = qMax(t, int(TypeLong));
    if (isArrayElement(operand)) {
        emitElementOperand(operand, t, operatorCode);
        return;
    }
    if (isCall(operand)) {
        // The work register is saved while the call is computed.
        emitRecord(lookupAccessInstruction(int16_t(t), int16_t(t), registerKind, pushDirection, 0), nullptr, t);
        loadLeaf(operand, t);
        emitRecord(lookupLoadStoreInstruction(int16_t(t), 0), nullptr, t);
        emitRecord(registerForm(operatorCode, t), nullptr, t);
        return;
    }
    const int type = operandType(operand);
    const uint8_t kind = operandKind(operand);
    const int width = int(typeClassSize(type));
    const int slot = keptFormSlot(operatorCode, kind, width);
    const bool offered = offersOperatorForm(slot, operatorCode, kind, width);
    if (offered && type == t && operand->symbol()->storageClass != 2 && takesDirectOperatorForm(slot, operatorCode, kind, width)) {
        emitRecord(lookupOperatorInstruction(operatorCode, kind, width), operand, t);
        return;
    }
    if (!offered && !probeOperatorInstruction(operatorCode, t == TypeReal ? 3 : 2, 0)) {
        emitOperatorFunction(operand, t, operatorCode, type, kind);
        return;
    }
    emitRecord(lookupAccessInstruction(int16_t(t), int16_t(type), kind, readDirection, 1), operand, t);
    emitRecord(registerForm(operatorCode, t), nullptr, t);
}

// The left spine of a tree from its leftmost leaf up; every operator's right side is a
// single operand.
void evaluateTree(const Operand *value, int t)
{
    PendingOperands spine;
    const Operand *node = value;
    while (node && !node->symbol()) {
        spine.push(node);
        node = leftOf(node);
    }
    if (node)
        loadLeaf(node, t);
    while (!spine.empty()) {
        const Operand *step = spine.pop();
        if (const Operand *right = rightOf(step))
            emitOperator(right, t, step->kind);
    }
}

// Inline: nearly every expression ends in a store, from one of two places.
Q_ALWAYS_INLINE void storeInto(const Operand *target, const Operand *value, int t)
{
    if (isArrayElement(target)) {
        frameSetUp();
        emitIndexedInline(Indexed::saveElementAddress, true, 0);
        emitArrayIndex(target, false);
        emitIndexedInline(Indexed::keepElementAddress, true, 0);
        emitIndexedInline(Indexed::restoreElementAddress, true, 0);
        emitRecord(lookupElementInstruction(int16_t(elementType(target->symbol())), int16_t(t), arrayElementKind, storeSelector, 0), target, t);
        return;
    }
    if (isTemporary(target)) {
        const bool comparisonValue = value && !value->symbol() && isComparisonCode(value->kind);
        target->symbol()->type = t == TypeReal && !comparisonValue ? basicTypes().realType : basicTypes().longType;
    }
    int element = operandType(target);
    if (isCall(value) && value->symbol()->type && value->symbol()->type->code <= TypeWord)
        element = value->symbol()->type->code;
    emitRecord(lookupElementInstruction(int16_t(element), int16_t(t), operandKind(target), storeSelector, 0), target, t);
}

bool startsWithBitwiseOperation(const Operand *value)
{
    const Operand *left = value->symbol() ? nullptr : leftOf(value);
    return left && !left->symbol() && isBitwiseOperator(left->kind);
}

// t: the working type the caller offers; a variable target works in its own type.
void evaluateAssignment(const Operand *step, int t)
{
    const Operand *target = leftOf(step);
    const Operand *value = rightOf(step);
    if (!target || !value)
        return;
    if (isTemporary(target)) {
        // A temporary's type may be another statement's by now: its value decides.
        t = expressionResultType(value, false);
    } else if (t == TypeReal && startsWithBitwiseOperation(value)) {
        t = expressionResultType(value, false);
    } else if (target->symbol()) {
        t = operandType(target);
        if (t == TypeReal && startsWithBitwiseOperation(value))
            t = expressionResultType(value, false);
    }
    evaluateTree(value, t);
    storeInto(target, value, t);
}

__attribute__((always_inline)) inline bool isWholeArray(const Operand *operand)
{
    return isArrayElement(operand) && !operand->right();
}

void emitCarried(const InstructionRecord *record, uint32_t value, int typeCode)
{
    if (!record)
        return;
    SlotOperand slot;
    slot.isConstant = true;
    slot.constant = double(value);
    emitInstructionRecord(*record, &slot, nullptr, RecordMode::Values, typeCode);
}

// An array element handed to parameter `index`: the second and later parameters are
// bracketed, since computing the element needs the registers that hold the earlier ones.
void emitArrayArgument(const Operand *argument, size_t index)
{
    if (index == 1) {
        for (int n : Indexed::openSecondArgument)
            emitIndexed(n);
    } else if (index > 1) {
        for (int n : Indexed::openLaterArgument)
            emitIndexed(n);
    }
    emitArrayIndex(argument, false);
    const SymbolEntry *array = argument->symbol();
    if (array->kind != SP_ARRAYStrVar) {
        const int e = elementType(array);
        const int w = e == TypeReal ? TypeReal : TypeLong;
        if (index < 2) {
            emitRecord(lookupAccessInstruction(int16_t(w), int16_t(e), arrayElementKind, readDirection, 0), argument, TypeLong);
            if (index == 1)
                emitRecord(lookupLoadStoreInstruction(int16_t(w), 0), nullptr, TypeLong);
        } else {
            emitLoad(argument, e, readDirection);
            emitRecord(lookupAccessInstruction(int16_t(w), int16_t(w), registerKind, pushDirection, 0), nullptr, TypeLong);
        }
    } else {
        const uint32_t length = stringElementLength(array);
        if (index == 0) {
            emitRecord(lookupLoadStoreInstruction(TypeLong, 1), nullptr, TypeLong);
            emitIndexed(Indexed::stringSourceAdjust, length);
        } else if (index == 1) {
            emitIndexed(Indexed::secondStringArgument, length);
        } else {
            const int g = backend().target.generation == 1 ? TypeWord : TypeLong;
            emitRecord(lookupAccessInstruction(TypeLong, TypeLong, registerKind, pushDirection, 1), argument, TypeLong);
            emitCarried(lookupAccessInstruction(int16_t(g), TypeLong, constantKind, pushDirection, 0), length, g);
        }
    }
    if (index == 1) {
        for (int n : Indexed::closeSecondArgument)
            emitIndexed(n);
    } else if (index > 1) {
        for (int n : Indexed::closeLaterArgument)
            emitIndexed(n);
    }
}

// A whole array, or a variable, handed to a parameter that takes a vector.
void emitVectorArgument(const Operand *argument, size_t index)
{
    const SymbolEntry *symbol = argument->symbol();
    const uint8_t direction = index < 2 ? readDirection : pushDirection;
    const uint8_t secondRegister = index == 1 ? 1 : 0;
    if (isWholeArray(argument)) {
        const uint32_t bits = symbol->kind == SP_ARRAYStrVar ? 32 : 16;
        emitRecord(lookupAccessInstruction(TypeLong, TypeLong, uint8_t(symbol->storageClass), direction, secondRegister), argument, TypeLong);
        if (index < 2)
            emitIndexed(Indexed::stringSourceAdjust, bits);
        else
            emitCarried(lookupAccessInstruction(TypeLong, TypeWord, constantKind, pushDirection, 0), bits, TypeWord);
        emitIndexed(Indexed::firstVectorArgument + int(index), symbol->layoutWord1);
        return;
    }
    const int type = operandType(argument);
    const uint32_t size = typeByteSizeOf(argument->symbol());
    if (index == 0) {
        emitIndexed(Indexed::stringSourceAdjust, size);
        emitLoad(argument, type, readDirection);
        return;
    }
    if (index == 1)
        emitIndexed(Indexed::secondStringArgument, size);
    emitRecord(lookupAccessInstruction(int16_t(qMax(type, int(TypeLong))), int16_t(type), operandKind(argument), direction, secondRegister),
               argument, type);
}

void emitFunctionCall(const Operand *call, int resultType)
{
    const SymbolEntry *function = call->symbol();
    const FunctionDefinition *definition = findFunctionDef(builtinDefinitions(), function->name());
    if (!definition)
        return;
    const FunctionRecord *record = lookupFunctionRecord(definition->number, true);
    if (!record)
        return;
    std::array<const Operand *, maxFunctionArguments> arguments;
    size_t count = 0;
    for (const Operand *argument : listItems(call)) {
        if (count == arguments.size())
            break;
        arguments[count++] = argument;
    }
    if (count >= 3)
        emitIndexed(Indexed::frameSetUp, ramState().workAreaAddress);
    for (size_t i = 0; i < count; ++i) {
        const Operand *argument = arguments[i];
        if (!argument || !argument->symbol())
            continue;
        // The declared parameter types decide how each argument is handed over; a number
        // is converted to its parameter's type on the way.
        const int parameter = record->parameterTypes[i];
        const int type = operandType(argument);
        const int working = parameter <= TypeReal && type <= TypeReal ? parameter : type;
        const int kind = argument->symbol()->kind;
        const bool variable = kind == SP_Variable || kind == SP_STRINGVar || kind == SP_TempStrVar || isTemporary(argument);
        if (isWholeArray(argument) || (isVectorTypeCode(parameter) && variable)) {
            emitVectorArgument(argument, i);
        } else if (isArrayElement(argument)) {
            emitArrayArgument(argument, i);
        } else if (isVectorTypeCode(parameter) && i == 1) {
            emitTypedAccess(argument, parameter, readDirection, 1);
        } else if (i == 0) {
            emitLoad(argument, working, readDirection);
        } else if (i == 1) {
            if (type == TypeString)
                emitTypedAccess(argument, type, readDirection, 1);
            else
                emitRecord(lookupAccessInstruction(int16_t(qMax(working, int(TypeLong))), int16_t(type), operandKind(argument), readDirection, 1),
                           argument, working);
        } else {
            emitLoad(argument, working, pushDirection);
        }
    }
    appendFunctionCode(*record);
    Q_UNUSED(resultType);
}

void emitStringElement(const Operand *element)
{
    if (isArrayElement(element)) {
        emitArrayIndex(element, false);
        emitRecord(lookupLoadStoreInstruction(TypeLong, 1), nullptr, TypeLong);
        emitIndexed(Indexed::appendString, 0);
    } else if (isCall(element)) {
        emitFunctionCall(element, TypeString);
    } else if (element->symbol()) {
        emitTypedAccess(element, TypeString, readDirection);
        emitIndexed(Indexed::appendString, 0);
    }
}

// Calls `visit` with the leaves of a concatenation from left to right.
template <typename Visit>
void forEachElement(const Operand *value, Visit visit)
{
    PendingOperands pending;
    pending.push(value);
    while (!pending.empty()) {
        const Operand *operand = pending.pop();
        if (!operand)
            continue;
        if (operand->symbol()) {
            visit(operand);
            continue;
        }
        pending.push(rightOf(operand));
        pending.push(leftOf(operand));
    }
}

void emitStringAssembly(const Operand *step, bool append)
{
    const Operand *target = leftOf(step);
    if (!target || !target->symbol())
        return;
    if (isArrayElement(target)) {
        emitArrayIndex(target, true);
    } else if (target->symbol()->kind == SP_STRINGVar || target->symbol()->kind == SP_TempStrVar) {
        // A temporary's symbol serves every statement that takes its name; its room and length
        // are this statement's, as counted when it was read.
        if (target->symbol()->kind == SP_TempStrVar)
            allocateLocal(target->symbol(), target->left().number());
        emitTypedAccess(target, TypeString, 2);
        emitIndexedInline(Indexed::sizedTarget, true, typeByteSizeOf(target->symbol()));
    } else {
        emitIndexed(Indexed::sizedTarget, 0);
    }
    // The first element decides how the string starts; appending skips it.
    bool first = true;
    forEachElement(rightOf(step), [&first, append](const Operand *element) {
        if (first) {
            first = false;
            if (append)
                return;
            const bool plainCall = isCall(element) && isPlainStringFunction(element->symbol()->name());
            emitIndexedInline(plainCall ? Indexed::startPlainFunction : Indexed::startString, true, 0);
        }
        emitStringElement(element);
    });
    if (first && !append)
        emitIndexed(Indexed::startString, 0);
}

bool isStringAssignment(int type)
{
    return type == SP_StrAssign_Append || type == SP_StrAssign_Init;
}

} // namespace

void resetExpressionCodegen()
{
    codegen() = ExpressionCodegenState();
}

void setConditionMode(bool on)
{
    codegen().conditionMode = on;
}

IrNode *generateAssignment(IrNode *node)
{
    addLineEntry(node->line);
    const uint32_t head = emitInstructionHead(Opcode::nativeBlock);
    openNativeBlock();
    evaluateAssignment(operandOf(node), operandType(leftOf(operandOf(node))));
    emitIndexed(Indexed::leaveBlock);
    resetLocalAllocation();
    closeStatementInstruction(head, assignmentName, node->line);
    return node;
}

IrNode *generateExpression(IrNode *start)
{
    const int t = openingType(start) == TypeReal ? TypeReal : TypeLong;
    // An opening step is its expression's first step and its result step at once.
    const bool openingStep = start->type != SP_START_EXPR;
    IrNode *result = start;
    while (!openingStep && nextNode(result) && nextNode(result)->type != SP_Assign_WORKREG && nextNode(result)->type != SP_Immediate_VALUE)
        result = nextNode(result);
    IrNode *resultStep = openingStep ? start : nextNode(result);
    const bool framed = resultStep && resultStep->type.stores();
    uint32_t head = 0;
    if (framed) {
        addLineEntry(start->line);
        head = emitInstructionHead(Opcode::nativeBlock);
    }
    openNativeBlock();
    IrNode *last = start;
    for (IrNode *step = openingStep ? start : nextNode(start); step; step = nextNode(step)) {
        last = step;
        if (step->type == SP_Assign) {
            evaluateAssignment(operandOf(step), t);
        } else if (isStringAssignment(step->type)) {
            emitStringAssembly(operandOf(step), step->type == SP_StrAssign_Append);
        } else if (step->type == SP_Immediate_VALUE) {
            emitImmediateOperand(step);
            break;
        } else if (step->type == SP_Assign_WORKREG) {
            const Operand *value = workStepValue(step);
            if (value && !(codegen().conditionMode && isTemporary(value)))
                evaluateTree(value, t);
            if (step->type.stores()) {
                storeInto(storedTarget(step), value, t);
            } else {
                uint32_t type = isTemporary(value) ? uint32_t(t) | temporaryTypeFlag : uint32_t(t);
                if (codegen().conditionMode)
                    type = TypeLong;
                emitIndexed(Indexed::publish, type);
                if (!codegen().conditionMode)
                    emitIndexed(Indexed::pushResult);
            }
            break;
        }
    }
    emitIndexedInline(Indexed::leaveBlock, false, 0);
    resetLocalAllocation();
    if (framed)
        closeStatementInstruction(head, assignmentName, start->line);
    return last;
}

bool startsStringOperand(const IrNode *node)
{
    while (node && node->type == SP_Assign && isTemporary(leftOf(operandOf(node))))
        node = nextNode(node);
    if (!node || !isStringAssignment(node->type))
        return false;
    const Operand *target = leftOf(operandOf(node));
    return target && target->symbol() && target->symbol()->kind == SP_TempStrVar;
}

IrNode *generateStringExpression(IrNode *start, const IrNode *stop)
{
    bool framed = false;
    for (IrNode *step = start; step != stop; step = nextNode(step)) {
        if (isStringAssignment(step->type) && leftOf(operandOf(step))->symbol() && leftOf(operandOf(step))->symbol()->kind != SP_TempStrVar) {
            framed = true;
            break;
        }
    }
    uint32_t head = 0;
    if (framed) {
        addLineEntry(start->line);
        head = emitInstructionHead(Opcode::nativeBlock);
    }
    openNativeBlock();
    IrNode *last = start;
    IrNode *step = start->type == SP_START_STR_EXPR ? nextNode(start) : start;
    for (; step != stop; step = nextNode(step)) {
        last = step;
        if (step->type == SP_Assign) {
            evaluateAssignment(operandOf(step), TypeLong);
        } else if (isStringAssignment(step->type)) {
            const Operand *target = leftOf(operandOf(step));
            emitStringAssembly(operandOf(step), step->type == SP_StrAssign_Append);
            if (target->symbol() && target->symbol()->kind != SP_TempStrVar)
                break;
        } else if (step->type != SP_START_ARRAY_LVALUE) {
            last = step;
            break;
        }
    }
    if (!framed && last && isStringAssignment(last->type)) {
        emitTypedAccess(leftOf(operandOf(last)), TypeString, readDirection);
        emitIndexed(Indexed::publish, stringCarrier);
        emitIndexed(Indexed::pushResult);
    }
    emitIndexed(Indexed::leaveBlock);
    resetLocalAllocation();
    if (framed)
        closeStatementInstruction(head, assignmentName, start->line);
    return last;
}

IrNode *generateProcedureCall(IrNode *start)
{
    const uint32_t head = emitInstructionHead(Opcode::nativeBlock);
    openNativeBlock();
    IrNode *last = start;
    const char *name = "??";
    for (IrNode *step = nextNode(start); step; step = nextNode(step)) {
        last = step;
        if (step->type == SP_FuncWithoutRet) {
            emitFunctionCall(operandOf(step), resultNoValue);
            if (const Operand *call = operandOf(step); call && call->symbol())
                name = call->symbol()->name();
            break;
        }
        if (step->type == SP_Assign)
            evaluateAssignment(operandOf(step), TypeLong);
        else if (isStringAssignment(step->type))
            emitStringAssembly(operandOf(step), step->type == SP_StrAssign_Append);
    }
    emitIndexed(Indexed::pushResult);
    emitIndexed(Indexed::leaveBlock);
    closeStatementInstruction(head, name, start->line);
    return last;
}

void emitCallArgumentCode(IrNode *start, uint32_t frameShift)
{
    currentArea().emitByteAligned(MemoryArea::Append, callArgumentBlockStart, backend().target.generation);
    codegen().frameReady = false;
    LocalOffsetShift shift(frameShift);
    for (IrNode *step = nextNode(start); step; step = nextNode(step)) {
        if (step->type == SP_Assign || isStringAssignment(step->type))
            shift.add(operandOf(step));
    }
    for (IrNode *step = nextNode(start); step; step = nextNode(step)) {
        const Operand *assignment = operandOf(step);
        if (step->type == SP_Assign) {
            const bool real = operandType(leftOf(assignment)) == TypeReal
                              || expressionResultType(rightOf(assignment), false) == TypeReal;
            evaluateAssignment(assignment, real ? TypeReal : TypeLong);
        } else if (isStringAssignment(step->type)) {
            emitStringAssembly(assignment, step->type == SP_StrAssign_Append);
        }
    }
    emitIndexed(Indexed::pushResult);
    emitIndexed(Indexed::leaveBlock);
}

void emitElementReference(const Operand *element)
{
    currentArea().emitByteAligned(MemoryArea::Append, nativeBlockStart, backend().target.generation);
    emitArrayIndex(element, false);
    const bool stringElement = element->symbol()->kind == SP_ARRAYStrVar;
    emitIndexed(Indexed::publish, stringElement ? stringCarrier : uint32_t(elementType(element->symbol())) | temporaryTypeFlag);
    emitIndexed(Indexed::pushResult);
    emitIndexed(Indexed::leaveBlock);
}

void emitImmediateOperand(IrNode *node)
{
    const Operand *value = immediateValue(node);
    if (!value || !value->symbol())
        return;
    const int kind = value->symbol()->kind;
    if (isStringOperandKind(kind) && kind != SP_ARRAYStrVar) {
        emitStringOperand(value);
        return;
    }
    if (isArrayElement(value)) {
        currentArea().emitByteAligned(MemoryArea::Append, nativeBlockStart, backend().target.generation);
        emitArrayIndex(value, false);
        if (kind == SP_ARRAYVar) {
            emitLoad(value, elementType(value->symbol()), readDirection);
            emitIndexed(Indexed::publish, elementType(value->symbol()) == TypeReal ? TypeReal : TypeLong);
        } else {
            emitRecord(lookupLoadStoreInstruction(TypeLong, 1), nullptr, TypeLong);
            emitIndexed(Indexed::publish, stringCarrier);
        }
        emitIndexed(Indexed::pushResult);
        emitIndexed(Indexed::leaveBlock);
        return;
    }
    // A plain variable, temporary or constant is handed over as its descriptor, which the
    // module reads in place: no code is run for it.
    emitVariableOperand(value->symbol(), false, 0);
}
