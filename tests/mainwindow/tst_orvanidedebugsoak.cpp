#include "ConsoleCompilerProcess.h"
#include "DebugSessionRig.h"
#include "IsolatedHome.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// A long session of random user actions against the module simulator: steps, runs, pauses,
// resets, runs to the cursor, breakpoint toggles, line edits, a line with a breakpoint removed,
// and steps that wait for their task. Every action must be answered within its bound (the window
// back at rest), nothing may crash, and the window must still start a session at the end. The
// seed is printed and can be given again with ORVAN_DEBUG_SOAK_SEED; ORVAN_DEBUG_SOAK_ACTIONS
// sets the number of actions, ORVAN_DEBUG_SOAK_TRACE lists them as they are made.
class TestOrvanIDEDebugSoak : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_programs;

    static int environmentNumber(const char *name, int fallback)
    {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        return ok && value > 0 ? value : fallback;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
    }

    void randomActions()
    {
        const QString failed = compiledBlinkyOlderThanItsRunFile(m_programs.path());
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString source = m_programs.filePath(QStringLiteral("blinky.orv"));
        const QString runFile = m_programs.filePath(QStringLiteral("blinky.ovr"));

        const quint32 seed = quint32(environmentNumber("ORVAN_DEBUG_SOAK_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
        const int count = environmentNumber("ORVAN_DEBUG_SOAK_ACTIONS", 1000);
        const bool trace = qEnvironmentVariableIsSet("ORVAN_DEBUG_SOAK_TRACE");
        qInfo("seed %u, %d actions", seed, count);
        QRandomGenerator random(seed);
        RunControl::setStepWatchdogInterval(300);

        DebugSessionRig rig;
        QVERIFY(rig.open({"profile T", "load " + runFile, "runfile " + runFile}));
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.window->loadFile(source, 0));
        rig.window->boxAnswer = QMessageBox::Ignore;
        QVERIFY(rig.start());
        QVERIFY2(rig.waitAtRest(), qPrintable(rig.messages().join('\n')));
        // The module's answers are waited for as long as on a real line, so that a request the
        // module leaves unanswered fails in time and the window has to recover from it.
        StateMachine::setWaitScale(2.0 * timeoutScale());

        const QStringList runActions{"actionStep", "actionStep_over", "actionStep_in_task", "actionRun",
                                     "actionPause", "actionRun_to_cursor", "actionReset", "actionRestart"};
        QMap<QString, int> done;
        QMap<QString, QVector<qint64>> times;
        const int bound = scaledTimeout(20000);
        for (int i = 0; i < count; ++i) {
            OrvanEditor *editor = rig.window->currentEditor();
            QVERIFY2(editor, qPrintable(QStringLiteral("action %1: no editor").arg(i)));
            const int lines = editor->lines();
            const int pick = int(random.bounded(100));
            QString kind;
            QElapsedTimer clock;
            clock.start();
            if (!rig.window->debugger().isDebugInfoValid()) {
                kind = QStringLiteral("start session");
                rig.action("actionStart_debug_session")->trigger();
            } else if (pick < 55) {
                // Mostly what the user can click, now and then a shortcut of a disabled action.
                QStringList offered;
                for (const QString &name : runActions) {
                    if (rig.action(qPrintable(name))->isEnabled() || random.bounded(10) == 0)
                        offered << name;
                }
                if (offered.isEmpty())
                    offered = runActions;
                kind = offered.at(int(random.bounded(offered.size())));
                if (kind == QLatin1String("actionRun_to_cursor"))
                    editor->setCursorPosition(int(random.bounded(lines)), 0);
                // The window's own handler, as a shortcut reaches it even while the action is disabled.
                QVERIFY(QMetaObject::invokeMethod(rig.window.get(), qPrintable(QStringLiteral("on_%1_triggered").arg(kind))));
            } else if (pick < 62 && rig.action("actionStep")->isEnabled() && !rig.window->debugger().isBusy()) {
                // A step that waits for its task until the next pause.
                kind = QStringLiteral("held step");
                QVERIFY(rig.module->control(QStringLiteral("hold")));
                rig.action("actionStep")->trigger();
            } else if (pick < 82 && pick >= 62) {
                kind = QStringLiteral("toggle breakpoint");
                editor->slotMarginClicked(1, int(random.bounded(lines)), Qt::NoModifier);
            } else if (pick < 87) {
                kind = QStringLiteral("enable or disable breakpoint");
                editor->setCursorPosition(int(random.bounded(lines)), 0);
                editor->slotEnableDisableBreakpoint();
            } else if (pick < 95) {
                kind = QStringLiteral("line edit");
                const int line = int(random.bounded(lines));
                if (random.bounded(2) == 0 || lines < 6)
                    editor->insertAt(QStringLiteral("  ' note\n"), line, 0);
                else {
                    editor->setSelection(line, 0, line + 1, 0);
                    editor->removeSelectedText();
                }
            } else {
                // A line that holds a breakpoint disappears under it.
                kind = QStringLiteral("vanished line");
                int line = editor->markerFindNext(0, (1 << OrvanEditor::BreakpointMarker)
                                                         | (1 << OrvanEditor::DisabledBreakpointMarker));
                if (line < 0) {
                    line = int(random.bounded(lines));
                    editor->slotMarginClicked(1, line, Qt::NoModifier);
                }
                if (line + 1 < editor->lines()) {
                    editor->setSelection(line, 0, line + 1, 0);
                    editor->removeSelectedText();
                }
            }
            if (trace)
                qInfo("%d %s: %s", i, qPrintable(kind), qPrintable(rig.programState()));
            // A pause ends a step that waits for its task: its answer is the stop.
            const bool endsWait = kind == QLatin1String("actionPause") && rig.programState().startsWith(QLatin1String("Running: "));
            const bool answered = rig.waitFor(
                [&] { return rig.atRest() && !(endsWait && rig.programState().startsWith(QLatin1String("Running: "))); }, bound);
            QVERIFY2(answered, qPrintable(QStringLiteral("seed %1, action %2 (%3) not answered; state \"%4\", log:\n%5")
                                              .arg(seed)
                                              .arg(i)
                                              .arg(kind, rig.programState(), rig.messages().mid(rig.messages().size() - 20).join('\n'))));
            ++done[kind];
            times[kind] << clock.elapsed();
        }

        QVector<qint64> all;
        for (auto it = times.cbegin(); it != times.cend(); ++it) {
            QVector<qint64> sorted = it.value();
            std::sort(sorted.begin(), sorted.end());
            all << sorted;
            qInfo("%-30s %5d actions, median %4lld ms, max %5lld ms", qPrintable(it.key()), int(sorted.size()),
                  sorted.at(sorted.size() / 2), sorted.last());
        }
        std::sort(all.begin(), all.end());
        qInfo("all %d actions: median %lld ms, max %lld ms", int(all.size()), all.at(all.size() / 2), all.last());

        // Still usable: the session stops, starts again and steps.
        rig.action("actionStop_debug_session")->trigger();
        QVERIFY(rig.waitFor([&] { return rig.action("actionStart_debug_session")->isEnabled(); }));
        QVERIFY(rig.start());
        QVERIFY2(rig.logged(QStringLiteral("Debug session started.")), qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.waitAtRest());
        const int reports = rig.reportCount();
        rig.action("actionStep")->trigger();
        QVERIFY(rig.waitFor([&] { return rig.reportCount() > reports && rig.atRest(); }));
    }
};

QTEST_MAIN(TestOrvanIDEDebugSoak)
#include "tst_orvanidedebugsoak.moc"
