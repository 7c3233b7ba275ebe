#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/IncludeFileRecord.h"
#include "common/MessageReport.h"
#include "common/MessageTable.h"
#include "driver/DriverState.h"
#include "driver/OrvanCompiler.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstring>

namespace {

IncludeFileRecord record(const char *name, int first, int last, int offset)
{
    IncludeFileRecord r;
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.firstLine = first;
    r.lastLine = last;
    r.lineOffset = offset;
    return r;
}

// Reports and tells whether the report ended the compile.
bool reportStops(const MessageRef &message, const MessageRef *extra, int line, int severity)
{
    try {
        reportMessage(&message, extra, line, severity);
    } catch (int thrown) {
        return thrown == 1;
    }
    return false;
}

} // namespace

class TestMessageReport : public QObject
{
    Q_OBJECT
private:
    char m_break = 0;
    std::unique_ptr<OrvanCompiler> m_job;
    std::unique_ptr<QSignalSpy> m_spy;

    QVariantList message(int index) const { return m_spy->at(index); }

private slots:
    void init()
    {
        m_job = std::make_unique<OrvanCompiler>(QString(), &m_break, OrvanCompiler::englishLanguage);
        m_spy = std::make_unique<QSignalSpy>(m_job.get(), &OrvanCompiler::signalCompileMessage);
        resetCommonState();
        initMessageTable();
        resetDriverState();
    }

    void cleanup()
    {
        m_spy.reset();
        m_job.reset();
    }

    void messageTextNumberAndExtra()
    {
        QVERIFY(!reportStops(MessageRef::ofId(6001), nullptr, -1, SeverityError));
        const MessageRef extra = MessageRef::ofText("C:\\x\\prog.ovr");
        QVERIFY(!reportStops(MessageRef::ofId(6001), &extra, -1, SeverityError));
        QVERIFY(!reportStops(MessageRef::ofText("plain text"), nullptr, -1, SeverityWarning));
        QCOMPARE(m_spy->count(), 3);
        QCOMPARE(message(1).at(0).toString(), QStringLiteral("[1] File cannot be opened C:\\x\\prog.ovr"));
        QCOMPARE(message(1).at(1).toInt(), 6001);
        QCOMPARE(message(1).at(4).toInt(), 2);
        QCOMPARE(message(2).at(0).toString(), QStringLiteral("plain text"));
        QCOMPARE(message(2).at(1).toInt(), -1);
        QCOMPARE(message(2).at(4).toInt(), 1);
        QCOMPARE(compilerState().errorCount, qint16(2));
        QCOMPARE(compilerState().warningCount, qint16(1));
        QVERIFY(compilerState().errorFlag);
    }

    void twentiethWarningStopsWithTheLimitText()
    {
        for (int i = 1; i < 20; ++i)
            QVERIFY(!reportStops(MessageRef::ofId(6263), nullptr, -1, SeverityWarning));
        QVERIFY(reportStops(MessageRef::ofId(6263), nullptr, -1, SeverityWarning));
        QCOMPARE(m_spy->count(), 21);
        QCOMPARE(message(20).at(0).toString(), QStringLiteral("Compile aborted. Maximum number of warnings reached."));
        QCOMPARE(message(20).at(1).toInt(), 0);
        QCOMPARE(message(20).at(4).toInt(), 2);
        QCOMPARE(compilerState().warningCount, qint16(20));
        // The error line that ends the compile counts as an error.
        QCOMPARE(compilerState().errorCount, qint16(1));
        QVERIFY(compilerState().errorFlag);
    }

    void tenthErrorStopsSilently()
    {
        for (int i = 1; i < 10; ++i)
            QVERIFY(!reportStops(MessageRef::ofId(6011), nullptr, -1, SeverityError));
        QVERIFY(reportStops(MessageRef::ofId(6011), nullptr, -1, SeverityError));
        QCOMPARE(m_spy->count(), 10);
        QCOMPARE(compilerState().errorCount, qint16(10));
    }

    void loweredErrorLimitCopyStops()
    {
        compilerState().errorLimit = 2;
        QVERIFY(!reportStops(MessageRef::ofId(6011), nullptr, -1, SeverityError));
        QVERIFY(reportStops(MessageRef::ofId(6011), nullptr, -1, SeverityError));
    }

    void fatalAndBreakStopAfterBeingCounted_data()
    {
        QTest::addColumn<int>("severity");
        QTest::addColumn<bool>("breakSet");
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("warnings");
        QTest::newRow("fatal 1") << 1 << false << 1 << 0;
        QTest::newRow("fatal 2") << 2 << false << 1 << 0;
        QTest::newRow("warning during break") << 4 << true << 0 << 1;
        QTest::newRow("odd severity is an error") << 7 << false << 1 << 0;
    }

    void fatalAndBreakStopAfterBeingCounted()
    {
        QFETCH(int, severity);
        QFETCH(bool, breakSet);
        QFETCH(int, errors);
        QFETCH(int, warnings);
        m_break = breakSet ? 1 : 0;
        const bool stops = reportStops(MessageRef::ofId(6263), nullptr, -1, severity);
        m_break = 0;
        QCOMPARE(stops, severity != 7);
        QCOMPARE(m_spy->count(), 1);
        QCOMPARE(int(compilerState().errorCount), errors);
        QCOMPARE(int(compilerState().warningCount), warnings);
    }

    void placesTheMessageInItsFile_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("scannerLine");
        QTest::addColumn<bool>("withTable");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fileLine");
        QTest::newRow("no line names the source") << -1 << 1 << true << "/w/prog.orv" << 0;
        QTest::newRow("scanner line") << 0 << 12 << false << "/w/prog.orv" << 11;
        QTest::newRow("include file") << 4 << 1 << true << "/w/lib.inc" << 2;
        QTest::newRow("source after include") << 5 << 1 << true << "/w/prog.orv" << 3;
        QTest::newRow("past the table") << 9 << 1 << true << "/w/prog.orv" << 7;
        QTest::newRow("first line") << 1 << 1 << true << "/w/prog.orv" << 1;
    }

    void placesTheMessageInItsFile()
    {
        QFETCH(int, line);
        QFETCH(int, scannerLine);
        QFETCH(bool, withTable);
        QFETCH(QString, file);
        QFETCH(int, fileLine);
        CoreCompileState &core = driverState().core;
        core.sourceStem = "/w/prog";
        core.hasSourceStem = true;
        if (withTable) {
            m_job->setFileTable({record("/w/prog.orv", 1, 2, 0), record("/w/lib.inc", 3, 4, 0),
                                 record("/w/prog.orv", 5, 5, 2), record("", 6, -1, 0)});
        }
        compilerState().currentLine = scannerLine;
        QVERIFY(!reportStops(MessageRef::ofId(6011), nullptr, line, SeverityError));
        QCOMPARE(message(0).at(2).toString(), file);
        QCOMPARE(message(0).at(3).toInt(), fileLine);
        resetDriverState();
    }

    void aDestroyedJobReceivesNothing()
    {
        m_spy.reset();
        m_job.reset();
        QVERIFY(!currentCompileJob());
        QVERIFY(!reportStops(MessageRef::ofId(6011), nullptr, -1, SeverityError));
        QCOMPARE(compilerState().errorCount, qint16(1));
    }
};

QTEST_GUILESS_MAIN(TestMessageReport)
#include "tst_messagereport.moc"
