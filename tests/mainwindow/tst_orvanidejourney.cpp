#include "DebugSessionRig.h"
#include "IsolatedHome.h"
#include "app/SettingsStore.h"
#include "views/OrvanViewVariableWatch.h"

#include <QDomDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Last: the X headers define names that Qt's headers use.
#include "XWindows.h"

namespace {

// What the user types, line by line; the editor indents the loop's body by itself or not, the
// compiler takes it either way.
const QStringList typedProgram{QStringLiteral("TASK MAIN"),
                               QStringLiteral("LONG count"),
                               QStringLiteral("count = 0"),
                               QStringLiteral("LOOP 1000"),
                               QStringLiteral("count = count + 1"),
                               QStringLiteral("WAIT_DURATION 100"),
                               QStringLiteral("ENDLOOP"),
                               QStringLiteral("END")};
constexpr int loopLine = 4;

} // namespace

// A newcomer's first sitting, on a real X server under a window manager, with the module
// simulator on a pseudo-terminal as the module: a new file typed in with the keyboard, saved,
// compiled, downloaded and debugged to a breakpoint in its loop, the counter watched while
// stepping; the settings the closed window leaves on disk keep the breakpoint and the file. A
// picture of each step is kept.
class TestOrvanIDEJourney : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QProcess m_windowManager;
    Display *m_display = nullptr;
    int m_shot = 0;

    void keep(QWidget &window, const char *step)
    {
        QCoreApplication::processEvents();
        keepScreenshot(grabFromScreen(window), QStringLiteral("orvanide-journey-%1-%2.png")
                                                   .arg(++m_shot, 2, 10, QLatin1Char('0'))
                                                   .arg(QLatin1String(step)));
    }

    // Keys as the X server delivers them to the window, which hands them to its focus widget.
    void press(QWidget &window, KeySym key, unsigned int state = 0)
    {
        XWindows::pressKey(m_display, Window(window.winId()), key, state);
    }

    static OrvanViewVariableWatch *watchOf(DebugSessionRig &rig)
    {
        for (auto *view : rig.window->findChildren<OrvanViewVariableWatch *>()) {
            if (!view->isQuickWatch())
                return view;
        }
        return nullptr;
    }
    // The counter's value in the watch once it has one; -1 before.
    static qint64 watchedCount(DebugSessionRig &rig)
    {
        OrvanViewVariableWatch *watch = watchOf(rig);
        if (!watch || watch->entries().isEmpty() || watch->entries().at(0).kind != int(ResultKind::Long))
            return -1;
        return watch->entries().at(0).value;
    }
    static QString lastMessages(DebugSessionRig &rig)
    {
        const QStringList messages = rig.messages();
        return messages.mid(qMax(0, messages.size() - 12)).join('\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        m_display = XOpenDisplay(nullptr);
        QVERIFY(m_display);
        m_windowManager.setProgram(QStringLiteral(ORVAN_OPENBOX));
        m_windowManager.start();
        QVERIFY2(m_windowManager.waitForStarted(30000), "tools/install-packages installs openbox");
        QTRY_VERIFY_WITH_TIMEOUT(XWindows::windowManagerRuns(m_display), scaledTimeout(60000));
    }

    void cleanupTestCase()
    {
        XWindows::endWindowManager(m_display, m_windowManager);
    }

    void typeCompileDebugAndClose()
    {
        const QString source = m_home.filePath(QStringLiteral("counter.orv"));
        const QString runFile = m_home.filePath(QStringLiteral("counter.ovr"));
        // The settings file of a fresh home names the simulator's port, as the options dialog
        // would store it, and a module of another generation; the module type comes from the
        // module's status.
        IdeSettings settings = CompileTestFiles::compileSettings();
        settings.moduleTypeChar = QLatin1Char('p');
        // The options ask the watch to read its expressions again at every stop.
        settings.refreshWatch = true;
        DebugSessionRig rig;
        // The simulator takes the lines of a downloaded program from its run file, which it
        // cannot read from the flash image. The window pings at its own pace, as for a user.
        QVERIFY(rig.open({"profile T", "runfile " + runFile}, 1000, settings));
        QVERIFY(QFile::exists(SettingsStore::xmlFilePath()));
        rig.window->saveFileName = source;
        rig.window->downloadFile = runFile;
        rig.window->resize(1180, 760);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), scaledTimeout(60000)));
        QVERIFY(rig.waitConnected());
        ModuleWindow &window = *rig.window;
        keep(window, "started");

        // A new file, the program typed key by key.
        press(window, XK_n, ControlMask);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentEditor() != nullptr, scaledTimeout(10000));
        OrvanEditor *editor = window.currentEditor();
        QVERIFY(editor->text().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(editor->hasFocus(), scaledTimeout(10000));
        keep(window, "new-file");
        XWindows::typeText(m_display, Window(window.winId()), typedProgram.join('\n') + '\n');
        const auto typed = [&] {
            QStringList lines;
            for (int line = 0; line < typedProgram.size(); ++line)
                lines << editor->text(line).trimmed();
            return lines;
        };
        QTRY_COMPARE_WITH_TIMEOUT(typed(), typedProgram, scaledTimeout(30000));
        keep(window, "typed");

        press(window, XK_s, ControlMask);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(source) && !editor->isModified(), scaledTimeout(10000));
        QVERIFY(WindowTestFiles::read(source).contains("count = count + 1"));
        keep(window, "saved");

        // F4 compiles for the module the simulator says it is.
        QSignalSpy compiled(&window, &OrvanIDE::signalCompileFinished);
        press(window, XK_F4);
        QVERIFY2(rig.waitFor(
                     [&] {
                         return rig.logged(QStringLiteral("Compiling done. (Errors: 0 , Warnings: 0)"))
                                && rig.action("actionDownload_program")->isEnabled() && rig.atRest();
                     },
                     180000),
                 qPrintable(rig.messages().join('\n')));
        QVERIFY(QFile::exists(runFile));
        // The settings named a module of another generation, whose run file has another suffix.
        QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("counter.opr"))));
        keep(window, "compiled");

        press(window, XK_l, ControlMask);
        QVERIFY2(rig.waitFor([&] { return rig.logged(QStringLiteral("Download successfully finished.")); }, 120000),
                 qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.module->waitForLine(QStringLiteral("download ok"), scaledTimeout(10000)));
        QVERIFY(rig.waitAtRest());
        keep(window, "downloaded");

        // F2 on the loop's body, before the session: the session takes the breakpoint along.
        editor->setCursorPosition(loopLine, 0);
        press(window, XK_F2);
        QTRY_VERIFY_WITH_TIMEOUT(editor->markersAtLine(loopLine) & (1 << OrvanEditor::BreakpointMarker),
                                 scaledTimeout(10000));
        keep(window, "breakpoint");

        // The session debugs what F4 compiled and Ctrl+L downloaded: no compile, erase or
        // download of its own.
        QVERIFY(rig.waitFor([&] { return rig.action("actionStart_debug_session")->isEnabled() && rig.atRest(); }));
        const int compiles = compiled.count();
        const int beforeSession = rig.module->received().size();
        press(window, XK_d, ControlMask);
        QVERIFY2(rig.waitFor([&] { return rig.logged(QStringLiteral("Debug session started.")); }, 180000),
                 qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.waitAtRest());
        QCOMPARE(compiled.count(), compiles);
        QCOMPARE(rig.receivedSince(beforeSession).filter(QRegularExpression(QStringLiteral("^!(E,|DA,)"))), QStringList());
        QVERIFY(window.windowTitle().endsWith(QStringLiteral("    Debugging: counter.orv")));
        keep(window, "session");

        // Run to the breakpoint.
        QVERIFY(rig.waitFor([&] { return rig.action("actionRun")->isEnabled() && rig.atRest(); }));
        press(window, XK_F5);
        QVERIFY2(rig.waitFor([&] { return rig.pointerLine() == loopLine && rig.atRest(); }),
                 qPrintable(QStringLiteral("pointer %1, state %2\n").arg(rig.pointerLine()).arg(rig.programState())
                            + lastMessages(rig)));
        QCOMPARE(rig.programState(), QStringLiteral("Stopped"));
        keep(window, "at-breakpoint");

        // The counter in the watch, as a user adds the word under the cursor from the menu.
        const int column = editor->text(loopLine).indexOf(QLatin1String("count"));
        editor->setSelection(loopLine, column, loopLine, column + 5);
        rig.action("actionAdd_to_watch")->trigger();
        QVERIFY(rig.waitFor([&] { return watchedCount(rig) >= 0 && rig.atRest(); }) && rig.debuggerIdle());
        const qint64 atBreakpoint = watchedCount(rig);
        QVERIFY(watchOf(rig)->isVisible());
        keep(window, "watched");

        // The simulator moves the instruction pointer but runs no statement: the test writes
        // what the increment leaves in the counter, and two steps take the program over it.
        const quint32 counter = rig.variableAddress(QStringLiteral("count"), loopLine, source);
        QVERIFY(counter != 0);
        QByteArray incremented(4, '\0');
        qToLittleEndian<qint32>(qint32(atBreakpoint + 1), incremented.data());
        QVERIFY(rig.poke(counter, incremented));
        for (int step = 0; step < 2; ++step) {
            const int reports = rig.reportCount();
            press(window, XK_F8);
            QVERIFY2(rig.waitFor([&] { return rig.reportCount() > reports && rig.atRest(); }), qPrintable(lastMessages(rig)));
        }
        QVERIFY(rig.pointerLine() >= 0 && rig.pointerLine() != loopLine);
        QVERIFY2(rig.waitFor([&] { return watchedCount(rig) == atBreakpoint + 1 && rig.atRest(); }),
                 qPrintable(QString::number(watchedCount(rig))));
        QCOMPARE(watchOf(rig)->topLevelItem(0)->text(1), QString::number(atBreakpoint + 1));
        keep(window, "stepped");

        press(window, XK_d, ControlMask | ShiftMask);
        QVERIFY(rig.waitFor([&] { return !window.debugger().isDebugInfoValid() && rig.atRest(); }));
        QVERIFY(rig.logged(QStringLiteral("Debug session stopped.")));
        QCOMPARE(rig.pointerLine(), -1);
        QVERIFY(!window.windowTitle().contains(QStringLiteral("Debugging")));
        keep(window, "stopped");

        // Closed as the window manager closes it; what it wrote is read from disk.
        const QString settingsPath = SettingsStore::xmlFilePath();
        QVERIFY(QFile::remove(settingsPath));
        XWindows::sendClose(m_display, Window(window.winId()));
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), scaledTimeout(60000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settingsPath), scaledTimeout(30000));
        QDomDocument written;
        QVERIFY(SettingsStore::loadDocument(settingsPath, written));
        const QDomElement root = written.documentElement();
        const QDomElement breakpoint = root.firstChildElement(QStringLiteral("BreakpointsList")).firstChildElement();
        QVERIFY(!breakpoint.isNull());
        QCOMPARE(breakpoint.attribute(QStringLiteral("ABSOLUTEFILEPATH")), source);
        QCOMPARE(breakpoint.attribute(QStringLiteral("LINETEXT")).trimmed(), typedProgram.at(loopLine));
        QVERIFY(breakpoint.nextSiblingElement().isNull());
        const QDomElement editors = root.firstChildElement(QStringLiteral("EditorFiles"));
        QCOMPARE(editors.firstChildElement(QStringLiteral("FILE0")).attribute(QStringLiteral("NAME")), source);
        QVERIFY(editors.firstChildElement(QStringLiteral("FILE1")).isNull());
    }
};

QTEST_MAIN(TestOrvanIDEJourney)
#include "tst_orvanidejourney.moc"
