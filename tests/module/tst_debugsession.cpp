/*
 * Runs the debugger against a simulated module and checks both the signals it emits and the
 * commands it puts on the line. A test opens its own Link, reads the module's status, downloads
 * the program if it is the compiled example, and then loads the debug information. Requests return
 * a code at once, 0 when accepted, and their results come as signals, so a spy has to exist before
 * the request is made. The tests let the debugger become idle between steps, except where its
 * queue or its refusals are the subject. initTestCase() makes both programs once for all tests.
 */
#include "AnswerWaits.h"
#include "ConsoleCompilerProcess.h"
#include "DebuggerLink.h"
#include "WatchProgramFixture.h"
#include "module/StateMachine.h"

#include <QFileInfo>
#include <QTemporaryDir>

// A debugging session against the simulated module: the compiled example is downloaded and
// run, stepped, paused and stopped at a breakpoint; watch expressions of a program with all
// kinds of items are parsed, their addresses looked up and their bytes read from the RAM.
class TestDebugSession : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_blinky;
    QString m_blinkySource;
    QString m_watchProgram;
    QString m_watchSource;

    bool readStatus(Link &link)
    {
        // The spy must exist before the request, since it misses whatever was emitted earlier. The
        // second wait is needed because the debugger may still be busy when the information is
        // signalled, and a busy debugger can refuse the next request.
        QSignalSpy ready(link.debugger.get(), &OrvanDebugger::signalOrvanInfoReady);
        return link.debugger->readModuleStatus() == 0 && waitFor([&] { return ready.count() == 1; })
               && waitFor([&] { return !link.debugger->isBusy(); });
    }

    static bool idle(Link &link)
    {
        return waitFor([&] { return !link.debugger->isBusy(); });
    }

    // The bytes of a variable as the debugger reads them; empty on any failure.
    static QByteArray read(Link &link, quint32 address, quint32 length, QList<uint> *progress = nullptr)
    {
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy data(&debugger, &OrvanDebugger::signalEvaluateVariableData);
        QSignalSpy steps(&debugger, &OrvanDebugger::signalEvaluateVariableProgress);
        QSignalSpy failed(&debugger, &OrvanDebugger::signalFinalTimeout);
        QSignalSpy error(&debugger, &OrvanDebugger::signalErrorCode);
        if (debugger.readVariable(address, length) != 0)
            return QByteArray();
        // Data, a final timeout or an error code ends the wait, whichever comes first, so a failed
        // read does not use up the whole waiting time. The wait also succeeds on a failure, which
        // is why data is checked again.
        if (!waitFor([&] { return data.count() + failed.count() + error.count() > 0; }) || data.isEmpty())
            return QByteArray();
        if (progress) {
            for (const QList<QVariant> &step : steps)
                *progress << step.at(0).toUInt();
        }
        return data.at(0).at(0).toByteArray();
    }

    // The address of the parser's current symbol, through the task's system address when needed.
    quint32 addressOf(Link &link, const QString &name) { return addressOf(link, name, m_watchSource, 1); }
    static quint32 addressOf(Link &link, const QString &name, const QString &source, int line)
    {
        QSignalSpy found(link.debugger.get(), &OrvanDebugger::signalVariableAddr);
        if (link.debugger->requestVariableAddress(name, line, source, 0) != 0 || !waitFor([&] { return found.count() == 1; }))
            return 0;
        return found.at(0).at(0).toUInt();
    }

    // A failing QVERIFY or QCOMPARE leaves only this function, not the test that called it. Each
    // caller must therefore check QTest::currentTestFailed() before it goes on, or it would work
    // with a session that never opened.
    void openBlinkySession(Link &link)
    {
        QVERIFY(link.open({"profile T", "runfile " + m_blinky}));
        QVERIFY(readStatus(link));
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy done(&debugger, &OrvanDebugger::signalDownloadEndReady);
        QSignalSpy failed(&debugger, &OrvanDebugger::signalFinalTimeout);
        QSignalSpy error(&debugger, &OrvanDebugger::signalErrorCode);
        QCOMPARE(debugger.download(m_blinky, 0), 0);
        // A failed download ends the wait at once instead of at its bound.
        QVERIFY(waitFor([&] { return done.count() + failed.count() + error.count() > 0; }, 120000));
        QCOMPARE(failed.count() + error.count(), 0);
        QCOMPARE(done.count(), 1);
        QVERIFY(idle(link));
        QSignalSpy active(&debugger, &OrvanDebugger::signalDebugSessionActive);
        debugger.loadDebugInfo(m_blinky);
        // Both signals arrive within loadDebugInfo(), as the count is checked without a wait. The
        // last one tells that the session is active.
        QCOMPARE(active.count(), 2);
        QCOMPARE(active.at(1).at(0).toBool(), true);
    }

