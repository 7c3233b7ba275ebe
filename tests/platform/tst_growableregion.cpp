/*
 * Grows, populates, moves and releases a region of memory and checks its address, size, contents
 * and resident pages after each step. Tests that look at contents write a fixed pattern first and
 * read it back afterwards, while bytes added by growth must read as zero. Lengths are multiples of
 * pageSize(), so the rows hold for whatever page size the system has. A test with a `_data` twin
 * runs once per row, with a fresh region each time.
 */
#include "PageAccess.h"
#include "platform/GrowableRegion.h"

#include <QtTest>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Byte 0 gets 1, byte 1 gets 8, byte 36 gets 253 and byte 37 wraps to 4. As 7 is odd, the values
// repeat only after 256 bytes, so bytes shifted by less than that fail holdsPattern(), which must
// use the same formula.
void fillPattern(uint8_t *bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + 1);
}

bool holdsPattern(const uint8_t *bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] != uint8_t(i * 7 + 1))
            return false;
    }
    return true;
}

// One letter per page of the region: 'r' resident, '-' not.
QString residency(const GrowableRegion &region)
{
    // The leading `::` picks the helper from outside this namespace; without it, this function
    // would hide that one.
    return QString::fromStdString(::residency(reinterpret_cast<const char *>(region.data()), region.size() / pageSize()));
}

bool allZero(const uint8_t *bytes, size_t n)
{
    return std::all_of(bytes, bytes + n, [](uint8_t b) { return b == 0; });
}

} // namespace

class TestGrowableRegion : public QObject
{
    Q_OBJECT
private slots:
    void sizesAreWholePagesAndNeverShrink_data()
    {
        // Each request is whole pages plus extra bytes; the region's size after it, in pages.
        QTest::addColumn<QList<int>>("requestPages");
        QTest::addColumn<QList<int>>("requestExtra");
        QTest::addColumn<QList<int>>("sizePages");
        QTest::newRow("nothing asked") << QList<int>{0} << QList<int>{0} << QList<int>{0};
        QTest::newRow("one byte takes a page") << QList<int>{0} << QList<int>{1} << QList<int>{1};
        // growTo(page) fits one page exactly; growTo(page + 1) needs a second.
        QTest::newRow("exact page, then one byte more") << QList<int>{1, 1} << QList<int>{0, 1} << QList<int>{1, 2};
        // Asking for 3 pages and 5 bytes, or for nothing, after 40 pages succeeds and leaves 40.
        QTest::newRow("smaller requests keep the size") << QList<int>{40, 3, 0} << QList<int>{0, 5, 0} << QList<int>{40, 40, 40};
    }
    void sizesAreWholePagesAndNeverShrink()
    {
        QFETCH(QList<int>, requestPages);
        QFETCH(QList<int>, requestExtra);
        QFETCH(QList<int>, sizePages);
        const size_t page = pageSize();
        GrowableRegion region;
        QCOMPARE(region.size(), size_t(0));
        QVERIFY(!region.data());
        // The requests of a row go to the same region in turn, so each expected size depends on
        // those before it.
        for (int i = 0; i < requestPages.size(); ++i) {
            QVERIFY(region.growTo(size_t(requestPages[i]) * page + size_t(requestExtra[i])));
            QCOMPARE(region.size(), size_t(sizePages[i]) * page);
            QCOMPARE(region.data() != nullptr, sizePages[i] > 0);
        }
    }

