#include "ConsoleCompilerProcess.h"
#include "DebugSessionRig.h"
#include "IsolatedHome.h"
#include "module/ErrorCodes.h"
#include "views/OrvanViewBreakpoints.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace CompileTestFiles;

// The debug session of the window against the module simulator on a pseudo-terminal: starting
// (with compile and download when needed), attaching and stopping; the run-control actions with
// the instruction pointer, the program state and the enable table; the stop events; breakpoint
// changes during a session; and requests that must never leave the window busy.
class TestOrvanIDEDebug : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_programs;
    QString m_source;
    QString m_runFile;
    RunFileLines m_lines;

    static QString setFrame(quint32 address, quint32 passCount)
    {
        return QStringLiteral("!BS,%1,%2;").arg(address, 0, 16).arg(passCount, 0, 16);
    }

    // A session over the compiled example on a module that holds it.
    bool openSession(DebugSessionRig &rig, const QStringList &extraSwitches = {},
                     const IdeSettings &settings = compileSettings())
    {
        if (!rig.open(QStringList{"profile T", "load " + m_runFile, "runfile " + m_runFile} + extraSwitches, 100, settings)
            || !rig.waitConnected() || !rig.window->loadFile(m_source, 0))
            return false;
        // A start on two loaded cores can take its time to come to rest; a failure shows the log.
        if (rig.start() && rig.logged(QStringLiteral("Debug session started.")) && rig.waitAtRest(120000))
            return true;
        qWarning("the session did not start and come to rest; the log:\n%s", qPrintable(rig.messages().join('\n')));
        return false;
    }

    // The pointer stands on the line of the address the module reported last.
    bool pointerOnReportedLine(DebugSessionRig &rig) const
    {
        const qint64 address = rig.lastReportedAddress();
        return address >= 0 && m_lines.lineOfAddress.contains(quint32(address))
               && rig.pointerLine() == m_lines.lineOfAddress.value(quint32(address));
    }

    // The compile date and time a run file carries, read with the compiler library's reader.
    static QDateTime compileStamp(const QString &runFile)
    {
        QFile file(runFile);
        RunFile::Contents contents;
        if (!file.open(QIODevice::ReadOnly) || !RunFile::read(file.readAll(), contents, nullptr))
            return QDateTime();
        const auto two = [](const QByteArray &digits, int at) { return digits.mid(at, 2).toInt(); };
        const QByteArray &date = contents.dateDigits;
        const QByteArray &time = contents.timeDigits;
        return QDateTime(QDate(2000 + two(date, 4), two(date, 2), two(date, 0)),
                         QTime(two(time, 0), two(time, 2), two(time, 4)), Qt::LocalTime);
    }
    static bool setModified(const QString &path, const QDateTime &time)
    {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
    }

    static void toggle(DebugSessionRig &rig, int line) { rig.window->currentEditor()->slotMarginClicked(1, line, Qt::NoModifier); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        const QString failed = compiledBlinkyOlderThanItsRunFile(m_programs.path());
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_source = m_programs.filePath(QStringLiteral("blinky.orv"));
        m_runFile = m_programs.filePath(QStringLiteral("blinky.ovr"));
        QVERIFY(m_lines.read(m_runFile));
        // "count = count + 1" and "WAIT_DURATION 250" have code, the comment has none.
        QVERIFY(m_lines.addressOfLine.contains(5) && m_lines.addressOfLine.contains(6));
        QVERIFY(!m_lines.addressOfLine.contains(0));
        RunControl::setStepWatchdogInterval(1000);
    }

    // A fresh copy without run file: compiled, downloaded, every breakpoint sent after the
    // clear and the runtime-error stop, enabled, and one step made; Stop then sends nothing.
    void startOnFreshCopyAndStop()
    {
        QTemporaryDir folder;
        const QString source = write(folder.filePath(QStringLiteral("blinky.orv")),
                                     read(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv")));
        QVERIFY(!source.isEmpty());
        const QString runFile = folder.filePath(QStringLiteral("blinky.ovr"));
        DebugSessionRig rig;
        QVERIFY(rig.open({"profile T", "runfile " + runFile}));
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.window->loadFile(source, 0));
        toggle(rig, 5);
        toggle(rig, 6);
        const int before = rig.module->received().size();
        QVERIFY(rig.start());
        QVERIFY2(rig.logged(QStringLiteral("Debug session started.")), qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.waitAtRest());
        QVERIFY(rig.module->waitForLine(QStringLiteral("download ok"), scaledTimeout(10000)));
        RunFileLines lines;
        QVERIFY(lines.read(runFile));

        const QStringList sent = rig.receivedSince(before);
        const int clear = sent.indexOf(QStringLiteral("!BX;"));
        QVERIFY2(clear > sent.indexOf(QRegularExpression(QStringLiteral("^!DA,"))), qPrintable(sent.join(' ')));
        QCOMPARE(sent.mid(clear, 6), (QStringList{"!BX;", "!BB;", setFrame(lines.addressOfLine.value(5), 1),
                                                  setFrame(lines.addressOfLine.value(6), 1), "!BE;", "!S,7f,1;"}));
        QVERIFY(rig.window->windowTitle().endsWith(QStringLiteral("    Debugging: blinky.orv")));
        QCOMPARE(rig.programState(), QStringLiteral("Stopped"));
        QVERIFY(rig.pointerLine() >= 0);
        QCOMPARE(rig.enabledActions(), QStringLiteral("111110"));
        QVERIFY(rig.action("actionStop_debug_session")->isEnabled());

        const int beforeStop = rig.module->received().size();
        rig.action("actionStop_debug_session")->trigger();
        QVERIFY(rig.logged(QStringLiteral("Debug session stopped.")));
        QVERIFY(!rig.window->windowTitle().contains(QStringLiteral("Debugging")));
        QCOMPARE(rig.programState(), QString());
        QCOMPARE(rig.pointerLine(), -1);
        QCOMPARE(rig.enabledActions(), QStringLiteral("000000"));
        QVERIFY(rig.pingResumes());
        QCOMPARE(rig.receivedSince(beforeStop).filter(QRegularExpression(QStringLiteral("^!(?!M;)"))), QStringList());
        QVERIFY(rig.waitFor([&] { return rig.action("actionStart_debug_session")->isEnabled(); }));
    }

    // A start compiles again only a source changed after its program's compile stamp, which
    // holds whole seconds: a source saved within that second counts as compiled when the program
    // file was written after it; a source the start itself saves is compiled.
    void startCompilesOnlyAChangedSource_data()
    {
        QTest::addColumn<int>("sourceAfterStamp"); // milliseconds
        QTest::addColumn<int>("programAfterStamp");
        QTest::addColumn<bool>("editedAtStart");
        QTest::addColumn<bool>("compiles");
        QTest::newRow("saved in the stamp's second, before the program") << 300 << 800 << false << false;
        QTest::newRow("saved in the stamp's second, after the program") << 800 << 300 << false << true;
        QTest::newRow("saved a second after the stamp") << 1300 << 1800 << false << true;
        QTest::newRow("saved by the start") << -10000 << 0 << true << true;
    }
    void startCompilesOnlyAChangedSource()
    {
        QFETCH(int, sourceAfterStamp);
        QFETCH(int, programAfterStamp);
        QFETCH(bool, editedAtStart);
        QFETCH(bool, compiles);
        QTemporaryDir folder;
        const ConsoleCompilerProcess::Result example = ConsoleCompilerProcess::compileExample("blinky", folder.path());
        QVERIFY2(example.output.contains("Total number of errors: 0"), qPrintable(example.output));
        const QString source = folder.filePath(QStringLiteral("blinky.orv"));
        const QString runFile = folder.filePath(QStringLiteral("blinky.ovr"));
        const QDateTime stamp = compileStamp(runFile);
        QVERIFY(stamp.isValid());
        QVERIFY(setModified(source, stamp.addMSecs(sourceAfterStamp)));
        QVERIFY(setModified(runFile, stamp.addMSecs(programAfterStamp)));

        DebugSessionRig rig;
        QVERIFY(rig.open({"profile T", "load " + runFile, "runfile " + runFile}));
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.window->loadFile(source, 0));
        if (editedAtStart) {
            rig.window->currentEditor()->append(QStringLiteral("' one more line\r\n"));
            rig.window->boxAnswer = QMessageBox::Save;
        }
        // A compile of the start gets a stamp of its own, which the module's program does not have.
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime() > stamp.addSecs(2), 10000);
        QSignalSpy compiled(rig.window.get(), &OrvanIDE::signalCompileFinished);
        const int before = rig.module->received().size();
        QVERIFY2(rig.start() && rig.logged(QStringLiteral("Debug session started.")),
                 qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.waitAtRest());
        QCOMPARE(compiled.count(), compiles ? 1 : 0);
        // The module held the program as it was: only a new compile is downloaded.
        QCOMPARE(rig.receivedSince(before).filter(QRegularExpression(QStringLiteral("^!DA,"))).isEmpty(), !compiles);
        QCOMPARE(compileStamp(runFile) != stamp, compiles);
    }

    // A start whose compile fails ends there, and the next compile does not take it up again.
    void failedCompileEndsTheStart()
    {
        QTemporaryDir folder;
        const QString source = write(folder.filePath(QStringLiteral("blinky.orv")), "TASK MAIN\n  LONG count\n  count = = 2\nEND\n");
        QVERIFY(!source.isEmpty());
        DebugSessionRig rig;
        QVERIFY(rig.open({"profile T", "runfile " + folder.filePath(QStringLiteral("blinky.ovr"))}));
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.window->loadFile(source, 0));
        QSignalSpy failed(rig.window.get(), &OrvanIDE::signalCompileFailed);
        rig.action("actionStart_debug_session")->trigger();
        QVERIFY(rig.waitFor([&] { return failed.count() == 1; }, 120000));
        QVERIFY(rig.waitFor([&] { return rig.action("actionStart_debug_session")->isEnabled() && rig.atRest(); }));
        QVERIFY(!rig.window->debugger().isDebugInfoValid());

        write(source, read(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv")));
        QVERIFY(!rig.window->closeEditorTab(0));
        QVERIFY(rig.window->loadFile(source, 0));
        QSignalSpy finished(rig.window.get(), &OrvanIDE::signalCompileFinished);
        const int before = rig.module->received().size();
        rig.action("actionCompile")->trigger();
        QVERIFY(rig.waitFor([&] { return finished.count() == 1; }, 120000));
        QVERIFY(rig.pingResumes());
        QVERIFY(!rig.window->debugger().isDebugInfoValid());
        QVERIFY(!rig.logged(QStringLiteral("Debug session started.")));
        QCOMPARE(rig.receivedSince(before).filter(QRegularExpression(QStringLiteral("^!(E,|DA,|BX|S,)"))), QStringList());
    }

    // A module that takes only one of three breakpoints: the other two wait inactive, the
    // message counts them, the view's check boxes follow, and the session starts all the same.
    void fullModuleRefusesTheSecondBreakpoint()
    {
        DebugSessionRig rig;
        QVERIFY(rig.open({"profile T", "load " + m_runFile, "runfile " + m_runFile, "at !BS, at !BS, status 31"}));
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.window->loadFile(m_source, 0));
        for (int line : {3, 5, 6})
            toggle(rig, line);
        rig.window->showBreakpointsView(true);
        QVERIFY(rig.start());
        QVERIFY2(rig.logged(QStringLiteral("Debug session started.")), qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.logged(QStringLiteral("Maximum number of breakpoints reached. 2 breakpoint(s) changed to inactive state.")));
        OrvanEditor *editor = rig.window->currentEditor();
        QVERIFY(editor->markersAtLine(3) & (1 << OrvanEditor::BreakpointMarker));
        for (int line : {5, 6})
            QVERIFY(editor->markersAtLine(line) & (1 << OrvanEditor::DisabledBreakpointMarker));
        auto *view = rig.window->findChild<OrvanViewBreakpoints *>();
        QVERIFY(view);
        QCOMPARE(view->item(0, 0)->checkState(), Qt::Checked);
        QCOMPARE(view->item(1, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(view->item(2, 0)->checkState(), Qt::Unchecked);
        QVERIFY(rig.waitAtRest());
    }

    // Attach: a module with another program asks first, and a No leaves it untouched; a module
    // with this program is neither reset nor written, only asked for its program state.
    void attach_data()
    {
        QTest::addColumn<bool>("programOnModule");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("state");
        QTest::newRow("another program, cancelled")
            << false << "Attach cancelled, the program in the module was not touched."
            << "";
        QTest::newRow("this program, stopped") << true << "Debug session started."
                                               << "Stopped";
    }
    void attach()
    {
        QFETCH(bool, programOnModule);
        QFETCH(QString, expected);
        QFETCH(QString, state);
        DebugSessionRig rig;
        QStringList switches{"profile T", "runfile " + m_runFile};
        if (programOnModule)
            switches << "load " + m_runFile;
        QVERIFY(rig.open(switches));
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.window->loadFile(m_source, 0));
        rig.window->boxAnswer = QMessageBox::No;
        const int before = rig.module->received().size();
        QVERIFY(rig.start("actionAttach_to_running_system"));
        QVERIFY2(rig.logged(expected), qPrintable(rig.messages().join('\n')));
        QCOMPARE(rig.window->boxes.size(), programOnModule ? 0 : 1);
        QVERIFY(rig.waitFor([&] { return rig.programState() == state; }));
        const QStringList sent = rig.receivedSince(before);
        // Neither erased, written, reset, stepped nor started.
        QCOMPARE(sent.filter(QRegularExpression(QStringLiteral("^!(E,|DA,|DI|S,|T,)"))), QStringList());
        QCOMPARE(sent.contains(QStringLiteral("!YP;")), programOnModule);
        if (!programOnModule) {
            QVERIFY(rig.waitFor([&] { return rig.action("actionStart_debug_session")->isEnabled(); }));
            QVERIFY(!rig.window->debugger().isDebugInfoValid());
        }
    }

    // Each run-control action: the module's report moves the pointer, the label and the enable
    // table follow the program's state.
    void runControl_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("message");
        QTest::newRow("step") << QStringList{"actionStep"} << "Stopped"
                              << "111110"
                              << "";
        QTest::newRow("step over") << QStringList{"actionStep_over"} << "Stopped"
                                   << "111110"
                                   << "";
        QTest::newRow("step in task") << QStringList{"actionStep_in_task"} << "Stopped"
                                      << "111110"
                                      << "";
        QTest::newRow("run") << QStringList{"actionRun"} << "Running"
                             << "000001"
                             << "Orvan BASIC-Program is running.";
        QTest::newRow("run, pause") << QStringList{"actionRun", "actionPause"} << "Stopped"
                                    << "111110"
                                    << "Orvan BASIC-Program is paused.";
        QTest::newRow("reset") << QStringList{"actionReset"} << "Stopped"
                               << "111110"
                               << "Orvan resetted.";
        QTest::newRow("restart") << QStringList{"actionRestart"} << "Running"
                                 << "000001"
                                 << "Orvan BASIC-Program restarted.";
        QTest::newRow("run to cursor") << QStringList{"actionRun_to_cursor"} << "Stopped"
                                       << "111110"
                                       << "Breakpoint occurred.";
    }
    void runControl()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, state);
        QFETCH(QString, enabled);
        QFETCH(QString, message);
        DebugSessionRig rig;
        QVERIFY(openSession(rig));
        QVERIFY(pointerOnReportedLine(rig));
        // The module held the program: the start reset it, and says so.
        const QString resetting = QStringLiteral("Resetting Orvan...");
        QCOMPARE(rig.messages().count(resetting), 1);
        // Run to cursor aims at "WAIT_DURATION 250".
        rig.window->currentEditor()->setCursorPosition(6, 0);
        for (const QString &name : actions) {
            const int reports = rig.reportCount();
            const bool stops = state == QLatin1String("Stopped") || name == QLatin1String("actionPause");
            QVERIFY2(rig.actionOf(name)->isEnabled(), qPrintable(name));
            rig.actionOf(name)->trigger();
            if (stops && name != QLatin1String("actionRun"))
                QVERIFY(rig.waitFor([&] { return rig.reportCount() > reports && rig.atRest() && pointerOnReportedLine(rig); }));
            QVERIFY(rig.waitAtRest());
        }
        if (!message.isEmpty())
            QVERIFY2(rig.waitFor([&] { return rig.logged(message); }), qPrintable(rig.messages().join('\n')));
        QCOMPARE(rig.programState(), state);
        QCOMPARE(rig.enabledActions(), enabled);
        const int resets = actions.count(QStringLiteral("actionReset")) + actions.count(QStringLiteral("actionRestart"));
        QCOMPARE(rig.messages().count(resetting), 1 + resets);
        if (state == QLatin1String("Running"))
            QCOMPARE(rig.pointerLine(), -1);
        else
            QVERIFY(pointerOnReportedLine(rig));
        if (actions.contains(QStringLiteral("actionRun_to_cursor"))) {
            QCOMPARE(rig.pointerLine(), 6);
            // The temporary breakpoint went with the stop: the module is told the list without it.
            QVERIFY(rig.waitFor([&] { return rig.module->received().last() == QLatin1String("!BE;"); }));
            const QStringList sent = rig.module->received();
            QCOMPARE(sent.mid(sent.lastIndexOf(QStringLiteral("!BX;"))), (QStringList{"!BX;", "!BB;", "!BE;"}));
        }
    }

    // The module's stop events as the window shows them.
    void stopEvents_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("breakpoint") << QStringList() << "actionRun"
                                    << "Breakpoint occurred."
                                    << "Stopped"
                                    << "111110";
        QTest::newRow("runtime error") << QStringList{"runtime 0A"} << "actionRun"
                                       << "Orvan runtime error " + moduleRuntimeErrorText(10)
                                       << "Stopped: runtime error"
                                       << "111110";
        QTest::newRow("unknown runtime error") << QStringList{"runtime C8"} << "actionStep"
                                               << "Orvan runtime error ??: unknown runtime error"
                                               << "Stopped: runtime error"
                                               << "111110";
        QTest::newRow("waiting for the task")
            << QStringList{"hold"} << "actionStep_over"
            << "The step is being executed as soon as the task runs its next instruction. In an interrupt task this "
               "can take a while. \"Pause\" stops the program right away."
            << "Running: waiting for the task"
            << "000001";
    }
    void stopEvents()
    {
        QFETCH(QStringList, switches);
        QFETCH(QString, actionName);
        QFETCH(QString, message);
        QFETCH(QString, state);
        QFETCH(QString, enabled);
        DebugSessionRig rig;
        QVERIFY(openSession(rig));
        toggle(rig, 6);
        QVERIFY(rig.waitAtRest());
        for (const QString &line : switches)
            QVERIFY(rig.module->control(line));
        rig.actionOf(actionName)->trigger();
        QVERIFY2(rig.waitFor([&] { return rig.logged(message) && rig.programState() == state; }),
                 qPrintable(rig.messages().join('\n') + "\n" + rig.programState()));
        QVERIFY(rig.waitAtRest());
        QCOMPARE(rig.enabledActions(), enabled);
        if (state.startsWith(QLatin1String("Running"))) {
            // The pointer is gone while the step waits; Pause ends the wait with a stop.
            QCOMPARE(rig.pointerLine(), -1);
            rig.action("actionPause")->trigger();
            QVERIFY(rig.waitFor([&] { return rig.programState() == QLatin1String("Stopped") && rig.atRest(); }));
            QCOMPARE(rig.enabledActions(), QStringLiteral("111110"));
        }
        QVERIFY(pointerOnReportedLine(rig));
        if (actionName == QLatin1String("actionRun") && switches.isEmpty())
            QCOMPARE(rig.pointerLine(), 6);
    }

    // A breakpoint set, moved off or disabled during a session reaches the module at once.
    void breakpointChangeDuringSession()
    {
        DebugSessionRig rig;
        QVERIFY(openSession(rig));
        toggle(rig, 5);
        QVERIFY(rig.waitFor([&] { return rig.module->received().last() == QLatin1String("!BE;"); }));
        QStringList sent = rig.module->received();
        QCOMPARE(sent.mid(sent.lastIndexOf(QStringLiteral("!BX;"))),
                 (QStringList{"!BX;", "!BB;", setFrame(m_lines.addressOfLine.value(5), 1), "!BE;"}));
        QVERIFY(rig.waitAtRest());
        const int before = rig.module->received().size();
        toggle(rig, 5);
        QVERIFY(rig.waitFor([&] { return rig.receivedSince(before).contains(QStringLiteral("!BE;")); }));
        QCOMPARE(rig.receivedSince(before), (QStringList{"!BX;", "!BB;", "!BE;"}));
    }

    // A step while a step waits is refused as busy and changes nothing; Reset ends the waiting
    // step, and the window takes every request again.
    void busyNeverSticks()
    {
        DebugSessionRig rig;
        QVERIFY(openSession(rig));
        QVERIFY(rig.module->control("hold"));
        rig.action("actionStep")->trigger();
        QVERIFY(!rig.action("actionStep")->isEnabled());
        const int before = rig.messages().size();
        rig.window->on_actionStep_triggered();
        rig.window->on_actionRun_triggered();
        QCOMPARE(rig.messages().mid(before), (QStringList{"Orvan busy.", "Orvan busy."}));
        // Reset ends the step that does not finish before it resets. It waits for the step's
        // watchdog, by which time the module has confirmed the step: an answer still on its way
        // when the queue is emptied would be taken for the reset's.
        QVERIFY(rig.waitFor([&] { return rig.programState() == QLatin1String("Running: waiting for the task"); }));
        rig.action("actionReset")->trigger();
        QVERIFY(rig.waitFor([&] { return rig.logged(QStringLiteral("Orvan resetted.")) && rig.atRest(); }));
        QCOMPARE(rig.programState(), QStringLiteral("Stopped"));
        for (const char *name : {"actionStep", "actionStep_over", "actionReset"}) {
            const int reports = rig.reportCount();
            rig.action(name)->trigger();
            QVERIFY2(rig.waitFor([&] { return rig.reportCount() > reports && rig.atRest(); }), name);
        }
        QVERIFY(!rig.messages().mid(before + 2).contains(QStringLiteral("Orvan busy.")));
    }

    // Run to cursor: outside the program nothing starts; on a line without code the program
    // runs without a stop; on a line with an inactive breakpoint it runs past it, and no
    // temporary breakpoint is sent.
    void runToCursorCases_data()
    {
        QTest::addColumn<bool>("otherFile");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("inactiveBreakpoint");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("state");
        QTest::newRow("file outside the program") << true << 1 << false
                                                  << "Source file does not belong to the active project."
                                                  << "Stopped";
        QTest::newRow("line without code") << false << 0 << false
                                           << "No executable code at the current cursor position."
                                           << "Running";
        QTest::newRow("inactive breakpoint") << false << 6 << true << "Orvan BASIC-Program is running."
                                             << "Running";
    }
    void runToCursorCases()
    {
        QFETCH(bool, otherFile);
        QFETCH(int, line);
        QFETCH(bool, inactiveBreakpoint);
        QFETCH(QString, message);
        QFETCH(QString, state);
        DebugSessionRig rig;
        QVERIFY(openSession(rig));
        if (inactiveBreakpoint) {
            toggle(rig, line);
            QVERIFY(rig.waitAtRest());
            rig.window->currentEditor()->setCursorPosition(line, 0);
            rig.window->currentEditor()->slotEnableDisableBreakpoint();
            QVERIFY(rig.waitAtRest());
        }
        if (otherFile) {
            QTemporaryDir folder;
            const QString other = write(folder.filePath(QStringLiteral("other.orv")), "TASK MAIN\n  WAIT_DURATION 1\nEND\n");
            QVERIFY(rig.window->loadFile(other, 0));
        }
        rig.window->currentEditor()->setCursorPosition(line, 0);
        const int before = rig.module->received().size();
        rig.action("actionRun_to_cursor")->trigger();
        QVERIFY2(rig.waitFor([&] { return rig.logged(message) && rig.atRest(); }), qPrintable(rig.messages().join('\n')));
        QCOMPARE(rig.programState(), state);
        const QStringList sent = rig.receivedSince(before);
        QCOMPARE(sent.contains(QStringLiteral("!S,7f,-1;")), state == QLatin1String("Running"));
        QCOMPARE(sent.filter(QRegularExpression(QStringLiteral("^!BS,"))), QStringList());
    }

    // "Allow interrupts while debugging" without a session only keeps the setting; during one
    // each change reaches the module at once.
    void interruptsWhileDebugging()
    {
        DebugSessionRig rig;
        QVERIFY(rig.open({"profile T", "load " + m_runFile, "runfile " + m_runFile}));
        QVERIFY(rig.waitConnected());
        QAction *allow = rig.action("actionAllow_interrupts_while_debugging");
        allow->setChecked(!allow->isChecked());
        allow->setChecked(false);
        QVERIFY(!rig.window->settings().allowInterrupts);
        QVERIFY(rig.window->loadFile(m_source, 0));
        QVERIFY(rig.start());
        QVERIFY(rig.waitAtRest());
        QVERIFY(rig.module->received().filter(QRegularExpression(QStringLiteral("^!P,i,"))).isEmpty());
        const int before = rig.module->received().size();
        allow->setChecked(true);
        QVERIFY(rig.waitFor([&] { return rig.receivedSince(before).contains(QStringLiteral("!P,i,$15;")); }));
        const int enabled = rig.module->received().size();
        QVERIFY(rig.logged(QStringLiteral("Interrupts while debugging: enabled.")));
        QVERIFY(rig.window->settings().allowInterrupts);
        allow->setChecked(false);
        QVERIFY(rig.waitFor([&] {
            return !rig.receivedSince(enabled).filter(QRegularExpression(QStringLiteral("^!P,i,\\$0+;$"))).isEmpty();
        }));
        QVERIFY(rig.logged(QStringLiteral("Interrupts while debugging: disabled.")));
    }

    // A start that cannot go on says why, sends nothing to the module and leaves Start usable.
    void startRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("switch_");
        QTest::addColumn<QString>("message");
        QTest::newRow("no tab") << ""
                                << ""
                                << "Error while initializing debug session: Choose a ORV file to start a debug session.";
        QTest::newRow("not an ORV file") << "notes.txt"
                                         << ""
                                         << "Error while initializing debug session: Choose a ORV file to start a debug session.";
        QTest::newRow("module gone") << "blinky.orv"
                                     << "vanish"
                                     << "Error while initializing debug session: No Orvan connected.";
    }
    void startRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, switch_);
        QFETCH(QString, message);
        DebugSessionRig rig;
        // A module that is gone is reached through a link that goes with it: the freed terminal's
        // name could be taken by another test's module, which would answer in its place.
        if (!switch_.isEmpty())
            rig.linkDir = std::make_unique<QTemporaryDir>();
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(rig.waitConnected());
        if (!switch_.isEmpty()) {
            QVERIFY(rig.module->control(switch_));
            QVERIFY(QFile::remove(rig.portPath()));
            QVERIFY(rig.waitFor([&] { return rig.portLabel() == "No " + rig.portPath() + "!"; }));
        }
        if (!file.isEmpty()) {
            const QString path = file.endsWith(QLatin1String(".orv")) ? m_source : write(m_programs.filePath(file), "notes\n");
            QVERIFY(rig.window->loadFile(path, 0));
        }
        const int before = rig.module->received().size();
        rig.window->on_actionStart_debug_session_triggered();
        QVERIFY2(rig.logged(message), qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.waitAtRest());
        QVERIFY(!rig.window->debugger().isDebugInfoValid());
        // Without a module the detection goes on; with one only the ping follows.
        if (switch_.isEmpty()) {
            QCOMPARE(rig.receivedSince(before).filter(QRegularExpression(QStringLiteral("^!(?!M;)"))), QStringList());
            QVERIFY(rig.waitFor([&] { return rig.action("actionStart_debug_session")->isEnabled(); }));
        }
    }

    // The pointer's file closed during a stop: the next stop opens it again in the active view
    // and marks the reported line; stopping the session then clears nothing that is gone.
    void pointerReopensClosedFile()
    {
        DebugSessionRig rig;
        QVERIFY(openSession(rig));
        QVERIFY(!rig.window->closeEditorTab(rig.window->currentTabWidget()->currentIndex()));
        QCOMPARE(rig.window->currentTabWidget()->count(), 0);
        const int reports = rig.reportCount();
        rig.action("actionStep")->trigger();
        QVERIFY(rig.waitFor([&] { return rig.reportCount() > reports && rig.atRest(); }));
        QVERIFY(rig.waitFor([&] { return rig.window->currentTabWidget()->count() == 1; }));
        QCOMPARE(QFileInfo(rig.window->currentEditor()->fileName()).fileName(), QStringLiteral("blinky.orv"));
        QVERIFY(pointerOnReportedLine(rig));
        rig.action("actionStop_debug_session")->trigger();
        QCOMPARE(rig.pointerLine(), -1);
    }

    // The module gone in the middle of a session: the session ends and nothing stays busy.
    void vanishedModuleEndsTheSession()
    {
        DebugSessionRig rig;
        rig.linkDir = std::make_unique<QTemporaryDir>();
        QVERIFY(openSession(rig));
        QVERIFY(rig.module->control("vanish"));
        QVERIFY(QFile::remove(rig.portPath()));
        rig.action("actionStep")->trigger();
        QVERIFY(rig.waitFor([&] { return !rig.window->debugger().isDebugInfoValid(); }));
        QVERIFY(rig.logged(QStringLiteral("The connection to the module was lost, the debug session was ended.")));
        QVERIFY(rig.logged(QStringLiteral("Debug session stopped.")));
        QCOMPARE(rig.programState(), QString());
        QCOMPARE(rig.enabledActions(), QStringLiteral("000000"));
        const int before = rig.messages().size();
        rig.window->on_actionStep_triggered();
        QCOMPARE(rig.messages().mid(before), QStringList{"No active debug session."});
    }
};

QTEST_MAIN(TestOrvanIDEDebug)
#include "tst_orvanidedebug.moc"