private slots:
    // Runs before each test and each data row, and so undoes the scale of 1 that
    // refusedOrBrokenReads() sets for its timeouts.
    void init() { StateMachine::setWaitScale(answerWaits()); }

    void initTestCase()
    {
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::compileExample("blinky", m_dir.path());
        QVERIFY2(result.output.contains("Total number of errors: 0"), qPrintable(result.output));
        m_blinky = m_dir.filePath("blinky.ovr");
        m_blinkySource = m_dir.filePath("blinky.orv");
        QVERIFY(WatchProgramFixture::write(m_dir.path(), &m_watchProgram, &m_watchSource));
    }

    void runStepAndBreak()
    {
        Link link;
        openBlinkySession(link);
        if (QTest::currentTestFailed())
            return;
        OrvanDebugger &debugger = *link.debugger;
        // This spy and the next last for the whole test, so their counts add up: position stands
        // at 1 after the breakpoint, 2 after the report, and 3 and 4 after the two steps. Another
        // request that reports a position in between would shift the later checks.
        QSignalSpy position(&debugger, &OrvanDebugger::signalBasicInstructionPointerChanged);
        QSignalSpy report(&debugger, &OrvanDebugger::signalProgramReport);

        // The last line with code, "END" on line 9, as far as possible from where the program starts.
        Breakpoint breakpoint(QFileInfo(m_blinkySource), 8);
        debugger.resolveLocation(breakpoint);
        QVERIFY(breakpoint.isResolved() && breakpoint.hasAddress());
        QSignalSpy ready(&debugger, &OrvanDebugger::signalCommandReady);
        // The second command is given without waiting for the first, as the debugger queues them.
        // Each ends with its own signalCommandReady, hence the count of 2, and both must be done
        // before the start, or the program could run past the line.
        QCOMPARE(debugger.setBreakpoint(breakpoint.address(), 1), 0);
        QCOMPARE(debugger.enableBreakpoints(), 0);
        QVERIFY(waitFor([&] { return ready.count() == 2; }));
        QVERIFY(idle(link));

        QSignalSpy hit(&debugger, &OrvanDebugger::signalBreakpointOccurred);
        QSignalSpy started(&debugger, &OrvanDebugger::signalStartProgramReady);
        QCOMPARE(debugger.startProgram(), 0);
        QVERIFY(waitFor([&] { return hit.count() == 1 && position.count() == 1 && started.count() == 1; }));
        QCOMPARE(QFileInfo(position.at(0).at(0).toString()).fileName(), QString("blinky.orv"));
        QCOMPARE(position.at(0).at(1).toInt(), 9);

        QCOMPARE(debugger.requestProgramReport(), 0);
        QVERIFY(waitFor([&] { return report.count() == 1 && position.count() == 2; }));
        QCOMPARE(report.at(0).at(0).toBool(), false);
        QCOMPARE(report.at(0).at(1).toBool(), true);
        QCOMPARE(report.at(0).at(2).value<uchar>(), uchar(1));
        QCOMPARE(report.at(0).at(3).toUInt(), breakpoint.address());
        QCOMPARE(position.at(1).at(1).toInt(), 9);
        QVERIFY(idle(link));

        // A step moves on to the next line with code; a task step names the reported task.
        QCOMPARE(debugger.debugStepAll(), 0);
        QVERIFY(waitFor([&] { return position.count() == 3; }));
        QCOMPARE(QFileInfo(position.at(2).at(0).toString()).fileName(), QString("blinky.orv"));
        QVERIFY(position.at(2).at(1).toInt() != 9);
        QVERIFY(idle(link));
        QCOMPARE(debugger.debugStepTask(), 0);
        QVERIFY(waitFor([&] { return position.count() == 4; }));
        QVERIFY(idle(link));
        QVERIFY(link.module().received().contains("!S,01,1;"));

        QCOMPARE(debugger.clearAllBreakpoints(), 0);
        QVERIFY(waitFor([&] { return ready.count() == 3; }));
        QVERIFY(idle(link));
        QCOMPARE(debugger.setIntPcMode(1), 0);
        QVERIFY(idle(link));
        QVERIFY(link.module().received().contains("!P,i,$1;"));
        QVERIFY(link.close());
    }

    void pauseDuringAHeldStepSendsOneHalt()
    {
        Link link;
        openBlinkySession(link);
        if (QTest::currentTestFailed())
            return;
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy paused(&debugger, &OrvanDebugger::signalProgramPaused);
        QSignalSpy position(&debugger, &OrvanDebugger::signalBasicInstructionPointerChanged);
        // The module holds back its answer, so the step stays in flight while the pauses below are
        // made.
        QVERIFY(link.module().control("hold"));
        QCOMPARE(debugger.debugStepOver(), 0);
        QVERIFY(waitFor([&] { return link.module().received().contains("!T,0,1;"); }));
        QCOMPARE(debugger.pauseProgram(), 0);
        // The second pause is accepted with 0 but adds nothing: one !H goes out and one
        // signalProgramPaused comes back.
        QCOMPARE(debugger.pauseProgram(), 0);
        QVERIFY(waitFor([&] { return paused.count() == 1 && position.count() == 1; }));
        QVERIFY(idle(link));
        QCOMPARE(link.module().received().count("!H;"), 1);
        // A task step in flight with a report behind it: the breakpoints are cleared in between,
        // and other requests are refused while three commands wait.
        QVERIFY(link.module().control("at !S,01 hold"));
        QCOMPARE(debugger.debugStepTask(), 0);
        QVERIFY(waitFor([&] { return link.module().received().contains("!S,01,1;"); }));
        QCOMPARE(debugger.requestProgramReport(), 0);
        QCOMPARE(debugger.clearAllBreakpoints(), 0);
        QStringList queued;
        for (const DebuggerCommand &command : debugger.commandQueue())
            queued << command.command;
        // The command in flight stays at the head of the queue until it is done. The clearing was
        // requested after the report but stands before it, so the queue does not simply keep the
        // order of the requests.
        QCOMPARE(queued, (QStringList{"DEBUGSTEPTASK", "CLEARALLBREAKPOINTS", "ORVANPROGRAMREPORT"}));
        QCOMPARE(debugger.requestProgramReport(), 9);
        QCOMPARE(debugger.setIntPcMode(2), 9);
        QCOMPARE(debugger.readVariable(0xC0000000, 4), 9);
        // A start is refused with 1 where the requests above give 9. The pause is still accepted
        // with the queue this full, so a step that gets no answer can be ended.
        QCOMPARE(debugger.startProgram(), 1);
        QCOMPARE(debugger.pauseProgram(), 0);
        QVERIFY(waitFor([&] { return paused.count() == 2; }));
        QVERIFY(idle(link));
        // The list holds the traffic of the whole session, so it is cut to begin at the task step.
        // The halt goes out right behind that step, ahead of the two commands that were already
        // waiting.
        QCOMPARE(link.module().received().mid(link.module().received().indexOf("!S,01,1;")),
                 (QStringList{"!S,01,1;", "!H;", "!BX;", "!YP;"}));

        // Outside a step the pause is a command of its own.
        QCOMPARE(debugger.pauseProgram(), 0);
        QVERIFY(waitFor([&] { return paused.count() == 3; }));
        QCOMPARE(link.module().received().count("!H;"), 3);
        QVERIFY(link.close());
    }

    void runtimeErrorStopsWhenAsked()
    {
        Link link;
        openBlinkySession(link);
        if (QTest::currentTestFailed())
            return;
        OrvanDebugger &debugger = *link.debugger;
        QSignalSpy runtime(&debugger, &OrvanDebugger::signalBreakOnRuntimeErrorOccurred);
        QSignalSpy position(&debugger, &OrvanDebugger::signalBasicInstructionPointerChanged);
        QSignalSpy ready(&debugger, &OrvanDebugger::signalCommandReady);
        QCOMPARE(debugger.setBreakOnRuntimeError(), 0);
        QVERIFY(waitFor([&] { return ready.count() == 1; }));
        QVERIFY(idle(link));
        // The number is read as hexadecimal, so 2a comes back as 0x2A, which is 42.
        QVERIFY(link.module().control("runtime 2a"));
        QCOMPARE(debugger.startProgram(), 0);
        QVERIFY(waitFor([&] { return runtime.count() == 1 && position.count() == 1; }));
        QCOMPARE(runtime.at(0).at(0).toInt(), 0x2A);
        QCOMPARE(QFileInfo(position.at(0).at(0).toString()).fileName(), QString("blinky.orv"));
        QVERIFY(idle(link));
        QCOMPARE(debugger.clearBreakOnRuntimeError(), 0);
        QVERIFY(waitFor([&] { return ready.count() == 2; }));
        QVERIFY(link.close());
    }

    void watchedVariablesAreRead_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("result");
        QTest::addColumn<quint32>("address");
        QTest::addColumn<quint32>("length");
        QTest::addColumn<QByteArray>("bytes");
        // The result is what the parser's run() returns: 2 for a plain variable, 4 for an array
        // element, 5 for a block element. The bytes stand lowest first, so 2a000000 is 42 and 3412
        // is 0x1234.
        QTest::newRow("variable in hexadecimal") << "COUNT;H" << 2 << 0xC0001000u << 4u << QByteArray::fromHex("2a000000");
        QTest::newRow("array element") << "A(2,3)" << 4 << 0xC0002080u << 4u << QByteArray::fromHex("07000000");
        QTest::newRow("block element") << "BLK(3)" << 5 << 0xC0006006u << 2u << QByteArray::fromHex("3412");
        // Task 1's data lies at 0xC0008400 in the simulated module.
        QTest::newRow("task-relative variable") << "T" << 2 << 0xC0008410u << 4u << QByteArray::fromHex("0b000000");
    }
    void watchedVariablesAreRead()
    {
        QFETCH(QString, expression);
        QFETCH(int, result);
        QFETCH(quint32, address);
        QFETCH(quint32, length);
        QFETCH(QByteArray, bytes);
        Link link;
        // The simulated module gets the program through its load command, so no download is needed
        // here. The bytes are poked at the address the row expects, which the parser and the
        // lookup must then arrive at by themselves.
        QVERIFY(link.open({"profile P", "load " + m_watchProgram,
                           QString("poke %1 %2").arg(address, 0, 16).arg(QString::fromLatin1(bytes.toHex()))}));
        QVERIFY(readStatus(link));
        OrvanDebugger &debugger = *link.debugger;
        debugger.loadDebugInfo(m_watchProgram);
        QVERIFY(debugger.isDebugInfoValid());

        debugger.parse(expression, m_watchSource, 1, false);
        QCOMPARE(debugger.WatchExpressionParser::run(), result);
        const quint32 base = addressOf(link, debugger.symbolName());
        QVERIFY(base != 0);
        // For these expressions resultSize() holds the distance in bytes from the start of the
        // variable to the chosen element, so it has to be added to the base. For the task-relative
        // T the sum is 0xC0008400 + 0x10.
        QCOMPARE(base + quint32(debugger.resultSize()), address);
        QVERIFY(idle(link));
        const QByteArray got = read(link, address, length);
        QCOMPARE(got, bytes);
        quint32 value = 0;
        // Going from the last byte to the first undoes the lowest-first order: 34 12 gives 0x12,
        // then 0x12 << 8 | 0x34 = 0x1234. Four bytes fill value, and a fifth would push the
        // highest one out.
        for (int i = got.size() - 1; i >= 0; --i)
            value = value << 8 | quint8(got.at(i));
        QCOMPARE(debugger.feedValue(value, 2), 0);
        QCOMPARE(debugger.numericResult().value, double(value));
        QVERIFY(link.close());
    }

    // The compiled example's own variable, at the RAM address the compiler gave it.
    void blinkyCountIsRead()
    {
        Link link;
        openBlinkySession(link);
        if (QTest::currentTestFailed())
            return;
        OrvanDebugger &debugger = *link.debugger;
        // Line 6, "count = count + 1", lies within MAIN, where count is declared.
        debugger.parse("COUNT;H", m_blinkySource, 5, false);
        QCOMPARE(debugger.WatchExpressionParser::run(), 2);
        const quint32 address = addressOf(link, debugger.symbolName(), m_blinkySource, 5);
        QVERIFY(address != 0);
        QCOMPARE(debugger.resultSize(), 0);
        QVERIFY(idle(link));

        const QByteArray bytes = QByteArray::fromHex("78563412");
        QVERIFY(link.module().control(QString("poke %1 %2").arg(address, 0, 16).arg(QString::fromLatin1(bytes.toHex()))));
        QCOMPARE(read(link, address, 4), bytes);
        QCOMPARE(debugger.feedValue(0x12345678, 2), 0);
        QCOMPARE(debugger.numericResult().value, double(0x12345678));
        QVERIFY(link.close());
    }

    void longReadComesInChunks()
    {
        QByteArray pattern;
        // As 7 is odd, 256 bytes in a row are all different, so a byte lost or doubled within a
        // chunk shifts what follows and fails the comparison.
        for (int i = 0; i < 600; ++i)
            pattern.append(char(i * 7 + 3));
        Link link;
        QVERIFY(link.open({"profile P", "load " + m_watchProgram, "poke C0010000 " + QString::fromLatin1(pattern.toHex())}));
        QVERIFY(readStatus(link));
        OrvanDebugger &debugger = *link.debugger;
        QList<uint> progress;
        QCOMPARE(debugger.readFlashMemory(0, 4), 8); // no debug information yet
        debugger.loadDebugInfo(m_watchProgram);

        debugger.parse("BIG", m_watchSource, 1, false);
        QCOMPARE(debugger.WatchExpressionParser::run(), 5);
        QCOMPARE(debugger.valueInfo().layoutCount, 600);
        const quint32 address = addressOf(link, debugger.symbolName());
        QCOMPARE(address, 0xC0010000u);
        QCOMPARE(read(link, address, quint32(debugger.valueInfo().layoutCount), &progress), pattern);
        // The share read so far is rounded up: 256 of 600 bytes is 42.7 percent and gives 43, and
        // 512 is 85.3 percent and gives 86.
        QCOMPARE(progress, (QList<uint>{43, 86, 100}));
        const QStringList reads = link.module().received().filter(QRegularExpression("^!V"));
        // A read is split into chunks of at most 256 bytes, and the commands write address and
        // length in hexadecimal: 600 = 0x100 + 0x100 + 0x58.
        QCOMPARE(reads, (QStringList{"!Vc0010000,100;", "!Vc0010100,100;", "!Vc0010200,58;"}));

        // Unknown names answer at once with nothing.
        QSignalSpy found(&debugger, &OrvanDebugger::signalVariableAddr);
        // The request returns 0 although the name is unknown; only the zero address in the signal
        // tells the caller. The signal comes before the call returns, so no wait is needed.
        QCOMPARE(debugger.requestVariableAddress("NOSUCH", 1, m_watchSource, 0), 0);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0), (QList<QVariant>{0u, 0, 0u}));

        // The data flash of a plus device, cut at its end.
        const ModuleInfo info = debugger.moduleInfo();
        // A start past the end is refused with 7, while a length past the end is cut: two bytes
        // before the end, a request for 16 delivers 2.
        QCOMPARE(debugger.readFlashMemory(info.dataFlashSize + 1, 4), 7);
        QCOMPARE(read(link, 0, 0), QByteArray());
        QSignalSpy data(&debugger, &OrvanDebugger::signalEvaluateVariableData);
        QCOMPARE(debugger.readFlashMemory(info.dataFlashSize - 2, 16), 0);
        QVERIFY(waitFor([&] { return data.count() == 1; }));
        QCOMPARE(data.at(0).at(0).toByteArray().size(), 2);
        QVERIFY(idle(link));

        QSignalSpy active(&debugger, &OrvanDebugger::signalDebugSessionActive);
        debugger.clearDebugInfo();
        QCOMPARE(active.count(), 1);
        QCOMPARE(active.at(0).at(0).toBool(), false);
        QCOMPARE(debugger.readFlashMemory(0, 4), 8);
        QVERIFY(link.close());
    }

    // A module that answers with more bytes than asked: the read takes those asked for.
    void answerBeyondTheBytesAsked_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two bytes more") << "!M,01,02,03,04,05,06;" << QByteArray::fromHex("01020304");
        QTest::newRow("as many as asked") << "!M,01,02,03,04;" << QByteArray::fromHex("01020304");
        // A short answer still counts as data and not as an error, so whoever needs all the bytes
        // has to check the size of what arrives.
        QTest::newRow("fewer") << "!M,01,02;" << QByteArray::fromHex("0102");
    }
    void answerBeyondTheBytesAsked()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, bytes);
        Link link;
        QVERIFY(link.open({"profile P", "load " + m_watchProgram}));
        QVERIFY(readStatus(link));
        link.debugger->loadDebugInfo(m_watchProgram);
        QVERIFY(link.module().control("answer " + answer));
        QCOMPARE(read(link, 0xC0010000, 4), bytes);
        QVERIFY(link.close());
    }

    void refusedOrBrokenReads_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("timesOut");
        QTest::addColumn<int>("error");
        QTest::newRow("wrong security code") << "security 4711" << false << 0;
        QTest::newRow("answer without its end") << "answer !M,01,0" << true << 0;
        QTest::newRow("line closed mid-frame") << "at !V cut" << true << 0;
        QTest::newRow("parts without end") << "endless 60000 !M,01" << false << 1008;
    }
    void refusedOrBrokenReads()
    {
        QFETCH(QString, fault);
        QFETCH(bool, timesOut);
        QFETCH(int, error);
        Link link;
        QVERIFY(link.open({"profile P", "load " + m_watchProgram}));
        QVERIFY(readStatus(link));
        OrvanDebugger &debugger = *link.debugger;
        debugger.loadDebugInfo(m_watchProgram);
        QVERIFY(link.module().control(fault));
        QSignalSpy data(&debugger, &OrvanDebugger::signalEvaluateVariableData);
        QSignalSpy refused(&debugger, &OrvanDebugger::signalWrongSecurityCode);
        QSignalSpy failed(&debugger, &OrvanDebugger::signalFinalTimeout);
        QSignalSpy errors(&debugger, &OrvanDebugger::signalErrorCode);
        // These rows have to let the debugger's waits run out, so the scale goes down to 1 for
        // them. It is set before the read, and init() sets it again for the next row.
        if (timesOut)
            StateMachine::setWaitScale(1);
        // Three hundred bytes take more than one chunk of 256. Whatever the fault,
        // signalEvaluateVariableData must not appear, so part of a variable is never passed on as
        // the whole.
        QCOMPARE(debugger.readVariable(0xC0010000, 300), 0);
        QVERIFY(waitFor([&] { return failed.count() + errors.count() > 0; }));
        QVERIFY(idle(link));
        QCOMPARE(errors.isEmpty() ? 0 : errors.at(0).at(0).toInt(), error);
        QCOMPARE(data.count(), 0);
        QCOMPARE(refused.count(), fault.startsWith("security") ? 1 : 0);
        QVERIFY(link.close());
    }
};

QTEST_GUILESS_MAIN(TestDebugSession)
#include "tst_debugsession.moc"