    void growingKeepsTheBytesAndAddsZeros()
    {
        const size_t page = pageSize();
        GrowableRegion region;
        QVERIFY(region.growTo(page));
        fillPattern(region.data(), page);
        // A mapping right behind the region makes it move on growth.
        void *blocker = mmap(region.data() + page, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // MAP_FIXED_NOREPLACE fails where something is mapped already. That mapping then blocks
        // growth just as well, so a failure here is accepted and only the munmap at the end
        // depends on it.
        const uint8_t *before = region.data();
        QVERIFY(region.growTo(64 * page));
        QVERIFY(region.data() != before);
        QVERIFY(holdsPattern(region.data(), page));
        QVERIFY(allZero(region.data() + page, 63 * page));
        // Filling all 64 pages makes the second growth prove more than the first: 64 pages kept
        // and 1000 - 64 = 936 new ones zero.
        fillPattern(region.data(), 64 * page);
        QVERIFY(region.growTo(1000 * page));
        QVERIFY(holdsPattern(region.data(), 64 * page));
        QVERIFY(allZero(region.data() + 64 * page, 936 * page));
        if (blocker != MAP_FAILED)
            munmap(blocker, page);
    }

    void refusedGrowthLeavesTheRegionAsItWas()
    {
        const size_t page = pageSize();
        GrowableRegion region;
        QVERIFY(region.growTo(2 * page));
        fillPattern(region.data(), 2 * page);
        const uint8_t *before = region.data();
        // Rounding SIZE_MAX up to a page would wrap around to 0. Half of it rounds without
        // wrapping, but is more than a 64-bit Linux process can map, so both kinds of refusal are
        // covered.
        QVERIFY(!region.growTo(SIZE_MAX));
        QVERIFY(!region.growTo(SIZE_MAX / 2));
        QCOMPARE(region.data(), before);
        QCOMPARE(region.size(), 2 * page);
        QVERIFY(holdsPattern(region.data(), 2 * page));
    }

    void populateMakesExactlyTheCoveredPagesResident_data()
    {
        // A region of `pages` pages, its first page written; bytes [begin, end) in page
        // units plus a byte offset are populated.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("beginPage");
        QTest::addColumn<int>("beginExtra");
        QTest::addColumn<int>("endPage");
        QTest::addColumn<int>("endExtra");
        QTest::addColumn<QString>("resident");
        QTest::newRow("empty region") << 0 << 0 << 0 << 4 << 0 << QString();
        QTest::newRow("empty range") << 4 << 2 << 0 << 2 << 0 << "r---";
        QTest::newRow("reversed range") << 4 << 3 << 0 << 1 << 0 << "r---";
        QTest::newRow("whole pages") << 4 << 1 << 0 << 3 << 0 << "rrr-";
        // Bytes from page 2 + 5 up to page 4 + 1 touch pages 2, 3 and 4, so both ends widen to
        // whole pages. Page 0 is resident from the test's own write; pages 1 and 5 stay out.
        QTest::newRow("partial pages at both ends") << 6 << 2 << 5 << 4 << 1 << "r-rrr-";
        QTest::newRow("end past the region") << 3 << 1 << 0 << 9 << 0 << "rrr";
        QTest::newRow("begin past the region") << 3 << 5 << 0 << 9 << 0 << "r--";
    }
    void populateMakesExactlyTheCoveredPagesResident()
    {
        QFETCH(int, pages);
        QFETCH(int, beginPage);
        QFETCH(int, beginExtra);
        QFETCH(int, endPage);
        QFETCH(int, endExtra);
        QFETCH(QString, resident);
        const size_t page = pageSize();
        GrowableRegion region;
        QVERIFY(region.growTo(size_t(pages) * page));
        // This write explains the leading 'r' in the rows that have pages, and shows later that
        // populating keeps bytes already there.
        if (pages > 0)
            fillPattern(region.data(), page);
        if (!region.populate(size_t(beginPage) * page + size_t(beginExtra), size_t(endPage) * page + size_t(endExtra)))
            QSKIP("this system's kernel cannot populate pages ahead; they fault in at first write");
        // Residency is taken before allZero() runs, because its reads fault pages in and would
        // change the answer.
        QCOMPARE(residency(region), resident);
        if (pages > 0) {
            QVERIFY(holdsPattern(region.data(), page));
            QVERIFY(allZero(region.data() + page, size_t(pages - 1) * page));
        }
    }

    void movingAndReleasingHandOverTheBytes()
    {
        const size_t page = pageSize();
        GrowableRegion first;
        QVERIFY(first.growTo(3 * page));
        fillPattern(first.data(), 3 * page);
        GrowableRegion second(std::move(first));
        QVERIFY(!first.data());
        QCOMPARE(first.size(), size_t(0));
        QVERIFY(holdsPattern(second.data(), 3 * page));

        GrowableRegion third;
        QVERIFY(third.growTo(page));
        // The target already owns a page here, so this covers assignment over a live region,
        // unlike the move construction above.
        third = std::move(second);
        QCOMPARE(third.size(), 3 * page);
        QVERIFY(holdsPattern(third.data(), 3 * page));
        QVERIFY(!second.data());

        third.release();
        QVERIFY(!third.data());
        QCOMPARE(third.size(), size_t(0));
        // A released region can grow again. Its first byte must be 0, where the old pattern had 1.
        QVERIFY(third.growTo(page));
        QVERIFY(allZero(third.data(), page));
    }
};

QTEST_GUILESS_MAIN(TestGrowableRegion)
#include "tst_growableregion.moc"
