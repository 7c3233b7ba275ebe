#include "PageAccess.h"
#include "common/Arena.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/MessageTable.h"
#include "common/RecordLink.h"
#include "driver/OrvanCompiler.h"
#include "platform/SystemClock.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr size_t regionStep = ReservedRegion::growthStep;

} // namespace

class TestArena : public QObject
{
    Q_OBJECT
private slots:
    // Local time is one hour ahead of UTC all year. A zone spelled out in full needs no zone
    // files, which a fresh system may lack.
    void initTestCase()
    {
        qputenv("TZ", "<+01>-1");
        tzset();
    }

    void requestsFollowEachOtherInOneBlock()
    {
        Arena arena(32768);
        char *first = arena.allocate(10);
        QCOMPARE(arena.allocate(20) - first, 10);
        QCOMPARE(arena.allocate(30) - first, 30);
        QCOMPARE(arena.blockCount(), 1);
        QCOMPARE(arena.usedInLastBlock(), 60);
    }

    void aRequestThatFillsTheBlockOpensANewOne_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("blocks");
        QTest::newRow("99 of 100 free fits") << 99 << 1;
        QTest::newRow("100 of 100 free opens a block") << 100 << 2;
    }

    void aRequestThatFillsTheBlockOpensANewOne()
    {
        QFETCH(int, request);
        QFETCH(int, blocks);
        Arena arena(1000);
        arena.allocate(900);
        arena.allocate(request);
        QCOMPARE(arena.blockCount(), blocks);
    }

    void aRequestLargerThanABlockGetsItsOwnBlock()
    {
        Arena arena(64);
        char *big = arena.allocate(1000);
        std::memset(big, 0x5A, 1000);
        QCOMPARE(arena.blockCount(), 1);
        QCOMPARE(arena.usedInLastBlock(), 1000);
        arena.allocate(8);
        QCOMPARE(arena.blockCount(), 2);
    }

    // Past the first megabytes the arena cuts its blocks from larger regions: every block
    // must still be its own memory, whole, and keep what was written into it.
    void manyBlocksKeepTheirOwnBytes()
    {
        Arena arena(32768);
        std::vector<char *> blocks;
        for (int i = 0; i < 200; ++i) {
            char *block = arena.allocate(32767);
            std::memset(block, i, 32767);
            blocks.push_back(block);
        }
        QCOMPARE(arena.blockCount(), 200);
        for (int i = 0; i < 200; ++i) {
            const char *block = blocks[size_t(i)];
            QVERIFY2(block[0] == char(i) && block[32766] == char(i), qPrintable(QString::number(i)));
        }
        arena.releaseAll();
        QVERIFY(arena.allocate(32767));
    }

    // Records come zero-filled whatever the block source leaves in its blocks, on every
    // path: the open block, a new block, a block of its own, and after a release.
    void recordsAreZeroFilledFromAnySource()
    {
        // The arena owns the blocks it is given.
        Arena arena(256, {}, [](size_t size) {
            char *block = new char[size];
            std::memset(block, 0xA5, size);
            return block;
        });
        for (int round = 0; round < 2; ++round) {
            const int requests[] = {1, 40, 200, 255, 1000, 7, 256, 24};
            for (int request : requests) {
                const char *record = arena.allocateAligned(request, 8);
                const std::vector<char> zeros(size_t(request), 0);
                QVERIFY2(std::memcmp(record, zeros.data(), size_t(request)) == 0, qPrintable(QString::number(request)));
                std::memset(const_cast<char *>(record), 0x5A, size_t(request));
            }
            arena.releaseAll();
        }
    }

    // Past the first megabytes blocks are cut from regions of their own: still zero-filled,
    // also after a release has returned the earlier ones.
    void recordsAreZeroFilledPastTheFirstMegabytes()
    {
        Arena arena(32768);
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 300; ++i) {
                char *record = arena.allocate(30000);
                QVERIFY2(record[0] == 0 && record[14999] == 0 && record[29999] == 0, qPrintable(QString::number(i)));
                std::memset(record, 0x5A, 30000);
            }
            arena.releaseAll();
        }
    }

    void alignedRequestsPadOnlyToTheirAlignment_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("blocks");
        QTest::newRow("aligned already") << 16 << 8 << 24 << 1;
        QTest::newRow("odd cursor, 8") << 13 << 8 << 24 << 1;
        QTest::newRow("odd cursor, 16") << 1 << 16 << 40 << 1;
        QTest::newRow("bytes need none") << 7 << 1 << 5 << 1;
        QTest::newRow("padding still fits") << 90 << 8 << 31 << 1;
        QTest::newRow("padding makes it overflow") << 90 << 8 << 33 << 2;
        QTest::newRow("larger than a block") << 3 << 16 << 500 << 2;
    }

    void alignedRequestsPadOnlyToTheirAlignment()
    {
        QFETCH(int, before);
        QFETCH(int, alignment);
        QFETCH(int, request);
        QFETCH(int, blocks);
        Arena arena(128);
        char *first = arena.allocate(before);
        char *record = arena.allocateAligned(request, alignment);
        QCOMPARE(reinterpret_cast<uintptr_t>(record) % uintptr_t(alignment), uintptr_t(0));
        QCOMPARE(arena.blockCount(), blocks);
        if (blocks == 1) {
            QVERIFY(record >= first + before);
            QVERIFY(record < first + before + alignment);
        }
        std::memset(record, 0x5A, size_t(request));
    }

    void releaseAllIsRepeatable()
    {
        Arena arena(128);
        arena.releaseAll();
        QCOMPARE(arena.blockCount(), 0);
        arena.allocate(10);
        arena.releaseAll();
        arena.releaseAll();
        QCOMPARE(arena.blockCount(), 0);
        QVERIFY(arena.allocate(5));
    }

    void aFailedBlockIsAFatalMessage()
    {
        OrvanCompiler job(QString(), nullptr, 31);
        QSignalSpy messages(&job, &OrvanCompiler::signalCompileMessage);
        resetCommonState();
        initMessageTable();
        int failures = 0;
        Arena arena(
            128, [&failures] { ++failures; }, [](size_t) -> char * { return nullptr; });
        setCurrentArena(&arena);
        bool stopped = false;
        try {
            arena.allocate(10);
        } catch (int thrown) {
            stopped = thrown == 1;
        }
        QVERIFY(stopped);
        QCOMPARE(failures, 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("[134] Memory exhausted"));
        QCOMPARE(messages.at(0).at(4).toInt(), 2);
        QCOMPARE(compilerState().errorCount, qint16(1));
        QVERIFY(!currentArena());
    }

    // The arena's own blocks follow each other in its region, whose addresses stay the
    // arena's for its whole life: records refer to each other by their place in it.
    void ownBlocksFollowEachOtherInTheRegion()
    {
        Arena arena(1024);
        const void *start = arena.regionStart();
        QVERIFY(start);
        QCOMPARE(arena.regionSize(), Arena::reservedBytes);
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(static_cast<const void *>(arena.allocate(1000)), start);
            QCOMPARE(static_cast<const void *>(arena.allocate(100)), static_cast<const void *>(arena.regionStart() + 1024));
            QCOMPARE(static_cast<const void *>(arena.allocate(3000)), static_cast<const void *>(arena.regionStart() + 2048));
            QCOMPARE(static_cast<const void *>(arena.allocate(8)), static_cast<const void *>(arena.regionStart() + 5048));
            QCOMPARE(arena.blockCount(), 4);
            arena.releaseAll();
            QCOMPARE(static_cast<const void *>(arena.regionStart()), start);
        }
        Arena sourced(128, {}, [](size_t size) { return new char[size]; });
        QVERIFY(!sourced.regionStart());
        QCOMPARE(sourced.regionSize(), size_t(0));
    }

    // A process whose address space is limited gets a smaller region rather than none: its
    // compiles work as long as they fit it.
    void aLimitedAddressSpaceGetsASmallerRegion()
    {
        const size_t mapped = mappedBytes();
        QVERIFY(mapped > 0);
        const char *start = nullptr;
        size_t size = 0;
        char *record = nullptr;
        {
            AddressSpaceLimit limit(mapped + (size_t(1) << 30));
            if (limit.alreadyLower())
                QSKIP("the address space is limited below what the test sets already");
            QVERIFY(limit.applied());
            Arena arena(32768);
            start = arena.regionStart();
            size = arena.regionSize();
            if (start)
                record = arena.allocate(1 << 20);
            if (record)
                record[(1 << 20) - 1] = 1;
        }
        QVERIFY(start);
        QVERIFY(size < Arena::reservedBytes);
        QVERIFY(size >= (size_t(1) << 28));
        QCOMPARE(static_cast<const void *>(record), static_cast<const void *>(start));
    }

    // A region of a single growth step, all that a tight address space leaves, still has room
    // for scratch records in its last quarter.
    void aSmallRegionHasRoomForScratchRecords()
    {
        const size_t mapped = mappedBytes();
        QVERIFY(mapped > 0);
        size_t size = 0;
        const char *scratch = nullptr;
        char *record = nullptr;
        {
            AddressSpaceLimit limit(mapped + 3 * ReservedRegion::growthStep / 2);
            if (limit.alreadyLower())
                QSKIP("the address space is limited below what the test sets already");
            QVERIFY(limit.applied());
            Arena arena(1024);
            size = arena.regionSize();
            scratch = arena.scratchStart();
            if (size)
                record = arena.allocateScratch(1000, 4);
            if (record)
                record[999] = 1;
            scratch = record == scratch ? scratch : nullptr;
        }
        QCOMPARE(size, ReservedRegion::growthStep);
        QVERIFY(record);
        QVERIFY(scratch);
    }

    // Requests beyond the region end the compile as a failed block does; the region's pages
    // are only reserved, so filling its addresses costs no memory.
    void aFullRegionIsAFatalMessage()
    {
        OrvanCompiler job(QString(), nullptr, 31);
        QSignalSpy messages(&job, &OrvanCompiler::signalCompileMessage);
        resetCommonState();
        initMessageTable();
        Arena arena(32768);
        setCurrentArena(&arena);
        const int request = 1 << 30;
        size_t granted = 0;
        try {
            for (int i = 0; i < 20; ++i) {
                arena.allocate(request);
                granted += size_t(request);
            }
        } catch (int) {
        }
        setCurrentArena(nullptr);
        QVERIFY(granted > 0);
        QVERIFY(granted <= Arena::reservedBytes);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("[134] Memory exhausted"));
    }

    // The releasable lane lies in the region's upper half, where links reach it: its
    // records follow each other there, zero-filled, apart from the other records.
    void releasableRecordsFollowEachOtherInTheUpperHalf()
    {
        Arena arena(1024);
        setCurrentArena(&arena);
        arena.chooseLane(true);
        const char *lane = arena.regionStart() + arena.laneStart();
        QCOMPARE(arena.laneStart(), arena.regionSize() / 2);
        QCOMPARE(arena.laneMark(), size_t(0));
        for (int round = 0; round < 2; ++round) {
            char *first = arena.allocateShortLived(10, 4);
            QCOMPARE(static_cast<const void *>(first), static_cast<const void *>(lane));
            QCOMPARE(static_cast<const void *>(arena.allocateShortLived(16, 8)), static_cast<const void *>(lane + 16));
            QCOMPARE(arena.laneMark(), size_t(32));
            QCOMPARE(static_cast<const void *>(arena.allocate(8)), static_cast<const void *>(arena.regionStart()));
            // Records across the lane's growth steps, each whole and zero-filled.
            for (int i = 0; i < 5; ++i) {
                char *record = arena.allocateShortLived(int(regionStep / 2) + 3, 8);
                QVERIFY2(record[0] == 0 && record[regionStep / 2 + 2] == 0, qPrintable(QString::number(i)));
                std::memset(record, 0x5A, regionStep / 2 + 3);
            }
            QCOMPARE(RecordLinks::decode(RecordLinks::encode(first)), static_cast<void *>(first));
            arena.releaseAll();
            QCOMPARE(arena.laneMark(), size_t(0));
            // A release of everything leaves the blocks chosen, as a new arena has them.
            QCOMPARE(static_cast<const void *>(arena.allocateShortLived(8, 8)), static_cast<const void *>(arena.regionStart()));
            arena.releaseAll();
            arena.chooseLane(true);
        }
        setCurrentArena(nullptr);
    }

    // The scratch area lies in the region's last quarter, which neither the blocks nor the
    // lane reach. Its records are zero-filled at first and follow each other; a reset hands out
    // its first addresses again, as they were written, and gives back the stretch beyond what
    // it keeps, which reads as zeros; a release gives back every page. An arena whose blocks
    // come from a source cuts them from its blocks.
    void theScratchAreaServesAgainAfterAReset()
    {
        Arena arena(1024);
        setCurrentArena(&arena);
        const char *scratch = arena.scratchStart();
        QCOMPARE(size_t(scratch - arena.regionStart()), arena.regionSize() / 4 * 3);
        QCOMPARE(arena.scratchOpened(), size_t(0));
        for (int round = 0; round < 2; ++round) {
            char *first = arena.allocateScratch(12, 4);
            QCOMPARE(static_cast<const char *>(first), scratch);
            QCOMPARE(arena.allocateScratch(12, 4), first + 12);
            QVERIFY(arena.scratchOpened() >= Arena::lanePopulateStep);
            QCOMPARE(RecordLinks::decode(RecordLinks::encode(first)), static_cast<void *>(first));
            std::memset(first, 0x5A, 24);
            const int stretch = int(2 * Arena::scratchKept);
            char *far = arena.allocateScratch(stretch, 4);
            QCOMPARE(far, first + 24);
            QVERIFY(far[0] == 0 && far[stretch - 1] == 0);
            std::memset(far, 0x5A, size_t(stretch));
            arena.resetScratch();
            QCOMPARE(residentBytes(scratch + Arena::scratchKept, Arena::scratchKept), size_t(0));
            char *again = arena.allocateScratch(24, 4);
            QCOMPARE(again, first);
            QVERIFY(again[0] == 0x5A && again[23] == 0x5A && scratch[Arena::scratchKept - 1] == 0x5A);
            QVERIFY(scratch[Arena::scratchKept + 100] == 0);
            arena.releaseScratch();
            QCOMPARE(arena.scratchOpened(), size_t(0));
            QVERIFY(!readable(scratch));
        }
        Arena sourced(128, {}, [](size_t size) { return new char[size]; });
        char *record = sourced.allocateScratch(8, 4);
        QVERIFY(record && record[0] == 0 && record[7] == 0);
        QCOMPARE(sourced.scratchOpened(), size_t(0));
        setCurrentArena(nullptr);
    }

    // Small pages take their memory a step ahead of the records, in one call instead of a
    // fault per page, and no further: a small compile stays small.
    void smallPagesTakeMemoryJustAheadOfTheRecords()
    {
        ReservedRegion probe(regionStep);
        if (!probe.makeUsable(regionStep) || !probe.populate(0, 1))
            QSKIP("this system's kernel cannot populate pages ahead; they fault in at first write");
        Arena arena(32768);
        setCurrentArena(&arena);
        const char *start = arena.regionStart();
        QVERIFY(arena.allocate(8));
        QCOMPARE(residentBytes(start, 32768), size_t(32768));
        QCOMPARE(residentBytes(start + 32768, regionStep - 32768), size_t(0));
        // A record larger than a block gets a block of its own, which leaves the next block
        // off a page boundary: that one takes its memory ahead too.
        QVERIFY(arena.allocate(40001));
        QCOMPARE(arena.allocate(8), start + 32768 + 40001);
        QCOMPARE(residentBytes(start + 73728, 28672), size_t(28672));
        QCOMPARE(residentBytes(start + 106496, regionStep - 106496), size_t(0));
        arena.chooseLane(true);
        const char *lane = start + arena.laneStart();
        constexpr size_t step = Arena::lanePopulateStep;
        QVERIFY(arena.allocateShortLived(8, 8));
        QCOMPARE(residentBytes(lane, step), step);
        QCOMPARE(residentBytes(lane + step, regionStep - step), size_t(0));
        char *record = arena.allocateShortLived(int(step + step / 8), 8);
        QCOMPARE(record, lane + 8);
        QVERIFY(record[0] == 0 && record[step + step / 8 - 1] == 0);
        QCOMPARE(residentBytes(lane, 2 * step), 2 * step);
        QCOMPARE(residentBytes(lane + 2 * step, regionStep - 2 * step), size_t(0));
        setCurrentArena(nullptr);
    }

    // As routines are done the lane's pages below the mark go back in whole release steps, not
    // in huge pages: the intermediate code shrinks while the code image grows. Given-back pages
    // take no memory and fault when read; the records from the last whole step on keep their
    // bytes, and records cut later are still whole and zero-filled.
    void releasingGivesBackWholeStepsBelowTheMark()
    {
        constexpr size_t step = Arena::laneReleaseStep;
        // A routine's records span a step and a half and a little, so that marks fall inside
        // steps, and the routines together cross the lane's first growth step.
        constexpr int routineBytes = int(step + step / 2 + 24);
        Arena arena(32768);
        setCurrentArena(&arena);
        arena.chooseLane(true);
        const char *lane = arena.regionStart() + arena.laneStart();
        std::vector<char *> routines;
        std::vector<size_t> marks;
        while (arena.laneMark() < regionStep + 2 * step) {
            routines.push_back(arena.allocateShortLived(routineBytes, 8));
            std::memset(routines.back(), 0x5A, size_t(routineBytes));
            marks.push_back(arena.laneMark());
        }
        QVERIFY(smallPagesKept(lane) && smallPagesKept(lane + regionStep));
        for (size_t i = 0; i + 1 < routines.size(); ++i) {
            arena.releaseLaneBelow(marks[i]);
            const size_t released = marks[i] / step * step;
            QCOMPARE(arena.laneReleased(), released);
            QCOMPARE(residentBytes(lane, released), size_t(0));
            QVERIFY(!readable(lane + released - 1));
            QCOMPARE(lane[marks[i] - 1], char(0x5A));
            QCOMPARE(routines[i + 1][routineBytes - 1], char(0x5A));
            // What is still held is what the records left need, and at most a step more.
            const size_t held = residentBytes(lane + released, regionStep * 2 - released);
            QVERIFY2(held <= arena.laneMark() - released + Arena::lanePopulateStep, qPrintable(QString::number(held)));
        }
        const size_t released = arena.laneReleased();
        QVERIFY(released >= regionStep);
        // A lower mark gives nothing back twice.
        arena.releaseLaneBelow(step);
        QCOMPARE(arena.laneReleased(), released);
        // New records come above, zero-filled, and after a release of everything from the
        // lane's start again.
        char *next = arena.allocateShortLived(int(regionStep), 8);
        QVERIFY(next > routines.back());
        QVERIFY(next[0] == 0 && next[regionStep - 1] == 0);
        std::memset(next, 0x33, regionStep);
        QCOMPARE(arena.laneReleased(), released);
        QCOMPARE(routines.back()[routineBytes - 1], char(0x5A));
        arena.releaseAll();
        QCOMPARE(arena.laneReleased(), size_t(0));
        QVERIFY(!readable(lane + released));
        arena.chooseLane(true);
        char *again = arena.allocateShortLived(int(regionStep), 8);
        QCOMPARE(static_cast<const void *>(again), static_cast<const void *>(lane));
        QVERIFY(again[0] == 0 && again[regionStep - 1] == 0);
        setCurrentArena(nullptr);
    }

    // Once every routine is done the lane gives back all it holds, also the part step below the
    // last mark and the pages populated ahead of it; the first lane's records stay, and records
    // cut later come above the given-back pages, zero-filled.
    void releasingTheWholeLaneKeepsTheFirstLane()
    {
        Arena arena(32768);
        setCurrentArena(&arena);
        char *kept = arena.allocate(100);
        std::memset(kept, 0x11, 100);
        arena.chooseLane(true);
        const char *lane = arena.regionStart() + arena.laneStart();
        char *record = arena.allocateShortLived(int(Arena::laneReleaseStep + 100), 8);
        std::memset(record, 0x5A, Arena::laneReleaseStep + 100);
        const size_t mark = arena.laneMark();
        arena.releaseLaneBelow(mark);
        QCOMPARE(arena.laneReleased(), Arena::laneReleaseStep);
        QVERIFY(readable(lane + mark - 1));
        arena.releaseLane();
        QCOMPARE(arena.laneReleased(), regionStep);
        QCOMPARE(residentBytes(lane, regionStep), size_t(0));
        QVERIFY(!readable(lane + mark - 1));
        QCOMPARE(kept[99], char(0x11));
        arena.releaseLane();
        QCOMPARE(arena.laneReleased(), regionStep);
        char *next = arena.allocateShortLived(64, 8);
        QCOMPARE(static_cast<const void *>(next), static_cast<const void *>(lane + regionStep));
        QVERIFY(next[0] == 0 && next[63] == 0);
        std::memset(next, 0x33, 64);
        arena.releaseAll();
        QVERIFY(!readable(next));
        setCurrentArena(nullptr);
    }

    // Once the first pass's and the parser's records are read for the last time their pages go
    // back: reading them faults, records cut later lie above them on a page of their own, and
    // the lane is left alone. After releaseAll the region serves from its start again.
    void releasingTheBlocksGivesBackTheirPages()
    {
        Arena arena(32768);
        setCurrentArena(&arena);
        const char *start = arena.regionStart();
        char *first = arena.allocate(100);
        // A block of its own leaves the region's end off a page boundary.
        char *large = arena.allocate(40001);
        std::memset(first, 0x11, 100);
        std::memset(large, 0x22, 40001);
        arena.chooseLane(true);
        char *laneRecord = arena.allocateShortLived(64, 8);
        std::memset(laneRecord, 0x44, 64);
        arena.releaseBlocks();
        QCOMPARE(arena.blockCount(), 0);
        QVERIFY(!readable(first) && !readable(large + 40000));
        QCOMPARE(residentBytes(start, 32768 + 40001), size_t(0));
        QCOMPARE(laneRecord[63], char(0x44));
        char *later = arena.allocate(8);
        // The next block starts on the first populate step past the blocks given back.
        const size_t step = Arena::lanePopulateStep;
        QCOMPARE(static_cast<const void *>(later), static_cast<const void *>(start + (32768 + 40001 + step - 1) / step * step));
        QVERIFY(later[0] == 0 && later[7] == 0);
        std::memset(later, 0x33, 8);
        arena.releaseBlocks();
        QVERIFY(!readable(later));
        arena.releaseBlocks();
        arena.releaseAll();
        char *again = arena.allocate(32768 * 3);
        QCOMPARE(static_cast<const void *>(again), static_cast<const void *>(start));
        QVERIFY(again[0] == 0 && again[32768 * 3 - 1] == 0);
        std::memset(again, 0x55, 32768 * 3);
        setCurrentArena(nullptr);
    }

    // The blocks and the lane's first megabytes keep small pages, so that a small compile
    // stays small; the lane past them is offered huge pages, and gives them back whole: a
    // release that ends inside one stops at its start, and the records from there on keep their
    // bytes.
    void theLaneTakesHugePagesOnlyPastItsFirstMegabytes()
    {
        constexpr size_t small = Arena::laneSmallPagesBytes;
        static_assert(small % regionStep == 0, "huge pages begin on a growth step");
        Arena arena(32768);
        setCurrentArena(&arena);
        arena.chooseLane(true);
        const char *firstRecord = arena.allocate(8);
        const char *farRecord = arena.allocate(int(4 * regionStep));
        const char *lane = arena.regionStart() + arena.laneStart();
        // Records of a routine each, the last ones past the small pages.
        constexpr int routineBytes = int(regionStep / 2 + 40);
        std::vector<char *> routines;
        std::vector<size_t> marks;
        while (arena.laneMark() < small + 3 * regionStep) {
            routines.push_back(arena.allocateShortLived(routineBytes, 8));
            std::memset(routines.back(), 0x5A, size_t(routineBytes));
            marks.push_back(arena.laneMark());
        }
        for (const char *record : {firstRecord, farRecord + 3 * regionStep, lane, lane + small - 1})
            QVERIFY(smallPagesKept(record));
        if (transparentHugePagesExist()) {
            QVERIFY(hugePagesOffered(lane + small));
            QVERIFY(hugePagesOffered(lane + small + 2 * regionStep));
        }
        for (size_t i = 0; i + 1 < routines.size(); ++i) {
            arena.releaseLaneBelow(marks[i]);
            // Whole release steps up to the mark among the small pages, whole huge pages past them.
            const size_t released = arena.laneReleased();
            QVERIFY(released <= marks[i]);
            QCOMPARE(released % (released > small ? regionStep : Arena::laneReleaseStep), size_t(0));
            QVERIFY(marks[i] - released < (marks[i] >= small ? regionStep : Arena::laneReleaseStep));
            QCOMPARE(residentBytes(lane, released), size_t(0));
            QVERIFY(!readable(lane + released - 1));
            QVERIFY(readable(lane + released));
            QCOMPARE(lane[marks[i] - 1], char(0x5A));
            QCOMPARE(routines[i + 1][0], char(0x5A));
        }
        QVERIFY(arena.laneReleased() > small);
        QCOMPARE(arena.laneReleased() % regionStep, size_t(0));
        QCOMPARE(routines.back()[routineBytes - 1], char(0x5A));
        setCurrentArena(nullptr);
    }

    // An arena whose blocks come from a source has no lane: such records come from its blocks
    // and stay until the arena is released.
    void aSourcedArenaKeepsReleasableRecordsInItsBlocks()
    {
        Arena arena(256, {}, [](size_t size) { return new char[size]; });
        arena.chooseLane(true);
        char *record = arena.allocateShortLived(40, 8);
        std::memset(record, 0x5A, 40);
        QCOMPARE(arena.blockCount(), 1);
        QCOMPARE(arena.laneMark(), size_t(0));
        arena.releaseLaneBelow(size_t(1) << 30);
        QCOMPARE(arena.laneReleased(), size_t(0));
        QCOMPARE(record[39], char(0x5A));
    }

    void stampRecords_data()
    {
        QTest::addColumn<QDateTime>("first");
        const QDateTime afternoon(QDate(2024, 3, 5), QTime(13, 45, 7));
        QTest::newRow("afternoon") << afternoon;
        // The clock moves on by one second at each reading: the stamp takes its date and its
        // time from the same reading, not a time of the next day beside the date of this one.
        const QDateTime lastSecond(QDate(2024, 12, 31), QTime(23, 59, 59));
        QTest::newRow("last second of a year") << lastSecond;
    }

    void stampRecords()
    {
        QFETCH(QDateTime, first);
        auto next = std::make_shared<QDateTime>(first);
        SystemClock::setNowSource([next] {
            const QDateTime now = *next;
            *next = next->addSecs(1);
            return now;
        });
        DateBytes date;
        TimeBytes time;
        currentStampBytes(date, time);
        SystemClock::setNowSource({});
        QCOMPARE(QDate(date.year, date.month, date.day), first.date());
        QCOMPARE(QTime(time.hour, time.minute, time.second), first.time());
    }

    // In the test's zone one hour ahead of UTC.
    void stampToTimeIsLocal()
    {
        QCOMPARE(stampToTime({1970, 1, 1}, {0, 1, 0}), 0u);
        // 5 March 2024, 13:45:07 local is 12:45:07 UTC.
        DateBytes date;
        date.year = 2024;
        date.month = 3;
        date.day = 5;
        TimeBytes time;
        time.hour = 13;
        time.minute = 45;
        time.second = 7;
        QCOMPARE(stampToTime(date, time), 1709642707u);
    }
};

QTEST_GUILESS_MAIN(TestArena)
#include "tst_arena.moc"
