/*
 * Exercises ReservedRegion, which reserves address space first and makes parts of it accessible
 * later. Bytes become usable from the start through makeUsable and are zeroed by clear, while
 * openRange and closeRange handle a separate stretch further in. The tests write patterns and read
 * them back to see which bytes survive, which turn to zero and which cannot be read at all. Sizes
 * are given in multiples of the growth step, so that results can be stated exactly.
 */
#include "PageAccess.h"
#include "platform/ReservedRegion.h"

#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t regionStep = ReservedRegion::growthStep;

// True for n of 0, which the rows that fill all usable bytes rely on.
bool allZero(const char *bytes, size_t n)
{
    return std::all_of(bytes, bytes + n, [](char b) { return b == 0; });
}

} // namespace

class TestReservedRegion : public QObject
{
    Q_OBJECT
private slots:
    void theRegionIsRoundedToAGrowthStep_data()
    {
        QTest::addColumn<qulonglong>("requested");
        QTest::addColumn<qulonglong>("reserved");
        QTest::newRow("one byte") << qulonglong(1) << qulonglong(regionStep);
        QTest::newRow("one step") << qulonglong(regionStep) << qulonglong(regionStep);
        // One byte over a step costs a whole further step of address space.
        QTest::newRow("a byte past it") << qulonglong(regionStep + 1) << qulonglong(2 * regionStep);
        QTest::newRow("eight gigabytes") << qulonglong(size_t(8) << 30) << qulonglong(size_t(8) << 30);
    }

    void theRegionIsRoundedToAGrowthStep()
    {
        QFETCH(qulonglong, requested);
        QFETCH(qulonglong, reserved);
        ReservedRegion region(requested);
        QVERIFY(region.start());
        QCOMPARE(qulonglong(region.size()), reserved);
        // Reserving alone makes no byte usable; that takes a makeUsable call.
        QCOMPARE(region.usable(), size_t(0));
    }

    void aReservationThatCannotBeMadeLeavesNoRegion_data()
    {
        QTest::addColumn<qulonglong>("requested");
        QTest::newRow("nothing") << qulonglong(0);
        QTest::newRow("more than the address space") << qulonglong(SIZE_MAX / 2);
        // Rounding this size up to a step would overflow size_t, unlike the row above, which can
        // be rounded but not mapped.
        QTest::newRow("no room to round") << qulonglong(SIZE_MAX);
    }

    void aReservationThatCannotBeMadeLeavesNoRegion()
    {
        QFETCH(qulonglong, requested);
        ReservedRegion region(requested);
        QVERIFY(!region.start());
        QCOMPARE(region.size(), size_t(0));
        QVERIFY(!region.makeUsable(1));
        // Asking for zero bytes succeeds even without a region, since nothing has to grow.
        QVERIFY(region.makeUsable(0));
        // Must return without touching memory, as there is no start to write to.
        region.clear(100);
    }

    // Growth goes in whole steps, never past the region, and never moves what is there.
    void usableBytesGrowInPlace_data()
    {
        QTest::addColumn<qulonglong>("first");
        QTest::addColumn<qulonglong>("second");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<qulonglong>("usable");
        QTest::newRow("within the first step") << qulonglong(1) << qulonglong(regionStep) << true << qulonglong(regionStep);
        QTest::newRow("into the second step") << qulonglong(regionStep) << qulonglong(regionStep + 1) << true << qulonglong(2 * regionStep);
        QTest::newRow("to the region's end") << qulonglong(100) << qulonglong(4 * regionStep) << true << qulonglong(4 * regionStep);
        // The first call rounds one step and 5 bytes up to two steps. The second asks for a byte
        // more than the four reserved, is refused, and leaves the two steps as they were.
        QTest::newRow("a byte past the end") << qulonglong(regionStep + 5) << qulonglong(4 * regionStep + 1) << false << qulonglong(2 * regionStep);
        // A smaller request succeeds and does not shrink the region: three steps stay usable after
        // asking for 10 bytes.
        QTest::newRow("less than usable") << qulonglong(3 * regionStep) << qulonglong(10) << true << qulonglong(3 * regionStep);
    }

