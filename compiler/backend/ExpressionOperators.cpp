#include "backend/ExpressionOperators.h"

#include "backend/ExpressionOperands.h"
#include "backend/OperandEncoding.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/KeywordTable.h"

namespace {

using ExpressionCodegen::formKinds;
using ExpressionCodegen::formWidths;

constexpr uint8_t registerKind = ExpressionKinds::registerOperand;
constexpr uint8_t readDirection = ExpressionKinds::read;
constexpr uint8_t pushDirection = ExpressionKinds::push;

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
    uint8_t &known = expressionCodegen().offeredForms[size_t(slot)];
    if (known == 0)
        known = probeOperatorInstruction(operatorCode, kind, width) ? 1 : 2;
    return known == 1;
}

bool takesDirectOperatorForm(int slot, int operatorCode, uint8_t kind, int width)
{
    if (slot < 0)
        return operatorInstructionForm(operatorCode, kind, width) == 1;
    uint8_t &known = expressionCodegen().directForms[size_t(slot)];
    if (known == 0)
        known = operatorInstructionForm(operatorCode, kind, width) == 1 ? 1 : 2;
    return known == 1;
}

// The operator applied to the second register: no operand width, a form per working type.
const InstructionRecord *registerForm(int operatorCode, int t)
{
    return lookupRegisterOperatorInstruction(operatorCode, t == TypeReal ? 3 : 2);
}

// Only a parameter that takes a number serves an operator's operand: comparing strings has
// functions named like the comparison operators, and a string parameter may accept numbers too.
bool isNumberParameter(int typeCode)
{
    return (typeCode >= ParamByte && typeCode <= ParamReal) || typeCode == ParamUntyped;
}

// The first built-in function of the name, in the order of its definitions, whose two number
// parameters accept operands of the working type as a call's arguments; null when there is none.
const FunctionDefinition *operatorFunction(const char *name, int t)
{
    const FunctionDefinitionList::NameChain *chain = definitionsOf(builtinDefinitions(), name);
    for (const FunctionDefinition *definition = chain ? chain->first : nullptr; definition;
         definition = definition->nextOfName) {
        if (definition->parameterCount != 2)
            continue;
        int number = 0;
        bool accepted = true;
        for (const ParameterDefinition *parameter = definition->parameters; parameter && accepted; parameter = parameter->next) {
            ++number;
            accepted = isNumberParameter(parameter->typeCode)
                       && checkArgumentType(t, parameter->typeCode, definition->callKind, parameter->conversion, number, false, false);
        }
        if (accepted && number == 2)
            return definition;
    }
    return nullptr;
}

// An operator the module offers no code for is the built-in function of its name, taking
// both sides in the working type.
void emitOperatorFunction(const Operand *operand, int t, int operatorCode, int type, uint8_t kind)
{
    const FunctionDefinition *definition = operatorFunction(tokenName(operatorCode), t);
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

} // namespace

bool isBitwiseOperator(int operatorCode)
{
    return operatorCode == SP_BITAND || operatorCode == SP_BITOR || operatorCode == SP_BITXOR;
}

void emitOperator(const Operand *operand, int t, int operatorCode)
{
    // The arithmetic shifts work in the type the work register holds, which a load never
    // leaves narrower than LONG.
    if (operatorCode == SP_SAL || operatorCode == SP_SAR)
        t = qMax(t, int(TypeLong));
    if (isArrayElement(operand)) {
        emitElementOperand(operand, t, operatorCode == SP_Minus || operatorCode == SP_Divide);
        emitRecord(registerForm(operatorCode, t), nullptr, t);
        return;
    }
    if (isCall(operand)) {
        // The work register is saved while the call is computed.
        emitRecord(lookupAccessInstruction(int16_t(t), int16_t(t), registerKind, pushDirection, 0), nullptr, t);
        emitFunctionCall(operand, t);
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
