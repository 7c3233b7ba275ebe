/*
 * Exercises the records that the frontend builds its intermediate code from: nodes linked into
 * lists, operands that serve as operators or as leaves, and the payloads that statements hang on
 * nodes. The tests make records through the builder functions, then read the fields back, often
 * after changing a neighbouring field or serving the record again, so that fields that disturb
 * each other show up as wrong values. The current node list, its save stack, the arena and the
 * current line are shared state, so a test has to set the line or the arena's lane before it makes
 * the records that depend on them. The last test runs the first pass and the parser over a short
 * program and inspects the nodes that come out.
 */
#include "FrontendFixture.h"

#include "frontend/DeclarationScan.h"
#include "frontend/DeviceActions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/ParserStacks.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"

#include <QtTest>
#include <limits>
#include <memory>

namespace {

// Walks the links used while a list is still being built, so it suits chains under construction. A
// null node gives an empty list, which lets a test compare an emptied list head directly. The
// chain must end: one that links back to itself would never return.
QList<int> chainTypes(IrNode *node)
{
    QList<int> types;
    for (; node; node = nextWhileBuilt(node))
        types << node->type;
    return types;
}

} // namespace

// QtTest runs each private slot as a test of its own. A slot whose name ends in _data supplies the
// rows for the slot without that ending, which then runs once per row and reads its columns with
// QFETCH; the column names and types in both must agree.
class TestIntermediateCode : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FrontendFixture> m_fixture;

