#include "AnswerWaits.h"
#include "ConsoleCompilerProcess.h"
#include "DebuggerLink.h"
#include "app/settings/IdeSettings.h"
#include "mainwindow/debug/BreakpointTransfer.h"
#include "module/DebugIntelligence.h"

#include <QFileInfo>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(DebugOperation)

// The whole breakpoint list sent to the simulated module during a session: what the module
// receives in which order, which breakpoints wait inactive and why, and that every end of a
// transfer leaves nothing pending and no answer connected.
class TestBreakpointTransfer : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_blinky;
    QString m_source;

    // A transfer over a session of the compiled example, with what it reports.
    struct Session
    {
        Link link;
        ControlState control;
        IdeSettings settings;
        std::unique_ptr<BreakpointTransfer> transfer;
        std::unique_ptr<QSignalSpy> logged;
        std::unique_ptr<QSignalSpy> deactivated;
        std::unique_ptr<QSignalSpy> stop;
        std::unique_ptr<QSignalSpy> ended;

        bool open(const QString &runFile)
        {
            if (!link.open({"profile T", "runfile " + runFile}))
                return false;
            OrvanDebugger &debugger = *link.debugger;
            QSignalSpy ready(&debugger, &OrvanDebugger::signalOrvanInfoReady);
            if (debugger.readModuleStatus() != 0 || !waitFor([&] { return ready.count() == 1; }) || !idle())
                return false;
            debugger.loadDebugInfo(runFile);
            transfer = std::make_unique<BreakpointTransfer>(debugger, control, settings);
            logged = std::make_unique<QSignalSpy>(transfer.get(), &BreakpointTransfer::signalLogInfo);
            deactivated = std::make_unique<QSignalSpy>(transfer.get(), &BreakpointTransfer::signalBreakpointsDeactivated);
            stop = std::make_unique<QSignalSpy>(transfer.get(), &BreakpointTransfer::signalStopDebugSession);
            ended = std::make_unique<QSignalSpy>(transfer.get(), &BreakpointTransfer::signalTransferEnded);
            return debugger.isDebugInfoValid();
        }
        bool idle()
        {
            return waitFor([&] { return !link.debugger->isBusy(); });
        }
        // Sends and waits for the end; false when it does not come.
        bool send(DebugOperation operation)
        {
            transfer->sendBreakpoints(operation);
            return waitFor([&] { return ended->count() == 1; }) && idle();
        }
        // The frames the module received from the transfer's clear on.
        QStringList frames() const
        {
            const QStringList all = link.process->received();
            return all.mid(all.lastIndexOf("!BX;"));
        }
        QStringList messages() const
        {
            QStringList texts;
            for (const QList<QVariant> &entry : *logged)
                texts << entry.at(0).toString() + QStringLiteral("|%1").arg(entry.at(2).toInt());
            return texts;
        }
    };

    Breakpoint at(int line, quint32 passCount = 1, bool enabled = true) const
    {
        Breakpoint breakpoint(QFileInfo(m_source), line);
        breakpoint.setPassCount(passCount);
        breakpoint.setEnabled(enabled);
        return breakpoint;
    }

    // The code address of a line, read from the run file's tables apart from the debugger.
    quint32 addressOf(int line) const
    {
        ModuleInfo info;
        info.typeChar = QLatin1Char('T');
        DebugIntelligence tables(m_blinky, info);
        Breakpoint breakpoint = at(line);
        tables.resolveLocation(breakpoint);
        return breakpoint.address();
    }

    static QString setFrame(quint32 address, quint32 passCount)
    {
        return QStringLiteral("!BS,%1,%2;").arg(address, 0, 16).arg(passCount, 0, 16);
    }

    // A stray answer after the end reaches no slot of the transfer.
    static void verifyNothingConnected(Session &session)
    {
        const int frames = session.link.process->received().size();
        emit session.link.debugger->signalCommandReady(0);
        emit session.link.debugger->signalFinalTimeout(QStringLiteral("stray"), true);
        QCOMPARE(session.ended->count(), 1);
        QCOMPARE(session.link.process->received().size(), frames);
        QCOMPARE(session.control.pendingDebugOperation, DebugOperation::None);
        QVERIFY(!session.transfer->isRunning());
    }

