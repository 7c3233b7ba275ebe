#include "frontend/ParserStacks.h"
#include "common/MessageIds.h"

#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"

// Some functions here are marked always_inline, for their callers in the other files of the
// library as well, and stay out of line for the library's plain code: GCC warns that they
// might not be inlinable.
#pragma GCC diagnostic ignored "-Wattributes"

namespace {

ParserStacksState &stacks()
{
    return frontendState().stacks;
}

void initBlockStack(BlockStack &stack, int capacity)
{
    stack.entries = static_cast<BlockSlot *>(frontendAllocate(sizeof(BlockSlot) * size_t(capacity + 1)));
    stack.count = 0;
    stack.depth = 0;
}

void pushBlock(BlockStack &stack, int capacity, int overflowId, const BlockSlot &entry)
{
    if (!stack.entries)
        return;
    stack.entries[stack.count] = entry;
    ++stack.depth;
    if (stack.count < capacity)
        ++stack.count;
    else
        reportSourceMessage(overflowId, QByteArray(), entry.line, SeverityError);
}

BlockSlot popBlock(BlockStack &stack, int capacity)
{
    if (!stack.entries)
        return BlockSlot{};
    if (stack.depth > capacity) {
        // The pop that pairs with an overflowed push takes its entry from the spare slot.
        --stack.depth;
        return stack.entries[capacity];
    }
    if (stack.count > 0) {
        --stack.count;
        --stack.depth;
    }
    return stack.entries[stack.count];
}

BlockSlot *topBlock(BlockStack &stack, int capacity)
{
    if (!stack.entries)
        return nullptr;
    if (stack.depth > capacity)
        return &stack.entries[capacity];
    return &stack.entries[stack.count > 0 ? stack.count - 1 : 0];
}

} // namespace

void initParserStacks()
{
    ParserStacksState &s = stacks();
    initBlockStack(s.forStack, ParserStacksState::kForCapacity);
    initBlockStack(s.ifStack, ParserStacksState::kIfCapacity);
    initBlockStack(s.switchStack, ParserStacksState::kSwitchCapacity);
    s.operandClasses = static_cast<uint8_t *>(frontendAllocate(ParserStacksState::kOperandClassCapacity + 1, 1));
    s.operandClassCount = 0;
    s.operatorFlagCount = 0;
    s.operatorFlags[0] = 0;
    // A syntax error inside an index leaves the index types unbalanced: the next parse
    // must not inherit them.
    s.indexTypeCount = 0;
    s.currentIndexType = nullptr;
    s.switchDepth = 0;
    s.callDepth = 0;
    s.blockDepth = 0;
    s.blockNumber = 0;
    s.blockParents.assign(1, 0);
    s.statementLine = 0;
    s.constantDeclaration = false;
    frontendState().code.savedCount = 0;
}

void pushFor(IrNode *node, int line)
{
    pushBlock(stacks().forStack, ParserStacksState::kForCapacity, MessageId::ForNestingTooDeep, BlockSlot{node, line, 0, 0, 0});
}

void pushIf(IrNode *node, int line)
{
    pushBlock(stacks().ifStack, ParserStacksState::kIfCapacity, MessageId::IfNestingTooDeep, BlockSlot{node, line, 0, 0, 0});
}

void pushSwitch(IrNode *node, int line, bool indexSwitch)
{
    pushBlock(stacks().switchStack, ParserStacksState::kSwitchCapacity, MessageId::SwitchNestingTooDeep, BlockSlot{node, line, 0, uint8_t(indexSwitch ? 1 : 0), 0});
}

BlockSlot popFor()
{
    return popBlock(stacks().forStack, ParserStacksState::kForCapacity);
}

BlockSlot popIf()
{
    return popBlock(stacks().ifStack, ParserStacksState::kIfCapacity);
}

BlockSlot popSwitch()
{
    return popBlock(stacks().switchStack, ParserStacksState::kSwitchCapacity);
}

BlockSlot *topFor()
{
    return topBlock(stacks().forStack, ParserStacksState::kForCapacity);
}

BlockSlot *topIf()
{
    return topBlock(stacks().ifStack, ParserStacksState::kIfCapacity);
}

BlockSlot *topSwitch()
{
    BlockStack &stack = stacks().switchStack;
    return stack.depth > 0 ? topBlock(stack, ParserStacksState::kSwitchCapacity) : nullptr;
}

int topSwitchLine()
{
    const BlockSlot *slot = topSwitch();
    return slot ? slot->line : 0;
}

