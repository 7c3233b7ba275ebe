#include "FrontendFixture.h"
#include "common/Arena.h"
#include "frontend/FrontendState.h"
#include "frontend/IntermediateCode.h"
#include "frontend/NodeCompaction.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#include <QtTest>

#include <memory>

namespace {

IrNode *node(int type, int line = 0)
{
    compilerState().currentLine = line + 1;
    return newNode(type);
}

bool inScratch(const void *record)
{
    const Arena *arena = currentArena();
    return static_cast<const char *>(record) >= arena->scratchStart()
           && static_cast<const char *>(record) < arena->scratchStart() + arena->scratchOpened();
}

// The types and lines of an array's nodes; every node but the last is followed by the next.
QList<QPair<int, int>> arrayOf(const IrNode *head)
{
    QList<QPair<int, int>> out;
    for (const IrNode *node = head; node; node = nextNode(node)) {
        out << qMakePair(int(node->type), int(node->line));
        if (out.size() > 100)
            break;
    }
    return out;
}

} // namespace

class TestNodeCompaction : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FrontendFixture> m_fixture;

private slots:
    void init() { FrontendFixture::renew(m_fixture); }
    void cleanup() { m_fixture.reset(); }

    // A chain becomes an array of its own outside the scratch area, nodes in order with their
    // types, lines and payloads, the last one marked; the chains of an IF follow.
    void chainsMoveIntoArraysWithTheChainsTheirStatementsHold()
    {
        Operand *value = newOperand(SP_Plus, nullptr, nullptr);
        IrNode *step = node(SP_Assign_WORKREG, 3);
        step->payload = value;
        IrNode *condition = FrontendFixture::linked({node(SP_START_EXPR, 3), step});
        IrNode *body = FrontendFixture::linked({node(SP_NOP, 4), node(SP_RANDOMIZE, 5)});
        IrNode *branch = node(SP_IF, 3);
        auto *blocks = static_cast<PointerTriple *>(branch->payload);
        blocks->first = condition;
        blocks->second = body;
        IrNode *head = FrontendFixture::linked({node(SP_NOP, 2), branch, node(SP_END_OF_TASK, 6)});

        IrNode *array = compactChain(head, true);
        QVERIFY(!inScratch(array));
        QCOMPARE(arrayOf(array), (QList<QPair<int, int>>{{SP_NOP, 2}, {SP_IF, 3}, {SP_END_OF_TASK, 6}}));
        QCOMPARE(nextNode(array), array + 1);
        QVERIFY(array[2].last && !array[0].last && !array[1].last);
        QCOMPARE(array[1].payload, static_cast<void *>(blocks));
        auto *newCondition = static_cast<IrNode *>(blocks->first);
        QVERIFY(!inScratch(newCondition));
        QCOMPARE(arrayOf(newCondition), (QList<QPair<int, int>>{{SP_START_EXPR, 3}, {SP_Assign_WORKREG, 3}}));
        QCOMPARE(workStepValue(newCondition + 1), value);
        QCOMPARE(arrayOf(static_cast<IrNode *>(blocks->second)), (QList<QPair<int, int>>{{SP_NOP, 4}, {SP_RANDOMIZE, 5}}));
        QCOMPARE(blocks->third, nullptr);
    }

    // Every record that holds chains has them moved: the payload's own fields, the case records
    // of a switch, the pair of GET and of a port, the record of a shift, and the payload link
    // of WAIT itself; a number in a link's place stays as it is.
    void chainsInEveryKindOfRecordMove()
    {
        const auto single = [](int type) { return FrontendFixture::linked({node(type, 7)}); };
        const auto moved = [](const RecordLink<void> &link, int type) {
            const auto *head = static_cast<const IrNode *>(link);
            return head && !inScratch(head) && head->last && int(head->type) == type;
        };

        IrNode *loop = node(SP_LOOP);
        auto *loopPayload = static_cast<PointerTriple *>(loop->payload);
        loopPayload->first = single(SP_Immediate_VALUE);
        loopPayload->third = RecordLink<void>::fromNumber(1234);

        IrNode *choice = node(SP_SWITCH);
        auto *cases = static_cast<FivePointers *>(choice->payload);
        auto *firstCase = routineMake<PointerTriple>();
        auto *secondCase = routineMake<PointerTriple>();
        firstCase->second = single(SP_NOP);
        firstCase->third = secondCase;
        secondCase->second = single(SP_RANDOMIZE);
        cases->field[1] = firstCase;
        cases->field[2] = single(SP_RETURN);
        cases->field[4] = RecordLink<void>::fromNumber(-1);

        IrNode *get = node(SP_GET);
        auto *pair = routineMake<PointerPair>();
        pair->first = single(SP_Immediate_VALUE);
        pair->second = single(SP_START_EXPR);
        static_cast<FivePointers *>(get->payload)->field[0] = single(SP_NOP);
        static_cast<FivePointers *>(get->payload)->field[3] = pair;

        IrNode *shift = node(SP_SHIFT_OUT);
        auto *shiftRecord = routineMake<FivePointers>();
        shiftRecord->field[2] = single(SP_START_EXPR);
        shiftRecord->field[4] = single(SP_Immediate_VALUE);
        static_cast<FivePointers *>(shift->payload)->field[3] = shiftRecord;

        IrNode *wait = node(SP_WAIT);
        wait->payload = single(SP_START_EXPR);

        IrNode *array = compactChain(FrontendFixture::linked({loop, choice, get, shift, wait}), true);
        QCOMPARE(arrayOf(array).size(), 5);
        QVERIFY(moved(loopPayload->first, SP_Immediate_VALUE));
        QCOMPARE(loopPayload->third.number(), 1234);
        QVERIFY(moved(firstCase->second, SP_NOP));
        QVERIFY(moved(secondCase->second, SP_RANDOMIZE));
        QVERIFY(moved(cases->field[2], SP_RETURN));
        QCOMPARE(static_cast<void *>(cases->field[1]), static_cast<void *>(firstCase));
        QCOMPARE(cases->field[4].number(), -1);
        QVERIFY(moved(pair->first, SP_Immediate_VALUE));
        QVERIFY(moved(pair->second, SP_START_EXPR));
        QVERIFY(moved(static_cast<FivePointers *>(array[2].payload)->field[0], SP_NOP));
        QCOMPARE(static_cast<void *>(static_cast<FivePointers *>(array[2].payload)->field[3]), static_cast<void *>(pair));
        QVERIFY(moved(shiftRecord->field[2], SP_START_EXPR));
        QVERIFY(moved(shiftRecord->field[4], SP_Immediate_VALUE));
        QVERIFY(moved(array[4].payload, SP_START_EXPR));
    }

    // The markers of array targets stay behind in the chains that constant folding walks later,
    // and only there: a PRINT's items keep theirs, an IF's condition does not. A chain of
    // nothing but a marker is left empty.
    void arrayTargetMarkersStayBehindWhereFoldingWalks()
    {
        IrNode *print = node(SP_PRINT);
        static_cast<FivePointers *>(print->payload)->field[3] = FrontendFixture::linked({node(SP_START_ARRAY_LVALUE), node(SP_START_STR_EXPR)});
        IrNode *branch = node(SP_IF);
        auto *blocks = static_cast<PointerTriple *>(branch->payload);
        blocks->first = FrontendFixture::linked({node(SP_START_ARRAY_LVALUE), node(SP_Assign_WORKREG)});
        blocks->second = FrontendFixture::linked({node(SP_START_ARRAY_LVALUE)});
        blocks->third = FrontendFixture::linked({node(SP_START_ARRAY_LVALUE), print});
        IrNode *head = FrontendFixture::linked({node(SP_START_ARRAY_LVALUE), branch});

        IrNode *array = compactChain(head, true);
        QCOMPARE(int(array->type), int(SP_IF));
        QVERIFY(array->last);
        QCOMPARE(arrayOf(static_cast<IrNode *>(blocks->first)).size(), 1);
        QCOMPARE(blocks->second, nullptr);
        const auto *elseBody = static_cast<IrNode *>(blocks->third);
        QCOMPARE(arrayOf(elseBody).size(), 1);
        const auto *items = static_cast<IrNode *>(static_cast<FivePointers *>(elseBody->payload)->field[3]);
        QCOMPARE(arrayOf(items), (QList<QPair<int, int>>{{SP_START_ARRAY_LVALUE, 0}, {SP_START_STR_EXPR, 0}}));

        IrNode *unfolded = compactChain(FrontendFixture::linked({node(SP_START_ARRAY_LVALUE), node(SP_NOP)}), false);
        QCOMPARE(arrayOf(unfolded).size(), 2);
    }

    // At a routine's end its code is the array, and the scratch area serves the next routine
    // from its start; a list left open by an error keeps the area's nodes where they are.
    void theScratchAreaServesTheNextRoutine_data()
    {
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("every list closed") << false;
        QTest::newRow("a list left open") << true;
    }

    void theScratchAreaServesTheNextRoutine()
    {
        QFETCH(bool, listOpen);
        SymbolEntry *routine = lookupName("R", true);
        IrNode *first = node(SP_NOP, 8);
        routine->value.code = FrontendFixture::linked({first, node(SP_END_OF_SUBR, 9)});
        frontendState().expressions.expressionResult = first;
        if (listOpen)
            saveNodeList();
        compactRoutine(routine);
        const auto *code = static_cast<IrNode *>(routine->value.code);
        QVERIFY(!inScratch(code));
        QCOMPARE(arrayOf(code), (QList<QPair<int, int>>{{SP_NOP, 8}, {SP_END_OF_SUBR, 9}}));
        IrNode *next = newNode(SP_RETURN);
        QCOMPARE(next == first, !listOpen);
        QCOMPARE(frontendState().expressions.expressionResult == nullptr, !listOpen);
        QCOMPARE(nextWhileBuilt(next), nullptr);
        QCOMPARE(next->payload, nullptr);
        QCOMPARE(int(next->type), int(SP_RETURN));
    }
};

QTEST_GUILESS_MAIN(TestNodeCompaction)
#include "tst_nodecompaction.moc"
