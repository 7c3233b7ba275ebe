/*
 * Checks that a RecordLink gives back the record it was made from and refuses one it cannot reach.
 * Each test makes an arena current, takes records from it and stores them in links, which are then
 * followed while the same arena is still current. A refusal travels as a compile message through
 * the job's signal to the m_messages spy, and FrontendFixture::stops tells whether the compile
 * ended. The current arena and the compiler state are global, so init and cleanup reset them
 * around each test and each data row.
 */
#include "../frontend/FrontendFixture.h"
#include "common/Arena.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/MessageTable.h"
#include "common/RecordLink.h"
#include "driver/OrvanCompiler.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// The value beside the link shows whether following a link reached the right record, and whether a
// refused assignment left the rest of its holder alone.
struct Record
{
    RecordLink<Record> next;
    int32_t value;
};

} // namespace

// Links between records are distances into the current arena's region: they must give back
// exactly the record they were made from, and a record they cannot reach must end the
// compile with a message instead of becoming a link to something else.
class TestRecordLink : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<OrvanCompiler> m_job;
    std::unique_ptr<QSignalSpy> m_messages;

private slots:
    void init()
    {
        m_job = std::make_unique<OrvanCompiler>(QString(), nullptr, 31);
        // The spy needs a living job to attach to, so the job is made first here and destroyed
        // last in cleanup.
        m_messages = std::make_unique<QSignalSpy>(m_job.get(), &OrvanCompiler::signalCompileMessage);
        resetCommonState();
        initMessageTable();
    }

    void cleanup()
    {
        // The arenas are locals of the tests and already destroyed at this point, so the global
        // pointer must not carry over to the next test.
        setCurrentArena(nullptr);
        m_messages.reset();
        m_job.reset();
    }

    void recordsAnywhereInTheRegionComeBack()
    {
        Arena arena(32768);
        setCurrentArena(&arena);
        auto *first = reinterpret_cast<Record *>(arena.allocateAligned(sizeof(Record), alignof(Record)));
        // The first record sits at distance 0 from the region's start, while a zero link means
        // null. The round trip below therefore proves that this record is still told apart from
        // null.
        QCOMPARE(static_cast<const void *>(first), static_cast<const void *>(arena.regionStart()));
        auto *second = reinterpret_cast<Record *>(arena.allocateAligned(sizeof(Record), alignof(Record)));
        // Past the first growth step, in a block of its own.
        arena.allocate(5 * 1024 * 1024);
        auto *third = reinterpret_cast<Record *>(arena.allocateAligned(sizeof(Record), alignof(Record)));
        // The last unit of the region.
        auto *last = reinterpret_cast<Record *>(const_cast<char *>(arena.regionStart()) + arena.regionSize() - RecordLinks::unit);
        // The pointer last is only turned into a link and back, never read or written, so nothing
        // has to be allocated there.
        for (Record *record : {first, second, third, last}) {
            RecordLink<Record> link(record);
            QCOMPARE(static_cast<Record *>(link), record);
        }
        first->next = second;
        second->next = third;
        third->value = 42;
        QCOMPARE(first->next->next->value, 42);
        // Nothing has written third->next, so this check relies on the arena handing out zeroed
        // memory.
        QVERIFY(!third->next);
        RecordLink<void> untyped(static_cast<void *>(third));
        QCOMPARE(static_cast<Record *>(untyped), third);
        QCOMPARE(static_cast<const Record *>(untyped)->value, 42);
        QCOMPARE(m_messages->size(), 0);
    }

    void nullIsTheZeroLink()
    {
        Arena arena(32768);
        // Null needs no region to measure from, so it must also work while no arena is current,
        // and without a message.
        for (Arena *current : {&arena, static_cast<Arena *>(nullptr)}) {
            setCurrentArena(current);
            Record record = {};
            QVERIFY(!record.next);
            record.next = nullptr;
            QVERIFY(!record.next);
            RecordLink<void> untyped(nullptr);
            QVERIFY(!static_cast<void *>(untyped));
        }
        QCOMPARE(m_messages->size(), 0);
    }

    void numbersKeepTheirValue_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("zero") << 0;
        QTest::newRow("small") << 2;
        QTest::newRow("negative") << -1;
        QTest::newRow("largest") << int(INT32_MAX);
        QTest::newRow("smallest") << int(INT32_MIN);
    }

    void numbersKeepTheirValue()
    {
        QFETCH(int, number);
        // A link can carry a plain number instead of a record. No arena is current here, and the
        // rows reach both ends of the 32-bit range, so the number must be stored as it is and not
        // checked as a distance.
        QCOMPARE(RecordLink<void>::fromNumber(number).number(), number);
    }

    void recordsOutsideTheRegionEndTheCompile_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("on the stack") << "stack";
        QTest::newRow("on the heap") << "heap";
        QTest::newRow("one unit before the region") << "before";
        QTest::newRow("just past the region") << "after";
        QTest::newRow("between two units") << "misaligned";
        QTest::newRow("in an arena with its own block source") << "source";
        QTest::newRow("in an arena that is not current") << "other";
        QTest::newRow("with no arena current") << "none";
    }

    void recordsOutsideTheRegionEndTheCompile()
    {
        QFETCH(QString, where);
        Arena arena(32768);
        Arena other(32768);
        // This arena gets its blocks from the function passed in, here the heap, so its records
        // lie outside the region of the current arena.
        Arena sourced(256, {}, [](size_t size) { return new char[size]; });
        setCurrentArena(&arena);
        // The before and after cases count from start as the region's first byte, so this has to
        // stay the arena's first allocation.
        char *start = arena.allocate(64);
        Record onStack = {};
        auto onHeap = std::make_unique<Record>();
        void *record = nullptr;
        if (where == QLatin1String("stack"))
            record = &onStack;
        else if (where == QLatin1String("heap"))
            record = onHeap.get();
        else if (where == QLatin1String("before"))
            record = start - RecordLinks::unit;
        else if (where == QLatin1String("after"))
            record = start + arena.regionSize();
        else if (where == QLatin1String("misaligned"))
            record = start + 2;
        else if (where == QLatin1String("source"))
            record = sourced.allocateAligned(8, 8);
        else if (where == QLatin1String("other"))
            record = other.allocateAligned(8, 8);
        else if (where == QLatin1String("none")) {
            // The record itself is a good one; it becomes unreachable only because no arena is
            // current when the link is made.
            record = start;
            setCurrentArena(nullptr);
        }
        // The holder may live on the stack: only the record a link points to has to lie in the
        // region.
        Record holder = {};
        holder.value = 7;
        QVERIFY(FrontendFixture::stops([&] { holder.next = static_cast<Record *>(record); }));
        // One refusal gives exactly one message and one counted error, and the link stays null as
        // it was before the assignment.
        QCOMPARE(m_messages->size(), 1);
        QCOMPARE(m_messages->at(0).at(0).toString(), QStringLiteral("[134] Memory exhausted"));
        QCOMPARE(compilerState().errorCount, qint16(1));
        QVERIFY(!holder.next);
        QCOMPARE(holder.value, 7);
    }

    // The IDE compiles many times in one process: each compile's arena brings its own region.
    void eachArenaMadeCurrentBringsItsRegion()
    {
        for (int compile = 0; compile < 3; ++compile) {
            Arena arena(32768);
            setCurrentArena(&arena);
            auto *record = reinterpret_cast<Record *>(arena.allocateAligned(sizeof(Record), alignof(Record)));
            auto *next = reinterpret_cast<Record *>(arena.allocateAligned(sizeof(Record), alignof(Record)));
            next->value = compile;
            record->next = next;
            QCOMPARE(record->next->value, compile);
            // The arena is destroyed at the end of this loop body, so it must stop being current
            // first.
            setCurrentArena(nullptr);
        }
        QCOMPARE(m_messages->size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRecordLink)
#include "tst_recordlink.moc"