private slots:
    // Runs before every test and before every data row, so expectations such as an empty list head
    // or a message count of 0 count on the new fixture and not on the order of the tests.
    void init() { m_fixture = std::make_unique<FrontendFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Appending takes a whole chain, not just one node: the tail has to move to the last node
    // linked behind the one given. If it stayed at the first, the next append would overwrite that
    // node's link and lose the rest.
    void appendMovesTailToEndOfChain()
    {
        IrNode *first = newNode(SP_NOP);
        IrNode *second = newNode(SP_RANDOMIZE);
        IrNode *third = newNode(SP_TOKEN_C0);
        // The three nodes are linked by hand before the list knows of them, so only appendNode
        // itself can find the end of the chain.
        linkWhileBuilt(first) = second;
        linkWhileBuilt(second) = third;
        appendNode(first);
        QCOMPARE(listTail(), third);
        appendNode(newNode(SP_RETURN));
        QCOMPARE(chainTypes(listHead()), QList<int>() << SP_NOP << SP_RANDOMIZE << SP_TOKEN_C0 << SP_RETURN);
        // Appending nothing is allowed and leaves the tail where it was.
        appendNode(nullptr);
        QCOMPARE(listTail()->type, int(SP_RETURN));
    }

    // Every token code reads back from a node's type byte; an opening step reads as
    // SP_Assign_WORKREG with its expression's type, a storing step as SP_Assign_WORKREG that
    // stores, and serving again as any type drops both.
    void nodeTypesReadBackWithTheOpeningType()
    {
        // One node serves for all codes, so a bit left over from the previous code would show in
        // the next one or turn up as an opening or storing mark.
        IrNode *node = newNode(SP_NOP);
        for (int code = kFirstTokenCode; code <= kLastTokenCode; ++code) {
            node->type = code;
            QCOMPARE(int(node->type), code);
            QVERIFY(!opensExpression(node));
            QVERIFY(!node->type.stores());
        }
        // Type 0 stands for a step without an opening type: setOpening is skipped, and
        // opensExpression must stay false although the store mark is set. The other two rows show
        // that both marks fit side by side without changing the code that the type reads as.
        for (int type : {0, int(TypeLong), int(TypeReal)}) {
            IrNode *step = reuseNode(node, SP_Assign_WORKREG);
            if (type)
                step->type.setOpening(type);
            step->type.setStores();
            QCOMPARE(int(step->type), int(SP_Assign_WORKREG));
            QVERIFY(step->type.stores());
            QCOMPARE(openingType(step), type);
            QCOMPARE(opensExpression(step), type != 0);
            // The node is served again under the code it already has, so the marks must be cleared
            // by the reuse itself and not by a change of code.
            QVERIFY(!reuseNode(step, SP_Assign_WORKREG)->type.stores());
            QVERIFY(!opensExpression(step));
        }
        // Here the opening type stands without the store mark, and the step must count as the
        // start of an expression and of an item as well.
        for (int type : {int(TypeLong), int(TypeReal)}) {
            IrNode *step = reuseNode(node, SP_Assign_WORKREG);
            QVERIFY(!opensExpression(step));
            step->type.setOpening(type);
            QCOMPARE(int(step->type), int(SP_Assign_WORKREG));
            QVERIFY(opensExpression(step));
            QVERIFY(startsExpression(step));
            QVERIFY(isItemOpening(step));
            QCOMPARE(openingType(step), type);
            QCOMPARE(int(reuseNode(step, SP_Assign_WORKREG)->type), int(SP_Assign_WORKREG));
            QVERIFY(!opensExpression(step));
        }
    }

    // Saving sets the current list aside and starts an empty one; restoring brings back the latest
    // list set aside. Two saves are nested here, and each restore must return the list with its
    // tail, since the cuts and appends that follow work from the tail.
    void savedListsNestAndRestore()
    {
        appendNode(newNode(SP_NOP)); // the routine list
        saveNodeList();
        QCOMPARE(listHead(), nullptr);
        appendNode(newNode(SP_START_EXPR));
        appendNode(newNode(SP_Assign_WORKREG));
        saveNodeList();
        // This node belongs to the innermost list only. After the restore it must not appear in
        // the expression list that was set aside before it.
        appendNode(newNode(SP_RANDOMIZE));
        restoreNodeList();
        QCOMPARE(chainTypes(listHead()), QList<int>() << SP_START_EXPR << SP_Assign_WORKREG);
        cutLastNode();
        QCOMPARE(chainTypes(listHead()), QList<int>() << SP_START_EXPR);
        dropStartExpr();
        QCOMPARE(listHead(), nullptr);
        // With the one saved level restored, appends go to the routine list again.
        restoreNodeList();
        QCOMPARE(frontendState().code.savedCount, int16_t(0));
        appendNode(newNode(SP_RETURN));
        QCOMPARE(chainTypes(listHead()), QList<int>() << SP_NOP << SP_RETURN);
    }

    // The save stack has a fixed capacity. Filling it exactly is no error; the one save beyond it
    // reports a message, so the limit itself is still usable.
    void listSaveStackOverflowIsReported()
    {
        for (int i = 0; i < IntermediateCodeState::kListSaveCapacity; ++i)
            saveNodeList();
        QCOMPARE(m_fixture->messageCount(), 0);
        saveNodeList();
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6250);
        QCOMPARE(m_fixture->messageText(0), QString("[11] Syntax error"));
    }

    // A new node takes the line before the current one, so a current line of 12 gives 11, while a
    // line passed explicitly, such as 40, is stored as it is. The type decides whether a payload
    // comes with the node: a FOR node gets one with empty fields, a NOP node none.
    void nodesCarryTheirPayloadsAndLines()
    {
        compilerState().currentLine = 12;
        IrNode *loop = newNode(SP_FOR);
        QCOMPARE(loop->line, 11);
        QVERIFY(loop->payload);
        QCOMPARE(static_cast<ForPayload *>(loop->payload)->body, nullptr);
        QCOMPARE(newNode(SP_NOP)->payload, nullptr);
        IrNode *assignment = appendNewNode(SP_StrAssign_Init, nullptr, nullptr, 40);
        QCOMPARE(assignment->line, 40);
        QCOMPARE(static_cast<Operand *>(assignment->payload)->kind, int(SP_StrAssign_Init));
    }

    // Type and line share a word: each keeps its whole range whatever the other and the links
    // beside them hold.
    void nodeFieldsKeepTheirWholeRange_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("line");
        QTest::newRow("the first code at the first line") << int(kFirstTokenCode) << 0;
        QTest::newRow("the last code at the last line") << int(kLastTokenCode) << IrNode::maxLine;
        // 70000 is above 65535, so a line cut to 16 bits would read back as 4464.
        QTest::newRow("a node with a payload past 16 bits") << int(SP_FOR) << 70000;
        QTest::newRow("a marker at the top bit") << int(SP_START_EXPR) << (1 << 22) + 5;
    }

    // Writes type, line, link, payload and the last mark one after the other and reads the others
    // back after each group of writes, so a write that spills into a neighbour is noticed.
    void nodeFieldsKeepTheirWholeRange()
    {
        QFETCH(int, type);
        QFETCH(int, line);
        // One more than the wanted line, because a node is given the line before the current one.
        compilerState().currentLine = line + 1;
        IrNode *node = newNode(type);
        QCOMPARE(int(node->type), type);
        QCOMPARE(int(node->line), line);
        QCOMPARE(node->last, 0u);
        // Linking the node to itself and making it its own payload puts a real, nonzero address in
        // both fields, which a null link would not do.
        linkWhileBuilt(node) = node;
        node->payload = node;
        // The largest line is 8388607, all 23 bits set, so subtracting from it flips every bit of
        // the line: 70000 becomes 8318607. Each bit is thereby tested both set and clear.
        node->line = IrNode::maxLine - line;
        QCOMPARE(int(node->type), type);
        // Mirrors the code within its range, so the first code becomes the last one and the
        // reverse, while the line must stay as just written.
        node->type = kFirstTokenCode + kLastTokenCode - type;
        QCOMPARE(int(node->line), IrNode::maxLine - line);
        QCOMPARE(int(node->type), kFirstTokenCode + kLastTokenCode - type);
        QCOMPARE(node->last, 0u);
        node->last = 1;
        QCOMPARE(int(node->line), IrNode::maxLine - line);
        QCOMPARE(int(node->type), kFirstTokenCode + kLastTokenCode - type);
        QCOMPARE(nextWhileBuilt(node), node);
        QCOMPARE(node->payload, static_cast<void *>(node));
    }

    void operandFieldsKeepTheirWholeRange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("flags");
        QTest::newRow("the first code") << int(kFirstTokenCode) << 0;
        QTest::newRow("the last code, every flag") << int(kLastTokenCode) << 255;
        // 8191, the largest value of 13 bits, together with all eight flag bits: kind and flags
        // are both full, so neither has room to borrow from the other.
        QTest::newRow("the largest kind") << (1 << 13) - 1 << 255;
        QTest::newRow("a temporary's flags") << int(SP_TempStrVar) << 2;
    }

    // A leaf and an operator share one link: each reads back only its own fields, whole.
    void operandFieldsKeepTheirWholeRange()
    {
        QFETCH(int, kind);
        QFETCH(int, flags);
        SymbolEntry *symbol = lookupName("A", true);
        // The two operands only serve as distinct addresses to link to; their own kind does not
        // matter to the checks.
        Operand *left = newOperand(SP_Comma, nullptr, nullptr);
        Operand *right = newOperand(SP_Comma, nullptr, nullptr);
        Operand *operand = newOperand(kind, left, right);
        operand->flags = uint8_t(flags);
        QCOMPARE(int(operand->kind), kind);
        QCOMPARE(int(operand->flags), flags);
        QCOMPARE(operand->symbol(), nullptr);
        QCOMPARE(operand->left(), static_cast<void *>(left));
        QCOMPARE(operand->right(), static_cast<void *>(right));
        // The kind changes after the flags are set, to show that writing it leaves the flags
        // alone.
        operand->kind = SP_Comma;
        QCOMPARE(int(operand->flags), flags);

        // The same kind and flags, now on a leaf. It holds a symbol and a number where an operator
        // holds its left link, so left() must be null as a link until a call type is set, and the
        // number is then read through number().
        Operand *call = newSymbolOperand(kind, symbol);
        call->flags = uint8_t(flags);
        call->setRight(right);
        QCOMPARE(call->left(), nullptr);
        call->setCallType(255);
        QCOMPARE(int(call->kind), kind);
        QCOMPARE(int(call->flags), flags);
        QCOMPARE(call->symbol(), symbol);
        QCOMPARE(call->left().number(), 255);
        QCOMPARE(call->right(), static_cast<void *>(right));
        // An array argument is shown under another kind while its call is checked.
        call->kind = SP_Variable;
        QCOMPARE(call->symbol(), symbol);
        QCOMPARE(call->left().number(), 255);
        QCOMPARE(call->right(), static_cast<void *>(right));

        Operand *temporary = newSymbolOperand(kind, symbol);
        // 2147483645 needs 31 bits, so the string length must have a whole word to itself and must
        // not cut into the symbol beside it.
        temporary->setStringLength(0x7FFFFFFD);
        QCOMPARE(temporary->symbol(), symbol);
        QCOMPARE(temporary->left().number(), 0x7FFFFFFD);
        QCOMPARE(temporary->right(), nullptr);
        // Without anything on its right, the leaf has no list, and counting gives 0 instead of
        // taking the length for a list.
        QCOMPARE(listCount(temporary), 0);
        // Made an operator again, it keeps nothing of the leaf.
        temporary->flags = 0xFF;
        temporary->makeOperator(kind, left, right);
        QCOMPARE(int(temporary->kind), kind);
        QCOMPARE(int(temporary->flags), 0);
        QCOMPARE(temporary->symbol(), nullptr);
        QCOMPARE(temporary->left(), static_cast<void *>(left));
        QCOMPARE(temporary->right(), static_cast<void *>(right));
    }

    // The first line that a node cannot hold ends the compile's first pass with an error at that
    // line; the lines before it all pass.
    void linesPastWhatNodesHoldAreRefused_data()
    {
        QTest::addColumn<int>("lastLine");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a small program") << 3 << false;
        QTest::newRow("the last line a node holds") << IrNode::maxLine << false;
        QTest::newRow("one line more") << IrNode::maxLine + 1 << true;
        QTest::newRow("the most lines counted") << std::numeric_limits<int>::max() << true;
    }

    // Checks the limit from both sides: the largest line passes without a message, and the next
    // one sets the error flag.
    void linesPastWhatNodesHoldAreRefused()
    {
        QFETCH(int, lastLine);
        QFETCH(bool, refused);
        // The check returns normally in both cases. A refusal shows in the error flag and in a
        // message, not as a stop at this point.
        QVERIFY(!FrontendFixture::stops([&] { checkNodeLines(lastLine); }));
        QCOMPARE(compilerState().errorFlag, refused);
        if (!refused) {
            QCOMPARE(m_fixture->messageCount(), 0);
            return;
        }
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6099);
        QCOMPARE(m_fixture->messageText(0), QString("[99] Program too large. Maximum number of lines limited to 8388607"));
        // Both refused rows expect this line, also the one whose last line is 2147483647: the
        // message points at the first line that does not fit, not at the end of the program.
        QCOMPARE(m_fixture->messageLine(0), 8388608);
    }

    // Nodes, and records of every size cut one after the other from the lane across the steps
    // in which it opens, link each other and keep every field: none overlaps its neighbour, and
    // each is aligned for its links.
    void recordsOfEverySizeRoundTripThroughTheLane()
    {
        // Eight types whose payloads differ, taken in turn. SP_START_EXPR is the one without a
        // payload, which is why the loop below has a branch for a null payload.
        const QList<int> types{SP_START_EXPR, SP_FOR, SP_GOTO, SP_IF, SP_CALL, SP_PRINT, SP_RUN_TASK, SP_FIFO_DEV};
        constexpr int count = 200000;
        // The lane must be chosen before the first record is made and given back afterwards, since
        // the mark checked below measures only what was cut from the lane.
        currentArena()->chooseLane(true);
        IrNode *last = nullptr;
        Operand *lastOperand = nullptr;
        for (int i = 0; i < count; ++i) {
            // A node takes the line before the current one, so record i ends up at line i + 1,
            // which the second loop expects.
            compilerState().currentLine = i + 2;
            IrNode *node = newNode(types[i % types.size()]);
            // An operator's operands are operands: the node is linked after it is made.
            Operand *operand = newOperand(kFirstTokenCode + i % 200, nullptr, lastOperand);
            operand->leftLink() = last;
            // The flags keep the low eight bits of i. The last record, 199999, thus has flags 63,
            // the kind 199 above the first code, and the type at index 7.
            operand->flags = uint8_t(i);
            if (auto *payload = static_cast<PointerPair *>(node->payload)) {
                // Every payload holds two links at least.
                payload->first = node;
                payload->second = operand;
            } else {
                node->payload = operand;
            }
            // Each node links to the one made before it, so the chain runs from the newest to the
            // oldest.
            linkWhileBuilt(node) = last;
            last = node;
            lastOperand = operand;
        }
        currentArena()->chooseLane(false);
        // Makes sure that enough was cut to cross the lane's growth more than once. With a smaller
        // count the fields could all be right without a record ever having met such a border.
        QVERIFY(currentArena()->laneMark() > 2 * ReservedRegion::growthStep);
        // Counts down while the walk goes from the newest record to the oldest, so i is again the
        // number the record was made with. Reaching 0 at the end proves that no node was lost.
        int i = count;
        for (IrNode *node = last; node; node = nextWhileBuilt(node)) {
            --i;
            QCOMPARE(reinterpret_cast<uintptr_t>(node) % alignof(RecordLink<void>), uintptr_t(0));
            QCOMPARE(int(node->type), types[i % types.size()]);
            QCOMPARE(int(node->line), i + 1);
            QCOMPARE(int(lastOperand->kind), kFirstTokenCode + i % 200);
            QCOMPARE(lastOperand->flags, uint8_t(i));
            // The operand's left link was set to the previous node before the node itself was
            // linked, so both must name the same neighbour.
            QCOMPARE(static_cast<IrNode *>(lastOperand->left()), nextWhileBuilt(node));
            if (node->type == SP_START_EXPR) {
                QCOMPARE(node->payload, static_cast<void *>(lastOperand));
            } else {
                QCOMPARE(static_cast<PointerPair *>(node->payload)->first, static_cast<void *>(node));
                QCOMPARE(static_cast<PointerPair *>(node->payload)->second, static_cast<void *>(lastOperand));
            }
            lastOperand = static_cast<Operand *>(lastOperand->right());
        }
        QCOMPARE(i, 0);
        QCOMPARE(lastOperand, nullptr);
    }

    // Cutting takes nodes off the tail and hands each one back, and gives null once the list is
    // empty. A node that was cut may then be served again under another type.
    void cutNodesComeBackAndServeAgain()
    {
        // Setting the current list aside gives the test an empty one to cut from.
        saveNodeList();
        QCOMPARE(cutLastNode(), nullptr);
        IrNode *start = appendMarkerNode(SP_START_EXPR, 0);
        IrNode *step = appendMarkerNode(SP_Assign_WORKREG, 0);
        QCOMPARE(start->payload, nullptr);
        QCOMPARE(cutLastNode(), step);
        QCOMPARE(cutLastNode(), start);
        QCOMPARE(listHead(), nullptr);
        QCOMPARE(cutLastNode(), nullptr);

        // A node that serves again is as if new: no link, the current line, a payload of its
        // new type or none.
        compilerState().currentLine = 30;
        // The step gets a stale link and a stale payload on purpose; reuseNode has to replace
        // both, or the old neighbours would turn up in the new list.
        linkWhileBuilt(step) = start;
        step->payload = start;
        IrNode *loop = reuseNode(step, SP_FOR);
        QCOMPARE(loop, step);
        QCOMPARE(nextWhileBuilt(loop), nullptr);
        QCOMPARE(loop->line, 29);
        QVERIFY(loop->payload != start);
        QCOMPARE(static_cast<ForPayload *>(loop->payload)->body, nullptr);
        QCOMPARE(reuseNode(loop, SP_NOP)->payload, nullptr);
        restoreNodeList();
    }

    // The cut node is given by its index, and the predecessor is either the node before it or
    // null. Null is right only for the head; for index 2 it is wrong, and the list must then stay
    // whole.
    void detachingCutsBeforeTheGivenNode_data()
    {
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<bool>("predecessorGiven");
        QTest::addColumn<QList<int>>("left");
        const QList<int> all{SP_NOP, SP_RANDOMIZE, SP_TOKEN_C0, SP_RETURN};
        QTest::newRow("at the head") << 0 << false << QList<int>();
        QTest::newRow("in the middle") << 2 << true << QList<int>{SP_NOP, SP_RANDOMIZE};
        QTest::newRow("at the tail") << 3 << true << QList<int>{SP_NOP, SP_RANDOMIZE, SP_TOKEN_C0};
        QTest::newRow("a wrong predecessor cuts nothing") << 2 << false << all;
    }

    // The given node and everything behind it leave the list. The caller has to name the
    // predecessor because nodes link forwards only, and that predecessor becomes the new tail.
    void detachingCutsBeforeTheGivenNode()
    {
        QFETCH(int, cutAt);
        QFETCH(bool, predecessorGiven);
        QFETCH(QList<int>, left);
        QList<IrNode *> nodes;
        for (int type : {SP_NOP, SP_RANDOMIZE, SP_TOKEN_C0, SP_RETURN}) {
            nodes << newNode(type);
            appendNode(nodes.last());
        }
        detachFromList(nodes[cutAt], predecessorGiven ? nodes[cutAt - 1] : nullptr);
        QCOMPARE(chainTypes(listHead()), left);
        // Appends go on behind what is left.
        appendNode(newNode(SP_NOP));
        // Shows that the tail moved as well: with the head cut, the new node is the whole list,
        // and with a wrong predecessor it follows all four nodes.
        QCOMPARE(chainTypes(listHead()), left + QList<int>{SP_NOP});
    }

    // Asking again for the same symbol and kind gives the same operand, so a leaf may be linked
    // from several places and must not be changed for just one of them.
    void leavesAreSharedPerSymbolAndKind()
    {
        SymbolEntry *a = lookupName("A", true);
        SymbolEntry *b = lookupName("B", true);
        Operand *leaf = symbolLeaf(SP_Variable, a);
        QCOMPARE(leaf->kind, int(SP_Variable));
        QCOMPARE(leaf->symbol(), a);
        QCOMPARE(leaf->left(), nullptr);
        QCOMPARE(leaf->right(), nullptr);
        QCOMPARE(symbolLeaf(SP_Variable, a), leaf);
        QVERIFY(symbolLeaf(SP_Variable, b) != leaf);

        // The same symbol under another kind has a leaf of its own; either kind is right.
        Operand *temporary = symbolLeaf(SP_TempVar, a);
        QVERIFY(temporary != leaf);
        QCOMPARE(temporary->kind, int(SP_TempVar));
        // Only kind and symbol are compared here, not the address: once another kind was asked
        // for, a caller may not count on getting the first leaf back.
        QCOMPARE(symbolLeaf(SP_Variable, a)->kind, int(SP_Variable));
        QCOMPARE(symbolLeaf(SP_Variable, a)->symbol(), a);

        // A copied entry does not hand out the leaf of its original.
        SymbolEntry *copy = newSymbolEntry("", 0);
        *copy = *b;
        QCOMPARE(symbolLeaf(SP_Variable, copy)->symbol(), copy);
    }

    // The first append sets the list head, later ones link behind it through the right field. An
    // operator without a bitwise counterpart, such as SP_Plus, gives 0.
    void operandLists()
    {
        void *list = nullptr;
        Operand *a = newOperand(SP_Comma, nullptr, nullptr);
        Operand *b = newOperand(SP_Comma, nullptr, nullptr);
        appendOperand(&list, a);
        appendOperand(&list, b);
        QCOMPARE(list, static_cast<void *>(a));
        QCOMPARE(a->right(), static_cast<void *>(b));
        QCOMPARE(bitwiseOperatorFor(SP_OR), int(SP_BITOR));
        QCOMPARE(bitwiseOperatorFor(SP_Plus), 0);
    }

    // A finished list keeps its values in order while the elements that collected them
    // collect the next list; a list without elements is none.
    void attachedListsKeepTheirItems()
    {
        // Five separate operands, so that each value is known by its address and a swapped or lost
        // one is noticed.
        Operand *values[5];
        for (int i = 0; i < 5; ++i)
            values[i] = newOperand(SP_Plus, nullptr, nullptr);
        // Collects values the way a caller does: each value goes to the left of an element, and
        // the elements are linked on their right. A null value gets an element too, so it keeps
        // its place in the list.
        auto chain = [](std::initializer_list<Operand *> items) {
            void *list = nullptr;
            for (Operand *value : items)
                appendOperand(&list, newListElement(SP_Comma, value));
            return static_cast<Operand *>(list);
        };
        Operand *first = newOperand(SP_ARRAYVar, nullptr, nullptr);
        attachList(first, chain({values[0], values[1], values[2]}));
        Operand *second = newOperand(SP_StdFunc, nullptr, nullptr);
        Operand *secondChain = chain({values[3], nullptr, values[4]});
        // Leaves a flag on the element, which must be gone when the element serves again.
        secondChain->flags = 2;
        attachList(second, secondChain);
        // The first element waits for the next list, the other spare ones on its right: whatever
        // leaf it was made meanwhile, it serves again as an element.
        auto *const spareAfter = static_cast<Operand *>(secondChain->right());
        secondChain->makeLeaf(SP_Variable, newSymbolEntry("", 0));
        secondChain->setCallType(TypeReal);
        secondChain->flags = 0xFF;
        // Puts the spare elements behind this one back on its right after it was made a leaf;
        // without that link the next request could not find them.
        secondChain->setRight(spareAfter);
        Operand *none = newOperand(SP_StdFunc, nullptr, nullptr);
        attachList(none, nullptr);

        QCOMPARE(listCount(first), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(listItem(first, i), values[i]);
        QCOMPARE(listCount(second), 3);
        QCOMPARE(listItem(second, 0), values[3]);
        // A value left out in the middle counts as an item, so the count is 3 and the value after
        // it keeps index 2.
        QCOMPARE(listItem(second, 1), nullptr);
        QCOMPARE(listItem(second, 2), values[4]);
        QCOMPARE(listCount(none), 0);
        QCOMPARE(none->right(), nullptr);
        // A fresh element starts empty, also where it served a list before.
        Operand *again = newListElement(SP_LB, values[0]);
        QCOMPARE(again, secondChain);
        QCOMPARE(int(again->flags), 0);
        QCOMPARE(again->symbol(), nullptr);
        QCOMPARE(again->right(), nullptr);
        QCOMPARE(static_cast<Operand *>(again->left()), values[0]);
        QCOMPARE(int(again->kind), int(SP_LB));
        // Spare elements are handed out from the front: first the head of the finished chain, then
        // the one that stood on its right.
        QCOMPARE(newListElement(SP_LB, nullptr), spareAfter);
    }

    // A leaf's list of one value, the most common, links the value from the leaf and takes no
    // record; every other list takes its record. Either way the values read back in order, the
    // leaf keeps its symbol, flags and call type, and folding replaces a value in place.
    void listsOfOneValueTakeNoRecord_data()
    {
        QTest::addColumn<bool>("leaf");
        QTest::addColumn<QList<int>>("values"); // indices into the values made, -1 for none
        QTest::addColumn<int>("recordBytes");
        QTest::newRow("a call of one argument") << true << QList<int>{0} << 0;
        // A record takes 4 bytes and 4 more per value: 12 for two, 16 for three and 8 for one.
        QTest::newRow("a call of two arguments") << true << QList<int>{0, 1} << 12;
        QTest::newRow("a call of three arguments") << true << QList<int>{2, 0, 1} << 16;
        // A missing value needs a record even when it is the only one. Linked straight from the
        // leaf it would leave the right field null, which reads as no list at all.
        QTest::newRow("an argument left out") << true << QList<int>{-1} << 8;
        // An operator uses the flag bits for its type, so it cannot mark a single value there the
        // way a leaf does and takes a record instead.
        QTest::newRow("an operator's list of one") << false << QList<int>{1} << 8;
    }
    void listsOfOneValueTakeNoRecord()
    {
        QFETCH(bool, leaf);
        QFETCH(QList<int>, values);
        QFETCH(int, recordBytes);
        currentArena()->chooseLane(true);
        Operand *made[3];
        for (Operand *&value : made)
            value = newOperand(SP_Plus, nullptr, nullptr);
        SymbolEntry *function = newSymbolEntry("SIN", 3);
        function->kind = SP_StdFunc;
        Operand *named = leaf ? newSymbolOperand(SP_StdFunc, function) : newOperand(SP_ARRAYVar, nullptr, nullptr);
        if (leaf)
            named->setCallType(TypeReal);
        else
            named->flags = OperatorTypeCode | OperatorTypeSet; // the bits a leaf's flags use otherwise
        const uint8_t flags = named->flags;
        void *chain = nullptr;
        for (int index : values)
            appendOperand(&chain, newListElement(SP_Comma, index < 0 ? nullptr : made[index]));
        // Taken after the values and elements are made, so the difference is what attachList alone
        // cuts from the lane.
        const size_t before = currentArena()->laneMark();
        attachList(named, static_cast<Operand *>(chain));
        QCOMPARE(int(currentArena()->laneMark() - before), recordBytes);
        currentArena()->chooseLane(false);

        QCOMPARE(listCount(named), int(values.size()));
        // Reads the values by iteration as well as by index, as both ways must cope with a list
        // that has no record.
        QList<Operand *> read;
        for (Operand *value : listItems(named))
            read << value;
        for (int i = 0; i < int(values.size()); ++i) {
            QCOMPARE(read.value(i), values[i] < 0 ? nullptr : made[values[i]]);
            QCOMPARE(listItem(named, i), read.value(i));
        }
        // Users test `right` for whether an element has indices at all.
        QVERIFY(named->right() != nullptr);
        if (leaf) {
            QCOMPARE(named->symbol(), function);
            QCOMPARE(named->left().number(), int(TypeReal));
            QCOMPARE(int(named->kind), int(SP_StdFunc));
            QCOMPARE(named->flags & LeafStandardFunction, int(LeafStandardFunction));
        }
        // The mark for a single value is the one bit that attaching may change, so it is masked
        // out on both sides; an operator's flags must not change at all.
        QCOMPARE(named->flags & ~LeafSingleValue, flags & ~LeafSingleValue);
        if (!leaf)
            QCOMPARE(named->flags, flags);
        // Replaces the first value through the link itself. This works whether that link lies in
        // the leaf or in a record, and the count must stay the same.
        Operand *folded = newOperand(SP_Minus, nullptr, nullptr);
        *valueLinks(named).first = folded;
        QCOMPARE(listItem(named, 0), folded);
        QCOMPARE(listCount(named), int(values.size()));
    }

    // Checks where the builders put their arguments. The same call fills different fields
    // depending on the node type, so code that reads a payload has to go by the type.
    void builders()
    {
        addTask("MAIN", TaskNormal);
        // Added second, so its index is 1; a node made without a task name gets -1 instead.
        addTask("WORKER", TaskNormal);
        auto *task = static_cast<TaskControlPayload *>(newTaskNode(SP_RUN_TASK, "WORKER", nullptr)->payload);
        QCOMPARE(task->taskIndex, int16_t(1));
        QCOMPARE(static_cast<TaskControlPayload *>(newTaskNode(SP_ENABLE_TSW, nullptr, nullptr)->payload)->taskIndex,
                 int16_t(-1));

        // Payload fields link records of the compile's arena.
        IrNode *address = newNode(SP_START_EXPR), *data = newNode(SP_START_EXPR);
        IrNode *variable = newNode(SP_START_EXPR), *length = newNode(SP_START_EXPR);
        // All four nodes are passed in each of the three calls, and the type selects which are
        // kept: field 1 is the variable for PEEK, the data for POKE, and empty for ERASE.
        auto *peek = static_cast<FivePointers *>(newFlashNode(SP_PEEK_FLASH, address, data, variable, length, nullptr)->payload);
        QCOMPARE(peek->field[1], static_cast<void *>(variable));
        auto *poke = static_cast<FivePointers *>(newFlashNode(SP_POKE_FLASH, address, data, variable, length, nullptr)->payload);
        QCOMPARE(poke->field[1], static_cast<void *>(data));
        QCOMPARE(poke->field[2], static_cast<void *>(length));
        auto *erase = static_cast<FivePointers *>(newFlashNode(SP_ERASE_FLASH, address, data, variable, length, nullptr)->payload);
        QCOMPARE(erase->field[1], nullptr);

        auto *fifo = static_cast<FifoPayload *>(newFifoNode(SP_PUT_FIFO, nullptr, nullptr, data, nullptr)->payload);
        QCOMPARE(fifo->first, static_cast<void *>(data));
        IrNode *timer = newNode(SP_START_EXPR);
        // A timer is passed, yet SP_ENABLE_INT leaves the third field empty, and without a task
        // name the task index is -1.
        auto *interrupt = static_cast<InterruptPayload *>(
            newInterruptNode(SP_ENABLE_INT, nullptr, address, data, timer)->payload);
        QCOMPARE(interrupt->third, nullptr);
        QCOMPARE(interrupt->taskIndex, int16_t(-1));
    }

    // Payload fields and label owners that carry a number or a mark instead of a link give it
    // back unchanged, negative and wider than 16 bits alike.
    void numbersInLinkFieldsKeepTheirValue()
    {
        initParserStacks();
        openSourceData(FrontendFixture::framed("TASK MAIN\r\n  LONG A\r\n  LOOP 2\r\n    A = 1\r\n  ENDLOOP\r\n"
                                               "  WHILE A < 3\r\n    A = 2\r\n  ENDWHILE\r\n  SWITCHI A\r\n  CASE 70000:\r\n    A = 3\r\n"
                                               "  CASE 3:\r\n    A = 4\r\n  ENDSWITCH\r\n  GOTO LATER\r\nLATER:\r\nEND\r\n"));
        SymbolEntry *label = nullptr;
        bool unplaced = false;
        QVERIFY(!FrontendFixture::stops([&] {
            runFirstPass();
            label = findInScopes("LATER");
            // The owner has to be read between the two passes: after the first one the label is
            // known but not placed, and the parser then replaces the mark with the routine's
            // table, as checked below.
            unplaced = label && label->owner == kUnplacedLabel;
            runParser();
        }));
        QVERIFY(unplaced);
        QCOMPARE(m_fixture->messageCount(), 0);
        SymbolEntry *main = findInScopes("MAIN");
        QVERIFY(main);
        auto *chain = static_cast<IrNode *>(main->value.code);
        IrNode *loop = FrontendFixture::firstOfType(chain, SP_LOOP);
        IrNode *loopWhile = FrontendFixture::firstOfType(chain, SP_WHILE);
        IrNode *indexed = FrontendFixture::firstOfType(chain, SP_SWITCH_INDEX);
        QVERIFY(loop && loopWhile && indexed);
        // The lines of ENDLOOP and ENDWHILE, TASK MAIN being line 1.
        QCOMPARE(static_cast<PointerTriple *>(loop->payload)->third.number(), 5);
        QCOMPARE(static_cast<PointerTriple *>(loopWhile->payload)->third.number(), 8);
        auto *cases = static_cast<FivePointers *>(indexed->payload);
        // The smallest and largest case values. The source lists 70000 before 3, so plain source
        // order would give them the other way round, and 70000 would not survive in 16 bits.
        QCOMPARE(cases->field[3].number(), 3);
        QCOMPARE(cases->field[4].number(), 70000);
        QCOMPARE(label->owner, static_cast<void *>(main->routineTable));

        // The second number is above 32767 and is limited to that value, while -5 must come back
        // with its sign.
        defineDeviceStatement(FrontendFixture::number(-5), FrontendFixture::number(40000), nullptr);
        auto *device = static_cast<FivePointers *>(listTail()->payload);
        QCOMPARE(listTail()->type, int(SP_DEF_DEVICE));
        QCOMPARE(device->field[0].number(), -5);
        QCOMPARE(device->field[1].number(), 32767);
    }
};

QTEST_GUILESS_MAIN(TestIntermediateCode)
#include "tst_intermediatecode.moc"