private slots:
    void init() { StateMachine::setWaitScale(answerWaits()); }

    void initTestCase()
    {
        qRegisterMetaType<DebugOperation>();
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::compileExample("blinky", m_dir.path());
        QVERIFY2(result.output.contains("Total number of errors: 0"), qPrintable(result.output));
        m_blinky = m_dir.filePath("blinky.ovr");
        m_source = m_dir.filePath("blinky.orv");
        // "count = count + 1", "WAIT_DURATION 250" and "END" have code, the comment has none.
        for (int line : {5, 6, 8})
            QVERIFY2(addressOf(line) != 0, qPrintable(QString::number(line)));
        QCOMPARE(addressOf(0), 0u);
    }

    // Only active breakpoints with code are set, with their pass counts; one without code
    // waits inactive and says so, one of a file outside the program stays as it is.
    void sendsActiveBreakpointsWithCode()
    {
        Session session;
        QVERIFY(session.open(m_blinky));
        Breakpoint elsewhere(QFileInfo(m_dir.filePath("elsewhere.orv")), 2);
        session.control.breakpoints = {at(5, 3), at(0), elsewhere, at(6, 1, false), at(8)};
        session.settings.stopOnRuntimeError = true;
        session.control.pendingDebugOperation = DebugOperation::None;

        QVERIFY(session.send(DebugOperation::BreakpointUpdate));
        QCOMPARE(session.frames(),
                 QStringList({"!BX;", "!BB;", setFrame(addressOf(5), 3), setFrame(addressOf(8), 1), "!BE;"}));
        QCOMPARE(session.ended->at(0).at(0).value<DebugOperation>(), DebugOperation::BreakpointUpdate);
        QCOMPARE(session.ended->at(0).at(1).toBool(), true);
        QCOMPARE(session.deactivated->count(), 1);
        QCOMPARE(session.deactivated->at(0).at(0).value<QList<int>>(), QList<int>({1}));
        QCOMPARE(session.messages(), QStringList({"1 breakpoint(s) cannot be set and changed to inactive state.|1"}));
        QVERIFY(!session.control.breakpoints.at(1).isEnabled());
        QVERIFY(session.control.breakpoints.at(2).isEnabled());
        QVERIFY(!session.control.breakpoints.at(2).isResolved());
        QCOMPARE(session.stop->count(), 0);
        verifyNothingConnected(session);

        // Without the runtime-error stop the module is told so; an empty list only clears.
        session.ended->clear();
        session.control.breakpoints.clear();
        session.settings.stopOnRuntimeError = false;
        QVERIFY(session.send(DebugOperation::SessionStart));
        QCOMPARE(session.frames(), QStringList({"!BX;", "!BN;", "!BE;"}));
        QCOMPARE(session.ended->at(0).at(0).value<DebugOperation>(), DebugOperation::SessionStart);
        verifyNothingConnected(session);
    }

    // A module that takes no more: the breakpoint it refused and those after it wait inactive,
    // the ones set stay set, and the breakpoints are enabled all the same.
    void fullModuleDeactivatesTheRest()
    {
        Session session;
        QVERIFY(session.open(m_blinky));
        session.control.breakpoints = {at(5), at(6), at(8)};
        // The second set request and its resends are answered with a module error.
        QVERIFY(session.link.module().control("at !BS, at !BS, status 31"));
        QVERIFY(session.send(DebugOperation::BreakpointUpdate));
        QCOMPARE(session.ended->at(0).at(1).toBool(), true);
        QCOMPARE(session.deactivated->at(0).at(0).value<QList<int>>(), QList<int>({1, 2}));
        QCOMPARE(session.messages(),
                 QStringList({"Maximum number of breakpoints reached. 2 breakpoint(s) changed to inactive state.|1"}));
        QVERIFY(session.control.breakpoints.at(0).isEnabled());
        QVERIFY(!session.control.breakpoints.at(1).isEnabled() && !session.control.breakpoints.at(2).isEnabled());
        QCOMPARE(session.frames().first(), QString("!BX;"));
        QCOMPARE(session.frames().last(), QString("!BE;"));
        QCOMPARE(session.frames().count(setFrame(addressOf(5), 1)), 1);
        QCOMPARE(session.frames().count(setFrame(addressOf(8), 1)), 0);
        verifyNothingConnected(session);
    }

    // A clear the debugger does not take ends the transfer at once, with the reason.
    void refusedClearEndsTheTransfer()
    {
        Session session;
        QVERIFY(session.open(m_blinky));
        session.control.breakpoints = {at(5)};
        QCOMPARE(session.link.debugger->readModuleStatus(), 0);
        session.transfer->sendBreakpoints(DebugOperation::BreakpointUpdate);
        QCOMPARE(session.ended->count(), 1);
        QCOMPARE(session.ended->at(0).at(1).toBool(), false);
        QCOMPARE(session.messages().size(), 1);
        QVERIFY2(session.messages().at(0).startsWith("The breakpoints could not be sent to the module. ("),
                 qPrintable(session.messages().at(0)));
        QVERIFY(session.idle());
        QVERIFY(!session.link.process->received().contains("!BX;"));
        verifyNothingConnected(session);
    }
};

QTEST_MAIN(TestBreakpointTransfer)
#include "tst_breakpointtransfer.moc"