void setSelectorKind(bool numeric)
{
    if (BlockSlot *slot = topSwitch())
        slot->numericSelector = numeric ? 1 : 0;
}

bool selectorKind()
{
    const BlockSlot *slot = topSwitch();
    return slot && slot->numericSelector != 0;
}

bool isIndexSwitch()
{
    const BlockSlot *slot = topSwitch();
    return slot && slot->indexSwitch != 0;
}

void pushOperandClass(uint8_t operandClass)
{
    ParserStacksState &s = stacks();
    if (!s.operandClasses)
        return;
    s.operandClasses[s.operandClassCount] = operandClass;
    if (s.operandClassCount < ParserStacksState::kOperandClassCapacity)
        ++s.operandClassCount;
    else
        reportSourceMessage(MessageId::ExpressionNestingTooDeep, QByteArray(), 0, SeverityError);
}

uint8_t popOperandClass()
{
    ParserStacksState &s = stacks();
    if (!s.operandClasses)
        return 0;
    if (s.operandClassCount > 0)
        --s.operandClassCount;
    return s.operandClasses[s.operandClassCount];
}

void clearOperandClasses()
{
    ParserStacksState &s = stacks();
    // A pop reads below the count only what a push wrote since this clear, except the pop
    // of an empty stack, which reads the first slot: that slot alone must be reset.
    if (s.operandClasses)
        s.operandClasses[0] = 0;
    s.operandClassCount = 0;
}

__attribute__((always_inline)) void pushOperatorFlag(int16_t flag)
{
    ParserStacksState &s = stacks();
    if (s.operatorFlagCount < ParserStacksState::kOperatorFlagCapacity)
        s.operatorFlags[++s.operatorFlagCount] = flag;
    else
        reportSourceMessage(MessageId::OperatorSyntaxError, QByteArray(), 0, SeverityError);
}

__attribute__((always_inline)) int16_t popOperatorFlag()
{
    ParserStacksState &s = stacks();
    if (s.operatorFlagCount == 0)
        return 0;
    return s.operatorFlags[s.operatorFlagCount--];
}

void setOperatorFlag(int16_t flag)
{
    ParserStacksState &s = stacks();
    s.operatorFlags[s.operatorFlagCount] = flag;
}

void clearOperatorFlags()
{
    ParserStacksState &s = stacks();
    s.operatorFlagCount = 0;
    s.operatorFlags[0] = 0;
}

void pushIndexType()
{
    ParserStacksState &s = stacks();
    if (s.indexTypeCount >= ParserStacksState::kIndexTypeCapacity) {
        reportSourceMessage(MessageId::TypeStackError, QByteArray(), 0, SeverityFatalAlso);
        return;
    }
    s.indexTypes[s.indexTypeCount++] = s.currentIndexType;
}

void popIndexType()
{
    ParserStacksState &s = stacks();
    if (s.indexTypeCount <= 0) {
        reportSourceMessage(MessageId::TypeStackError, QByteArray(), 0, SeverityFatalAlso);
        return;
    }
    s.currentIndexType = s.indexTypes[--s.indexTypeCount];
}

void enterCall()
{
    ParserStacksState &s = stacks();
    if (s.callDepth < ParserStacksState::kMaxCallDepth)
        ++s.callDepth;
}

void leaveCall()
{
    ParserStacksState &s = stacks();
    if (s.callDepth > 0)
        --s.callDepth;
}

int callDepth()
{
    return stacks().callDepth;
}

void resetCallDepth()
{
    stacks().callDepth = 0;
}

void enterLoopBlock()
{
    ParserStacksState &s = stacks();
    if (s.blockDepth == 255)
        return;
    ++s.blockDepth;
    if (s.blockParents.empty())
        s.blockParents.push_back(0);
    s.blockParents.push_back(s.blockNumber);
    s.blockNumber = int32_t(s.blockParents.size() - 1);
}

void leaveLoopBlock()
{
    ParserStacksState &s = stacks();
    if (s.blockDepth == 0)
        return;
    --s.blockDepth;
    s.blockNumber = s.blockDepth > 0 && s.blockNumber > 0 && size_t(s.blockNumber) < s.blockParents.size() ? s.blockParents[size_t(s.blockNumber)] : 0;
}

bool blockEncloses(int32_t outer, int32_t inner)
{
    const std::vector<int32_t> &parents = stacks().blockParents;
    // Each step leads to a block opened earlier, so the walk ends.
    for (int32_t block = inner; block > 0; block = size_t(block) < parents.size() ? parents[size_t(block)] : 0) {
        if (block == outer)
            return true;
    }
    return false;
}
