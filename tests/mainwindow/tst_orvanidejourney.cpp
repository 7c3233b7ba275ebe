#include "DebugSessionRig.h"
#include "IsolatedHome.h"
#include "ScreenPictures.h"
#include "app/SettingsStore.h"
#include "views/OrvanViewVariableWatch.h"

#include <QDomDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Last: the X headers define names that Qt's headers use.
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// What the user types, line by line; the editor indents the loop's body by itself or not, the
// compiler takes it either way.
const QStringList typedProgram{QStringLiteral("TASK MAIN"), QStringLiteral("LONG count"),
                               QStringLiteral("count = 0"), QStringLiteral("LOOP 1000"),
                               QStringLiteral("count = count + 1"), QStringLiteral("WAIT_DURATION 100"),
                               QStringLiteral("ENDLOOP"),
                               QStringLiteral("END")};
constexpr int loopLine = 4;

bool windowManagerRuns(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data)
                           == Success
                       && data && count == 1;
    if (data)
        XFree(data);
    return found;
}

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
        keepScreenshot(grabFromScreen(window),
                       QStringLiteral("orvanide-journey-%1-%2.png").arg(++m_shot, 2, 10, QLatin1Char('0')).arg(QLatin1String(step)));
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
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(m_display), scaledTimeout(60000));
    }

    void cleanupTestCase()
    {
        if (m_display)
            XCloseDisplay(m_display);
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished(30000))
            m_windowManager.kill();
    }

    void typeCompileDebugAndClose()
    {
        const QString source = m_home.filePath(QStringLiteral("counter.orv"));
        const QString runFile = m_home.filePath(QStringLiteral("counter.ovr"));
        // The settings file of a fresh home names the simulator's port, as the options dialog
        // would store it; the module type comes from the module's status.
        IdeSettings settings = CompileTestFiles::compileSettings();
        settings.moduleTypeChar = QLatin1Char('p');
        DebugSessionRig rig;
        QVERIFY(rig.open({"profile T"}, 100, settings));
        QVERIFY(QFile::exists(SettingsStore::xmlFilePath()));
        rig.window->saveFileName = source;
        rig.window->downloadFile = runFile;
        rig.window->resize(1180, 760);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get(), scaledTimeout(60000)));
        QVERIFY(rig.waitConnected());
        keep(*rig.window, "started");

        // A new file, the program typed key by key.
        QTest::keyClick(rig.window.get(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(rig.window->currentEditor() != nullptr, scaledTimeout(10000));
        OrvanEditor *editor = rig.window->currentEditor();
        QVERIFY(editor->text().isEmpty());
        for (const QString &line : typedProgram) {
            QTest::keyClicks(editor->viewport(), line);
            QTest::keyClick(editor->viewport(), Qt::Key_Return);
        }
        QStringList typed;
        for (int line = 0; line < typedProgram.size(); ++line)
            typed << editor->text(line).trimmed();
        QCOMPARE(typed, typedProgram);
        keep(*rig.window, "typed");

        QTest::keyClick(editor->viewport(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(source), scaledTimeout(10000));
        QVERIFY(!editor->isModified());
        QVERIFY(WindowTestFiles::read(source).contains("count = count + 1"));

        // F4 compiles for the module the simulator says it is.
        QTest::keyClick(editor->viewport(), Qt::Key_F4);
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
        keep(*rig.window, "compiled");

        QTest::keyClick(editor->viewport(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY2(rig.waitFor([&] { return rig.logged(QStringLiteral("Download successfully finished.")); }, 120000),
                 qPrintable(rig.messages().join('\n')));
        keep(*rig.window, "downloaded");

        // F2 on the loop's body; the session takes the breakpoint to the module.
        editor->setCursorPosition(loopLine, 0);
        QTest::keyClick(editor->viewport(), Qt::Key_F2);
        QVERIFY(rig.waitAtRest());
        QVERIFY(editor->markersAtLine(loopLine) & (1 << OrvanEditor::BreakpointMarker));
        QVERIFY(rig.waitFor([&] { return rig.action("actionStart_debug_session")->isEnabled(); }));
        QTest::keyClick(editor->viewport(), Qt::Key_D, Qt::ControlModifier);
        QVERIFY2(rig.waitFor([&] { return rig.logged(QStringLiteral("Debug session started.")); }, 180000),
                 qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.waitAtRest());
        keep(*rig.window, "session");

        // Run to the breakpoint.
        QVERIFY(rig.waitFor([&] { return rig.action("actionRun")->isEnabled() && rig.atRest(); }));
        QTest::keyClick(editor->viewport(), Qt::Key_F5);
        QVERIFY2(rig.waitFor([&] { return rig.pointerLine() == loopLine && rig.atRest(); }),
                 qPrintable(QStringLiteral("pointer %1, state %2, at rest %3\n").arg(rig.pointerLine()).arg(rig.programState()).arg(rig.atRest())
                            + rig.messages().mid(rig.messages().size() - 6).join('\n')));
        keep(*rig.window, "at-breakpoint");

        // The counter in the watch, as a user adds the word under the cursor from the menu.
        const int column = editor->text(loopLine).indexOf(QLatin1String("count"));
        editor->setSelection(loopLine, column, loopLine, column + 5);
        rig.action("actionAdd_to_watch")->trigger();
        QVERIFY(rig.waitFor([&] { return watchedCount(rig) >= 0 && rig.atRest(); }));
        const qint64 atBreakpoint = watchedCount(rig);
        QVERIFY(watchOf(rig)->isVisible());
        keep(*rig.window, "watched");

        // Two steps execute the increment once: the watch follows.
        for (int step = 0; step < 2; ++step) {
            const int reports = rig.reportCount();
            QTest::keyClick(editor->viewport(), Qt::Key_F8);
            QVERIFY(rig.waitFor([&] { return rig.reportCount() > reports && rig.atRest(); }));
        }
        QVERIFY2(rig.waitFor([&] { return watchedCount(rig) == atBreakpoint + 1 && rig.atRest(); }),
                 qPrintable(QString::number(watchedCount(rig))));
        QCOMPARE(watchOf(rig)->topLevelItem(0)->text(1), QString::number(atBreakpoint + 1));
        keep(*rig.window, "stepped");

        QTest::keyClick(editor->viewport(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(rig.waitFor([&] { return !rig.window->debugger().isDebugInfoValid() && rig.atRest(); }));
        QCOMPARE(rig.pointerLine(), -1);
        keep(*rig.window, "stopped");

        // Closed as the window manager closes it; what it wrote is read from disk.
        const QString settingsPath = SettingsStore::xmlFilePath();
        QVERIFY(QFile::remove(settingsPath));
        const WId id = rig.window->winId();
        XWindows::sendClose(m_display, Window(id));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window->isVisible(), scaledTimeout(60000));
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