    void usableBytesGrowInPlace()
    {
        QFETCH(qulonglong, first);
        QFETCH(qulonglong, second);
        QFETCH(bool, grows);
        QFETCH(qulonglong, usable);
        ReservedRegion region(4 * regionStep);
        char *start = region.start();
        QVERIFY(region.makeUsable(first));
        // Marks exactly the requested bytes, so that the checks below can tell kept content from
        // newly usable memory.
        std::memset(start, 0x5A, first);
        QCOMPARE(region.makeUsable(second), grows);
        QCOMPARE(qulonglong(region.usable()), usable);
        QCOMPARE(static_cast<const void *>(region.start()), static_cast<const void *>(start));
        QCOMPARE(start[0], char(0x5A));
        QCOMPARE(start[first - 1], char(0x5A));
        // The rounding surplus and any further steps must read as zeros. With a first request of
        // 100 bytes and four steps usable, that is everything from byte 100 on.
        QVERIFY(allZero(start + first, usable - first));
        // Writing the last usable byte shows that access reaches the full reported size; it would
        // fault otherwise.
        start[usable - 1] = 1;
    }

    // Cleared bytes read as zeros again; the rest stays.
    void clearedBytesReadAsZeros()
    {
        ReservedRegion region(4 * regionStep);
        QVERIFY(region.makeUsable(3 * regionStep));
        char *start = region.start();
        std::memset(start, 0x5A, 3 * regionStep);
        region.clear(2 * regionStep);
        QVERIFY(allZero(start, 2 * regionStep));
        QCOMPARE(start[2 * regionStep], char(0x5A));
        QCOMPARE(start[3 * regionStep - 1], char(0x5A));
        // Past the usable bytes there is nothing to clear.
        region.clear(4 * regionStep);
        QVERIFY(allZero(start, 3 * regionStep));
        // Cleared memory must still be writable, not just readable.
        std::memset(start, 0x33, 3 * regionStep);
        QCOMPARE(start[3 * regionStep - 1], char(0x33));
    }

    // A range of its own beside the bytes that makeUsable grows: closing it gives its memory
    // back and makes every access fault until it is opened again, zero-filled.
    void aRangeClosesToNoMemoryAndNoAccess()
    {
        ReservedRegion region(8 * regionStep);
        QVERIFY(region.makeUsable(regionStep));
        char *start = region.start();
        std::memset(start, 0x11, regionStep);
        // Steps 4 to 7 of the region, well apart from the one usable step, so steps 1 to 3 stay
        // unopened between them.
        char *range = start + 4 * regionStep;
        QVERIFY(!readable(range));
        QVERIFY(region.openRange(4 * regionStep, 7 * regionStep));
        QVERIFY(allZero(range, 3 * regionStep));
        std::memset(range, 0x5A, 3 * regionStep);
        // The memset has touched every page, so the whole range is resident before part of it is
        // closed.
        QCOMPARE(residentBytes(range, 3 * regionStep), 3 * regionStep);
        // Closes the first two of the three open steps; the third must keep its pattern and the
        // usable bytes at the start must not notice.
        region.closeRange(4 * regionStep, 6 * regionStep);
        QCOMPARE(residentBytes(range, 2 * regionStep), size_t(0));
        QVERIFY(!readable(range));
        QVERIFY(!readable(range + 2 * regionStep - 1));
        QCOMPARE(range[2 * regionStep], char(0x5A));
        QCOMPARE(range[3 * regionStep - 1], char(0x5A));
        QCOMPARE(start[regionStep - 1], char(0x11));
        QCOMPARE(region.usable(), regionStep);
        // This step held 0x5A before it was closed, so zeros here prove that the old content was
        // dropped and not just hidden.
        QVERIFY(region.openRange(4 * regionStep, 5 * regionStep));
        QVERIFY(allZero(range, regionStep));
        // Nothing past the region opens; closing past it stops at its end.
        QVERIFY(!region.openRange(7 * regionStep, 9 * regionStep));
        // Step 6 is still open from the first openRange call, so its becoming unreadable shows
        // that the clipped call did close something.
        region.closeRange(6 * regionStep, 20 * regionStep);
        QVERIFY(!readable(range + 2 * regionStep));
    }
};

QTEST_GUILESS_MAIN(TestReservedRegion)
#include "tst_reservedregion.moc"
