/*
 * Runs the example program blinky in a debug session and checks colours in pictures grabbed from
 * the screen. The helpers turn an editor line into a rectangle of the window's picture, and the
 * test looks for pointer and marker colours inside it. Order matters: the program is compiled, the
 * window shown and connected, the breakpoints set, and only then the session started. The stopped
 * state is checked first, because the second half removes the breakpoints and runs on.
 */
#include "ConsoleCompilerProcess.h"
#include "DebugSessionRig.h"
#include "IsolatedHome.h"
#include "ScreenPictures.h"
#include "views/OrvanViewBreakpoints.h"

#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

// A debug session as a person sees it on a real X server: stopped at a breakpoint with the
// instruction pointer, the breakpoint markers and the breakpoint view, and then running. The
// pictures are kept as artefacts.
class TestOrvanIDEDebugScreenshot : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_programs;

    // The margin cell and the text row of a line, in the window's picture.
    static QRect markerCell(OrvanIDE &window, OrvanEditor *editor, int line)
    {
        // Scintilla gives the y of a text position relative to its text area, scrolling included,
        // so the result has to be mapped to the window before it fits the grabbed picture.
        const int y = int(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0ul,
                                                editor->positionFromLineIndex(line, 0)));
        const QPoint topLeft = editor->viewport()->mapTo(&window, QPoint(0, y));
        // Margin 1 starts where margin 0 ends: with widths of 40 and 16 pixels the cell covers x
        // 40 to 55, counted from the editor's left edge.
        const int left = editor->mapTo(&window, QPoint(editor->marginWidth(0), 0)).x();
        return QRect(left, topLeft.y(), editor->marginWidth(1), editor->textHeight(line));
    }
    static QRect textRow(OrvanIDE &window, OrvanEditor *editor, int line)
    {
        const int y = int(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0ul,
                                                editor->positionFromLineIndex(line, 0)));
        const QPoint topLeft = editor->viewport()->mapTo(&window, QPoint(0, y));
        return QRect(topLeft, QSize(editor->viewport()->width(), editor->textHeight(line)));
    }

private slots:
    void initTestCase()
    {
        // The pictures come from the screen, so a platform without an X server cannot serve. A
        // failure here keeps the test function from running.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
    }

    void stoppedAtABreakpointThenRunning()
    {
        // An empty text means success; otherwise it is the message to show.
        const QString failed = compiledBlinkyOlderThanItsRunFile(m_programs.path());
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString source = m_programs.filePath(QStringLiteral("blinky.orv"));
        const QString runFile = m_programs.filePath(QStringLiteral("blinky.ovr"));

        DebugSessionRig rig;
        QVERIFY(rig.open({"profile T", "load " + runFile, "runfile " + runFile}));
        rig.window->resize(1100, 760);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.window->loadFile(source, 0));
        OrvanEditor *editor = rig.window->currentEditor();
        // Lines count from 0, so these are the fifth and seventh. Two are needed: one gets the
        // pointer, the other is the comparison.
        for (int line : {4, 6})
            editor->slotMarginClicked(1, line, Qt::NoModifier);
        rig.window->showBreakpointsView(true);
        QVERIFY(rig.start());
        QVERIFY2(rig.logged(QStringLiteral("Debug session started.")), qPrintable(rig.messages().join('\n')));
        QVERIFY(rig.waitAtRest());
        rig.action("actionRun")->trigger();
        QVERIFY(rig.waitFor([&] { return rig.logged(QStringLiteral("Breakpoint occurred.")) && rig.pointerLine() >= 0 && rig.atRest(); }));
        // Kept because the row must still be found after the run has taken the pointer away.
        const int pointer = rig.pointerLine();
        QVERIFY(pointer == 4 || pointer == 6);
        auto *table = rig.window->findChild<OrvanViewBreakpoints *>();
        QVERIFY(table && table->isVisible());
        QVERIFY(rig.window->findChild<QToolBar *>(QStringLiteral("debugToolBar"))->isVisible());

        // The pointer's line is painted in its colour, the other breakpoint line in none of it;
        // both breakpoints show their marker.
        const EditorColors colors = editor->colors();
        const int other = pointer == 4 ? 6 : 4;
        QImage stopped;
        // Painting can lag behind the session's state, so each try grabs a new picture before
        // testing it. The last grab stays in stopped for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT((stopped = grabFromScreen(*rig.window),
                                  colourShare(stopped, textRow(*rig.window, editor, pointer), colors.instructionPointerLine) > 30
                                      && hasColourNear(stopped, markerCell(*rig.window, editor, other), colors.breakpointMarker, 40)
                                      && colourCount(grabAreaFromScreen(*rig.window, *table)) > 4),
                                 30000);
        // Saved before the remaining checks, so the picture exists even if one of them fails.
        keepScreenshot(stopped, QStringLiteral("orvanide-debug-stopped-at-breakpoint.png"));
        QCOMPARE(colourShare(stopped, textRow(*rig.window, editor, other), colors.instructionPointerLine), 0);
        QVERIFY(hasColourNear(stopped, markerCell(*rig.window, editor, pointer), colors.breakpointMarker, 40));
        QCOMPARE(rig.programState(), QStringLiteral("Stopped"));

        // Running: no pointer line is painted any more, the status bar says so.
        for (int line : {4, 6}) {
            // A second click on the same line takes the breakpoint away; otherwise the loop would
            // stop there again. Each change is allowed to settle before the next.
            editor->slotMarginClicked(1, line, Qt::NoModifier);
            QVERIFY(rig.waitAtRest());
        }
        rig.action("actionRun")->trigger();
        QVERIFY(rig.waitFor([&] { return rig.programState() == QLatin1String("Running") && rig.atRest(); }));
        QImage running;
        // Polled as well, since the old pointer line may still be on the screen when the state
        // already says Running.
        QTRY_VERIFY_WITH_TIMEOUT((running = grabFromScreen(*rig.window),
                                  colourShare(running, textRow(*rig.window, editor, pointer), colors.instructionPointerLine) == 0),
                                 30000);
        keepScreenshot(running, QStringLiteral("orvanide-debug-running.png"));
    }
};

QTEST_MAIN(TestOrvanIDEDebugScreenshot)
#include "tst_orvanidedebugscreenshot.moc"
