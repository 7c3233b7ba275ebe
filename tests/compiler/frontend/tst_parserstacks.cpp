#include "FrontendFixture.h"

#include "frontend/GrammarActions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/ParserStacks.h"
#include "frontend/Temporaries.h"
#include "frontend/TypeDescriptor.h"

#include <QtTest>
#include <cstring>
#include <memory>

// The bounded stacks of the parser, the temporary pools and the dimension factors.
class TestParserStacks : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FrontendFixture> m_fixture;

    static IrNode *node(int line)
    {
        IrNode *n = newNode(0);
        n->line = line;
        return n;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        initParserStacks();
    }
    void cleanup() { m_fixture.reset(); }

    void blockStackLimits_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("message");
        QTest::newRow("for") << 0 << 12 << 6067;
        QTest::newRow("if") << 1 << 128 << 6068;
        QTest::newRow("switch") << 2 << 8 << 6069;
    }

    void blockStackLimits()
    {
        QFETCH(int, which);
        QFETCH(int, capacity);
        QFETCH(int, message);
        auto push = [which](IrNode *n, int line) {
            if (which == 0)
                pushFor(n, line);
            else if (which == 1)
                pushIf(n, line);
            else
                pushSwitch(n, line, false);
        };
        auto pop = [which] { return which == 0 ? popFor() : which == 1 ? popIf()
                                                                       : popSwitch(); };

        std::vector<IrNode *> nodes;
        for (int i = 0; i < capacity + 2; ++i)
            nodes.push_back(node(i + 1));
        for (int i = 0; i < capacity; ++i)
            push(nodes[i], i + 1);
        QCOMPARE(m_fixture->messageCount(), 0);
        // Two more than fit: each overflow is reported, nothing is written past the spare slot.
        push(nodes[capacity], capacity + 1);
        push(nodes[capacity + 1], capacity + 2);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << message << message);

        // The pops pair with the pushes: the overflowed ones take the spare slot, then the
        // stack gives back its entries innermost first.
        QCOMPARE(pop().node, nodes[capacity + 1]);
        QCOMPARE(pop().node, nodes[capacity + 1]);
        for (int i = capacity - 1; i >= 0; --i) {
            const BlockSlot slot = pop();
            QCOMPARE(slot.node, nodes[i]);
            QCOMPARE(slot.line, i + 1);
        }
        // An empty stack gives its bottom slot and stays empty.
        QCOMPARE(pop().node, nodes[0]);
        push(nodes[1], 2);
        QCOMPARE(pop().node, nodes[1]);
        QCOMPARE(m_fixture->messageCount(), 2);
    }

    void switchSlots()
    {
        QCOMPARE(topSwitch(), nullptr);
        QCOMPARE(topSwitchLine(), 0);
        IrNode *outer = node(3);
        IrNode *inner = node(7);
        pushSwitch(outer, 3, false);
        pushSwitch(inner, 7, true);
        setSelectorKind(true);
        QCOMPARE(topSwitch()->node, inner);
        QCOMPARE(topSwitchLine(), 7);
        QVERIFY(isIndexSwitch());
        QVERIFY(selectorKind());
        popSwitch();
        QVERIFY(!isIndexSwitch());
        QVERIFY(!selectorKind());
        QCOMPARE(topSwitchLine(), 3);
    }

    void operandAndOperatorStacks()
    {
        for (int i = 0; i < 256; ++i)
            pushOperandClass(uint8_t(i));
        QCOMPARE(m_fixture->messageCount(), 0);
        pushOperandClass(7);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6201);
        QCOMPARE(popOperandClass(), uint8_t(255));
        clearOperandClasses();
        QCOMPARE(popOperandClass(), uint8_t(0));
        // A clear hides every class pushed before it, however deep the stack was.
        for (uint8_t operandClass : {uint8_t(4), uint8_t(2), uint8_t(1)})
            pushOperandClass(operandClass);
        clearOperandClasses();
        pushOperandClass(2);
        QCOMPARE(popOperandClass(), uint8_t(2));
        clearOperandClasses();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(popOperandClass(), uint8_t(0));

        QCOMPARE(popOperatorFlag(), int16_t(0));
        for (int i = 1; i <= 64; ++i)
            pushOperatorFlag(int16_t(i));
        pushOperatorFlag(99);
        QCOMPARE(m_fixture->messageIds().last(), 6251);
        setOperatorFlag(-5);
        QCOMPARE(popOperatorFlag(), int16_t(-5));
        QCOMPARE(popOperatorFlag(), int16_t(63));
        clearOperatorFlags();
        QCOMPARE(popOperatorFlag(), int16_t(0));
    }

    void callDepthIsBounded()
    {
        for (int i = 0; i < 100; ++i)
            enterCall();
        QCOMPARE(callDepth(), 64);
        for (int i = 0; i < 100; ++i)
            leaveCall();
        QCOMPARE(callDepth(), 0);
        enterCall();
        resetCallDepth();
        QCOMPARE(callDepth(), 0);
    }

    void indexTypesNestAndAreEmptiedBeforeAParse()
    {
        ParserStacksState &stacks = frontendState().stacks;
        TypeDescriptor *outer = basicTypes().wordType;
        TypeDescriptor *inner = basicTypes().byteType;
        stacks.currentIndexType = outer;
        pushIndexType();
        stacks.currentIndexType = inner;
        pushIndexType();
        popIndexType();
        QCOMPARE(stacks.currentIndexType, inner);
        popIndexType();
        QCOMPARE(stacks.currentIndexType, outer);

        // A parse broken inside an index leaves an entry behind; the next parse starts empty.
        pushIndexType();
        initParserStacks();
        QCOMPARE(stacks.indexTypeCount, int16_t(0));
        // An unbalanced pop ends the compile, and so does one push too many.
        QVERIFY(FrontendFixture::stops([] { popIndexType(); }));
        FrontendFixture::renew(m_fixture);
        initParserStacks();
        for (int i = 0; i < ParserStacksState::kIndexTypeCapacity; ++i)
            pushIndexType();
        QCOMPARE(m_fixture->messageCount(), 0);
        QVERIFY(FrontendFixture::stops([] { pushIndexType(); }));
        QCOMPARE(m_fixture->messageIds(), QList<int>{6456});
    }

    // FOR and LOOP share a stack: a NEXT that meets a LOOP, or an ENDLOOP that meets a FOR, as a
    // faulty program makes them, fills neither payload as the other kind's, whose sizes differ:
    // the records behind them keep their bytes, and the statement still takes its place.
    void loopEndsMeetingTheOtherKindLeaveItsPayload_data()
    {
        QTest::addColumn<bool>("loopOpen");
        QTest::newRow("NEXT after LOOP") << true;
        QTest::newRow("ENDLOOP after FOR") << false;
    }

    void loopEndsMeetingTheOtherKindLeaveItsPayload()
    {
        QFETCH(bool, loopOpen);
        currentArena()->chooseLane(true);
        openSourceData(FrontendFixture::framed("TASK MAIN\r\nEND\r\n"));
        loopOpen ? beginLoop() : beginFor();
        auto *behind = static_cast<unsigned char *>(routineAllocate(32, 4));
        std::memset(behind, 0xA5, 32);
        const IrNode *node = topFor()->node;
        const QByteArray payloadBefore(static_cast<const char *>(static_cast<void *>(node->payload)), loopOpen ? 12 : 28);
        loopOpen ? finishFor(SP_TO, 9) : finishLoop(9);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(behind), 32), QByteArray(32, char(0xA5)));
        QCOMPARE(QByteArray(static_cast<const char *>(static_cast<void *>(node->payload)), payloadBefore.size()), payloadBefore);
        QCOMPARE(listTail(), node);
        currentArena()->chooseLane(false);
    }

    // A jump may leave blocks but not enter one: a label's block must enclose the jump's.
    void loopBlocksKnowTheirEnclosingBlocks()
    {
        const ParserStacksState &stacks = frontendState().stacks;
        enterLoopBlock(); // 1
        enterLoopBlock(); // 2, inside 1
        QCOMPARE(int(stacks.blockDepth), 2);
        QCOMPARE(stacks.blockNumber, 2);
        leaveLoopBlock();
        QCOMPARE(stacks.blockNumber, 1);
        enterLoopBlock(); // 3, inside 1 after 2
        QCOMPARE(stacks.blockNumber, 3);
        leaveLoopBlock();
        leaveLoopBlock();
        leaveLoopBlock();
        QCOMPARE(int(stacks.blockDepth), 0);
        QCOMPARE(stacks.blockNumber, 0);
        enterLoopBlock(); // 4, at the top
        QCOMPARE(stacks.blockNumber, 4);

        QVERIFY(blockEncloses(1, 2));
        QVERIFY(blockEncloses(1, 3));
        QVERIFY(blockEncloses(3, 3));
        QVERIFY(!blockEncloses(2, 1));
        QVERIFY(!blockEncloses(2, 3));
        QVERIFY(!blockEncloses(1, 4));
        QVERIFY(!blockEncloses(4, 0));
        QVERIFY(!blockEncloses(1, 99));
    }

    void temporariesAreReused()
    {
        TempPool &pool = frontendState().temporaries.numeric;
        TempEntry *a = acquireTemp(pool, TempNumericName, 1);
        TempEntry *b = acquireTemp(pool, TempNumericName, 2);
        TempEntry *c = acquireTemp(pool, TempNumericName, 1);
        QCOMPARE(QByteArray(a->name), QByteArray("$MTEMP_$1"));
        QCOMPARE(QByteArray(b->name), QByteArray("$MTEMP_$2"));
        QCOMPARE(QByteArray(c->name), QByteArray("$MTEMP_$3"));
        // Tag 1 leaves the entry tagged 2 in use.
        releaseTemps(pool, nullptr, 1);
        QVERIFY(!a->inUse && b->inUse && !c->inUse);
        QCOMPARE(acquireTemp(pool, TempNumericName, 0), a);
        QCOMPARE(acquireTemp(pool, TempNumericName, 0), c);
        // The counter says 3, but $MTEMP_$3 is held: the new entry gets a name of its own.
        TempEntry *d = acquireTemp(pool, TempNumericName, 0);
        QCOMPARE(QByteArray(d->name), QByteArray("$MTEMP_$4"));
        releaseTemps(pool, b, 0);
        releaseTemps(pool, b, 0);
        QCOMPARE(pool.freeCount, int16_t(1));
        QCOMPARE(findTemp(pool, "$MTEMP_$2"), b->name);
        QCOMPARE(findTemp(pool, "$MTEMP_$9"), nullptr);
        // Releasing all reaches the entries in use behind a free one, and only once each.
        releaseTemps(pool, nullptr, 0);
        QVERIFY(!a->inUse && !b->inUse && !c->inUse && !d->inUse);
        QCOMPARE(pool.freeCount, int16_t(4));
        QCOMPARE(acquireTemp(pool, TempNumericName, 0), a);
        QCOMPARE(pool.freeCount, int16_t(3));

        TempPool &strings = frontendState().temporaries.strings;
        QCOMPARE(QByteArray(acquireTemp(strings, TempStringName, 0)->name), QByteArray("$MTEMP_$$1"));
        clearTempPool(strings);
        QCOMPARE(strings.head, nullptr);
    }

    void dimensionFactors()
    {
        // ARRAY over 0..3 and 0..4 of BYTE.
        TypeDescriptor *outer = FrontendFixture::byteMatrix(3, 4);
        TypeDescriptor *inner = outer->elementType;
        computeDimensionFactors(outer);
        QCOMPARE(outer->size, 1);
        QCOMPARE(inner->size, 3);
        QCOMPARE(basicTypes().byteType->size, 1);
        QCOMPARE(m_fixture->messageCount(), 0);

        // A selector that is no number is reported; the level takes the bounds before it.
        TypeDescriptor *bad = newTypeDescriptor(-1, TypeArray, nullptr);
        bad->indexType = newTypeDescriptor(4, TypeString, nullptr);
        bad->elementType = basicTypes().byteType;
        computeDimensionFactors(bad);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6238);
        QCOMPARE(bad->size, 1);
    }
};

QTEST_GUILESS_MAIN(TestParserStacks)
#include "tst_parserstacks.moc"
