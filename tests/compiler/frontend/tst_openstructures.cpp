#include "FrontendFixture.h"

#include "common/MessageIds.h"
#include "frontend/StructureChecks.h"

#include <QtTest>
#include <memory>

// The stack of open structures, whose closed records serve the next openings.
class TestOpenStructures : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FrontendFixture> m_fixture;

    static void openAt(int kind, int line)
    {
        compilerState().currentLine = line;
        pushStructure(kind);
    }

    static qint64 arenaBytes()
    {
        const Arena *arena = currentArena();
        return qint64(arena->blockCount()) * arena->blockSize() + arena->usedInLastBlock();
    }

private slots:
    void init() { m_fixture = std::make_unique<FrontendFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void reopeningTakesNoNewMemory()
    {
        // The first round of three nested structures takes three records; no later round
        // takes more, however many structures a program opens one after the other.
        auto round = [](int line) {
            openAt(StructureIf, line);
            openAt(StructureFor, line + 1);
            openAt(StructureWhile, line + 2);
            popStructure(StructureWhile);
            popStructure(StructureFor);
            popStructure(StructureIf);
        };
        round(1);
        const qint64 afterFirst = arenaBytes();
        for (int line = 4; line < 30000; line += 3)
            round(line);
        QCOMPARE(arenaBytes(), afterFirst);
        QCOMPARE(frontendState().structures.open, nullptr);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    void reusedRecordsReportTheirOwnOpening_data()
    {
        QTest::addColumn<bool>("closeAll");
        QTest::addColumn<int>("messageId");
        QTest::addColumn<int>("messageLine");
        // The closing kind does not match the innermost structure, a reused record: that one
        // is reported, with its own kind and line, not those of the record's earlier use.
        QTest::newRow("wrong closing") << false << MessageId::LoopWithoutEndloop << 19;
        // At the end of a routine the innermost of the still open structures is reported.
        QTest::newRow("left open") << true << MessageId::LoopWithoutEndloop << 19;
    }

    void reusedRecordsReportTheirOwnOpening()
    {
        QFETCH(bool, closeAll);
        QFETCH(int, messageId);
        QFETCH(int, messageLine);
        openAt(StructureIf, 5);
        openAt(StructureFor, 6);
        openAt(StructureSwitch, 7);
        popStructure(StructureSwitch);
        popStructure(StructureFor);
        openAt(StructureWhile, 12);
        openAt(StructureLoop, 20);
        QCOMPARE(m_fixture->messageCount(), 0);
        const bool stopped = FrontendFixture::stops([closeAll] {
            if (closeAll)
                closeAllStructures();
            else
                popStructure(StructureIf);
        });
        QVERIFY(stopped);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << messageId);
        QCOMPARE(m_fixture->messageLine(0), messageLine);
    }

    void aNewCompileStartsWithoutSpareRecords()
    {
        openAt(StructureIf, 3);
        popStructure(StructureIf);
        QVERIFY(frontendState().structures.spare);
        // The records of the last compile went with its arena.
        FrontendFixture::renew(m_fixture);
        QCOMPARE(frontendState().structures.spare, nullptr);
        const qint64 before = arenaBytes();
        openAt(StructureFor, 4);
        QVERIFY(arenaBytes() > before);
        QVERIFY(FrontendFixture::stops([] { closeAllStructures(); }));
        QCOMPARE(m_fixture->messageIds(), QList<int>() << MessageId::ForWithoutNext);
        QCOMPARE(m_fixture->messageLine(0), 3);
    }
};

QTEST_GUILESS_MAIN(TestOpenStructures)
#include "tst_openstructures.moc"
