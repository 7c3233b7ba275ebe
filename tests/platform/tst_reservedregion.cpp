#include "PageAccess.h"
#include "ReservedRegion.h"

#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t hugePage = ReservedRegion::hugePageSize;

bool allZero(const char *bytes, size_t n)
{
    return std::all_of(bytes, bytes + n, [](char b) { return b == 0; });
}

} // namespace

class TestReservedRegion : public QObject
{
    Q_OBJECT
private slots:
    void theRegionIsAlignedAndRoundedToAHugePage_data()
    {
        QTest::addColumn<qulonglong>("requested");
        QTest::addColumn<qulonglong>("reserved");
        QTest::newRow("one byte") << qulonglong(1) << qulonglong(hugePage);
        QTest::newRow("one huge page") << qulonglong(hugePage) << qulonglong(hugePage);
        QTest::newRow("a byte past it") << qulonglong(hugePage + 1) << qulonglong(2 * hugePage);
        QTest::newRow("eight gigabytes") << qulonglong(size_t(8) << 30) << qulonglong(size_t(8) << 30);
    }

    void theRegionIsAlignedAndRoundedToAHugePage()
    {
        QFETCH(qulonglong, requested);
        QFETCH(qulonglong, reserved);
        ReservedRegion region(requested);
        QVERIFY(region.start());
        QCOMPARE(qulonglong(region.size()), reserved);
        QCOMPARE(reinterpret_cast<uintptr_t>(region.start()) % hugePage, uintptr_t(0));
        QCOMPARE(region.usable(), size_t(0));
    }

    void aReservationThatCannotBeMadeLeavesNoRegion_data()
    {
        QTest::addColumn<qulonglong>("requested");
        QTest::newRow("nothing") << qulonglong(0);
        QTest::newRow("more than the address space") << qulonglong(SIZE_MAX / 2);
        QTest::newRow("no room to round") << qulonglong(SIZE_MAX);
    }

    void aReservationThatCannotBeMadeLeavesNoRegion()
    {
        QFETCH(qulonglong, requested);
        ReservedRegion region(requested);
        QVERIFY(!region.start());
        QCOMPARE(region.size(), size_t(0));
        QVERIFY(!region.makeUsable(1));
        QVERIFY(region.makeUsable(0));
        region.clear(100);
    }

    // Growth goes in whole huge pages, never past the region, and never moves what is there.
    void usableBytesGrowInPlace_data()
    {
        QTest::addColumn<qulonglong>("first");
        QTest::addColumn<qulonglong>("second");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<qulonglong>("usable");
        QTest::newRow("within the first step") << qulonglong(1) << qulonglong(hugePage) << true << qulonglong(hugePage);
        QTest::newRow("into the second huge page") << qulonglong(hugePage) << qulonglong(hugePage + 1) << true << qulonglong(2 * hugePage);
        QTest::newRow("to the region's end") << qulonglong(100) << qulonglong(4 * hugePage) << true << qulonglong(4 * hugePage);
        QTest::newRow("a byte past the end") << qulonglong(hugePage + 5) << qulonglong(4 * hugePage + 1) << false << qulonglong(2 * hugePage);
        QTest::newRow("less than usable") << qulonglong(3 * hugePage) << qulonglong(10) << true << qulonglong(3 * hugePage);
    }

    void usableBytesGrowInPlace()
    {
        QFETCH(qulonglong, first);
        QFETCH(qulonglong, second);
        QFETCH(bool, grows);
        QFETCH(qulonglong, usable);
        ReservedRegion region(4 * hugePage);
        char *start = region.start();
        QVERIFY(region.makeUsable(first));
        std::memset(start, 0x5A, first);
        QCOMPARE(region.makeUsable(second), grows);
        QCOMPARE(qulonglong(region.usable()), usable);
        QCOMPARE(static_cast<const void *>(region.start()), static_cast<const void *>(start));
        QCOMPARE(start[0], char(0x5A));
        QCOMPARE(start[first - 1], char(0x5A));
        QVERIFY(allZero(start + first, usable - first));
        start[usable - 1] = 1;
    }

    // Cleared bytes read as zeros again, on small and huge pages alike; the rest stays.
    void clearedBytesReadAsZeros()
    {
        ReservedRegion region(4 * hugePage);
        QVERIFY(region.makeUsable(3 * hugePage));
        char *start = region.start();
        std::memset(start, 0x5A, 3 * hugePage);
        region.clear(2 * hugePage);
        QVERIFY(allZero(start, 2 * hugePage));
        QCOMPARE(start[2 * hugePage], char(0x5A));
        QCOMPARE(start[3 * hugePage - 1], char(0x5A));
        // Past the usable bytes there is nothing to clear.
        region.clear(4 * hugePage);
        QVERIFY(allZero(start, 3 * hugePage));
        std::memset(start, 0x33, 3 * hugePage);
        QCOMPARE(start[3 * hugePage - 1], char(0x33));
    }

    // A range of its own beside the bytes that makeUsable grows: closing it gives its memory
    // back and makes every access fault until it is opened again, zero-filled.
    void aRangeClosesToNoMemoryAndNoAccess()
    {
        ReservedRegion region(8 * hugePage);
        QVERIFY(region.makeUsable(hugePage));
        char *start = region.start();
        std::memset(start, 0x11, hugePage);
        char *range = start + 4 * hugePage;
        QVERIFY(!readable(range));
        QVERIFY(region.openRange(4 * hugePage, 7 * hugePage));
        QVERIFY(allZero(range, 3 * hugePage));
        std::memset(range, 0x5A, 3 * hugePage);
        QCOMPARE(residentBytes(range, 3 * hugePage), 3 * hugePage);
        region.closeRange(4 * hugePage, 6 * hugePage);
        QCOMPARE(residentBytes(range, 2 * hugePage), size_t(0));
        QVERIFY(!readable(range));
        QVERIFY(!readable(range + 2 * hugePage - 1));
        QCOMPARE(range[2 * hugePage], char(0x5A));
        QCOMPARE(range[3 * hugePage - 1], char(0x5A));
        QCOMPARE(start[hugePage - 1], char(0x11));
        QCOMPARE(region.usable(), hugePage);
        QVERIFY(region.openRange(4 * hugePage, 5 * hugePage));
        QVERIFY(allZero(range, hugePage));
        // Nothing past the region opens; closing past it stops at its end.
        QVERIFY(!region.openRange(7 * hugePage, 9 * hugePage));
        region.closeRange(6 * hugePage, 20 * hugePage);
        QVERIFY(!readable(range + 2 * hugePage));
    }
};

QTEST_GUILESS_MAIN(TestReservedRegion)
#include "tst_reservedregion.moc"
