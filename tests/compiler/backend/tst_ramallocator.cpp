/*
 * Checks the addresses and byte counts that come out of one shared RAM state, read back through
 * ramState(). Because that state outlives a test function, each test that allocates first calls
 * startRamLayout with a bottom and a top address, then allocates and compares. Symbols and string
 * temporaries live in the frontend's state, so the tests using them keep a FrontendFixture alive
 * throughout. The last test goes through a whole layout: recorded temporary lengths go in, and the
 * block's size shows as the distance between two section starts.
 */
#include "../frontend/FrontendFixture.h"

#include "backend/BackendState.h"
#include "backend/MemoryLayout.h"
#include "backend/RamAllocator.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/Temporaries.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QtTest>
#include <cstring>

// The RAM allocator: upward addresses of variables and blocks, the downward aligned blocks
// and the overflow that is only remembered.
class TestRamAllocator : public QObject
{
    Q_OBJECT
private:
    // The entry is the fixture's arena's, which must be current.
    static SymbolEntry *variable(const char *name)
    {
        SymbolEntry *entry = newSymbolEntry(name, int(std::strlen(name)));
        entry->kind = SP_Variable;
        // The LONG type gives the variable the four bytes that the expected addresses and totals
        // count on, since callers pass size 0.
        entry->type = basicTypes().longType;
        return entry;
    }

private slots:
    void variableIsPlacedOnce()
    {
        FrontendFixture fixture;
        startRamLayout(0x1000, 0x2000);
        SymbolEntry *g = variable("G");
        QCOMPARE(symbolAddress(g, 0, false), 0x1000u);
        // Asking again returns the stored place and takes no more RAM: used stays at 4.
        QCOMPARE(symbolAddress(g, 0, false), 0x1000u);
        QCOMPARE(ramState().used, uint64_t(4));
        // Without a symbol and size 0: four bytes.
        QCOMPARE(symbolAddress(nullptr, 0, false), 0x1004u);
        QCOMPARE(ramState().next, 0x1008u);
        SymbolEntry *rom = variable("K");
        // With this marker the address comes from the symbol's value, outside the RAM range here,
        // and used stays at 8.
        rom->marker = 253;
        rom->value.words[0] = 0x400100;
        QCOMPARE(symbolAddress(rom, 0, false), 0x400100u);
        QCOMPARE(ramState().used, uint64_t(8));
    }

    void downwardBlocksAreAligned()
    {
        startRamLayout(0x1000, 0x2000);
        // The exponent 4 means multiples of 16, so 100 bytes take 112.
        QCOMPARE(allocateDown(100, 4), 0x2000u - 112);
        QCOMPARE(ramState().used, uint64_t(112));
        // The exponent 255 means no alignment: 4 bytes go directly below the 112, giving 116.
        QCOMPARE(allocateDown(4, 255), 0x2000u - 116);
        QCOMPARE(ramState().used, uint64_t(116));
        QVERIFY(!ramState().overflow);
    }

    void alignUp_data()
    {
        QTest::addColumn<quint64>("size");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<quint64>("aligned");
        QTest::newRow("5 by 4") << quint64(5) << 2 << quint64(8);
        QTest::newRow("3 by 4") << quint64(3) << 2 << quint64(4);
        QTest::newRow("12 by 4") << quint64(12) << 2 << quint64(12);
        QTest::newRow("none") << quint64(7) << 0 << quint64(7);
        QTest::newRow("none 255") << quint64(7) << 255 << quint64(7);
    }

    void alignUp()
    {
        QFETCH(quint64, size);
        QFETCH(int, exponent);
        // The leading colons reach the allocator's function, which this slot's own name hides.
        QTEST(quint64(::alignUp(size, exponent)), "aligned");
    }

    void overflowIsRememberedNotWrapped()
    {
        startRamLayout(0x1000, 0x1010);
        // Sixteen bytes fill the range exactly, which is still no overflow; the single byte after
        // them is.
        allocateWorkArea(16);
        QVERIFY(!ramState().overflow);
        symbolAddress(nullptr, 1, false);
        QVERIFY(ramState().overflow);
        // A block larger than the RAM below the top takes no wrapped address.
        startRamLayout(0x1000, 0x2000);
        QCOMPARE(allocateDown(0x10000, 255), 0u);
        QVERIFY(ramState().overflow);
    }

    // The statement-local block of string temporaries takes the most that one statement
    // needed; a release ends a statement.
    void localBlockTakesThePeakOfAStatement_data()
    {
        QTest::addColumn<QList<QList<int>>>("statements");
        QTest::addColumn<quint32>("blockSize");
        // Even without temporaries the block takes four bytes.
        QTest::newRow("none") << QList<QList<int>>{} << 4u;
        QTest::newRow("one") << QList<QList<int>>{{66}} << 66u;
        QTest::newRow("summed within a statement") << QList<QList<int>>{{100, 50}, {120}} << 150u;
        QTest::newRow("later statement larger") << QList<QList<int>>{{100}, {90, 20, 30}} << 140u;
        // The sum 0x800000F0 passes the largest signed 32-bit value, so the block stops there.
        QTest::newRow("capped") << QList<QList<int>>{{0x7FFFFFF0, 0x100}} << 0x7FFFFFFFu;
    }

    void localBlockTakesThePeakOfAStatement()
    {
        QFETCH(QList<QList<int>>, statements);
        QFETCH(quint32, blockSize);
        FrontendFixture fixture;
        resetBackend();
        TemporaryPools &pools = frontendState().temporaries;
        for (const QList<int> &statement : statements) {
            for (int length : statement) {
                acquireTemp(pools.strings, TempStringName, 2);
                recordStringTemporary(pools, length);
            }
            // Without this release the lengths of all statements would add up: 100, 50 and 120
            // would give 270, not 150.
            releaseTemps(pools.strings, nullptr, 0);
        }
        // The top lies high enough for the capped block, which ends at 0x800011BF.
        startRamLayout(0x1000, 0xFFFFFFF0);
        layoutVariables(globalTable(), 1, 256);
        // Behind one task block of 192 bytes and its stack of 256.
        QCOMPARE(ramState().localBase, 0x1000u + 192 + 256);
        QCOMPARE(ramState().userVariablesStart, ramState().localBase + blockSize);
    }
};

QTEST_GUILESS_MAIN(TestRamAllocator)
#include "tst_ramallocator.moc"
