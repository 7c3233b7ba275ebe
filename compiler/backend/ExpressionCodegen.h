#pragma once

#include "sysfiles/InstructionRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct IrNode;
struct Operand;

namespace ExpressionCodegen {
// The operand kinds and widths whose forms code generation keeps, for every listed operator:
// widths up to a REAL's 8 bytes.
constexpr unsigned formKinds = 4;
constexpr unsigned formWidths = 9;
constexpr unsigned keptFormCount = unsigned(listedOperatorCount) * formKinds * formWidths;
} // namespace ExpressionCodegen

struct ExpressionCodegenState
{
    bool conditionMode = false;
    bool frameReady = false;
    // While a work-register step of a statement that writes the variable it computes is
    // walked: an array element gives its address, not its value.
    bool elementPlaces = false;
    // The element type of the last element whose address was kept, which such a step
    // publishes; LONG before any.
    uint8_t lastElementType = 2;
    // The operands the tree walks keep pending, shared so that a walk allocates nothing: the
    // first `pendingCount` places are in use.
    std::vector<const Operand *> pending;
    size_t pendingCount = 0;
    // Whether the system image offers an operator's form, by operator, operand kind and width
    // (0: not asked yet, 1: offered, 2: not): asking reads the image's tables, and the answer
    // holds for the whole compile.
    std::array<uint8_t, ExpressionCodegen::keptFormCount> offeredForms = {};
    // Likewise whether an offered form works on its operand directly (1) or not (2).
    std::array<uint8_t, ExpressionCodegen::keptFormCount> directForms = {};
};

// Native code of expressions, assignments and procedure calls, assembled from the
// instruction records of the system image. Each generator takes the node of its kind and
// returns the last node it used; the statement walk goes on after it.
IrNode *generateAssignment(IrNode *node);
IrNode *generateExpression(IrNode *node);
// A string expression ends before `stop`, which an item of a device statement's list gives, or
// with its chain.
IrNode *generateStringExpression(IrNode *node, const IrNode *stop = nullptr);
// Whether the chain from this node is the value of a string operand whose function arguments
// are computed first: assignments of numeric temporaries, then a string temporary. Its steps
// go into one block of native code like any string operand, not into statements of their own.
bool startsStringOperand(const IrNode *node);
IrNode *generateProcedureCall(IrNode *node);
void emitImmediateOperand(IrNode *node);
// A CALL's operand for an array element: code that computes the element's address, published
// with the element's type.
void emitElementReference(const Operand *element);
// The code a CALL runs once it has pushed the callee's frame of `frameShift` bytes: the
// assignments of the chain after its opening node, which compute the arguments.
void emitCallArgumentCode(IrNode *start, uint32_t frameShift);

// Forgets the last compile's state: its condition mode and what it learnt of its system image.
void resetExpressionCodegen();
// Condition mode: the statements of an IF or WHILE condition are being generated.
void setConditionMode(bool on);
