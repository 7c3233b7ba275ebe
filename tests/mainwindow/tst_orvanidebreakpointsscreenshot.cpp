/*
 * Opens a small program in the main window, gives three of its lines breakpoints by key, margin
 * and slot calls, and checks the result by the colours of pixels grabbed from the screen. The
 * window class answers the pass count question itself, so no dialog blocks the run. The test first
 * waits until the window is exposed and active, then changes breakpoints, then polls the screen
 * until the markers are painted. The last checks and the kept picture use the grab that ended the
 * polling.
 */
#include "IsolatedHome.h"
#include "ScreenPictures.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewBreakpoints.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

// The breakpoint markers in the editor's margin and the breakpoint view as a person sees them,
// on a real X server; the picture is kept as an artefact.
class PassCountIDE : public OrvanIDE
{
public:
    PassCountIDE()
        : OrvanIDE(QString())
    { }
    bool askPassCount(int, int &count) override
    {
        // Any value above zero would do; returning true makes the caller take it as confirmed.
        count = 4;
        return true;
    }
};

class TestOrvanIDEBreakpointsScreenshot : public QObject
{
    Q_OBJECT
private:
    // The margin cell of a line, in the window's picture.
    static QRect markerCell(OrvanIDE &window, OrvanEditor *editor, int line)
    {
        // Scintilla gives the y of a text position relative to the viewport, so it is mapped to
        // the window before use.
        const int y = int(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0ul,
                                                editor->positionFromLineIndex(line, 0)));
        const QPoint topLeft = editor->viewport()->mapTo(&window, QPoint(0, y));
        // Margin 1 starts where margin 0 ends, hence the offset by the width of margin 0.
        const int left = editor->mapTo(&window, QPoint(editor->marginWidth(0), 0)).x();
        return QRect(left, topLeft.y(), editor->marginWidth(1), editor->textHeight(line));
    }

private slots:
    void markersAndView()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        useIsolatedHome(home);
        const QString path = home.filePath(QStringLiteral("blinky.orv"));
        {
            // The block ends the life of the QFile, which flushes and closes it before the editor
            // loads the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("' Blinky: counts the blinks of a LED, one every 250 ms.\n"
                       "TASK MAIN\n  LONG count\n  count = 0\n  LOOP 1000\n    count = count + 1\n"
                       "    WAIT_DURATION 250\n  ENDLOOP\nEND\n");
        }

        PassCountIDE window;
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.loadFile(path, 0));
        OrvanEditor *editor = window.currentEditor();
        QVERIFY(editor);
        // F2 as the user presses it, the others by the margin.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
        editor->setCursorPosition(3, 0);
        QTest::keyClick(editor, Qt::Key_F2);
        for (int line : {5, 6})
            editor->slotMarginClicked(1, line, Qt::NoModifier);
        // The slot works on the cursor's line, so the cursor has to be moved first.
        editor->setCursorPosition(6, 0);
        editor->slotEnableDisableBreakpoint();
        editor->setCursorPosition(5, 0);
        editor->slotSetBreakpointCount();
        editor->setCursorPosition(0, 0);
        window.showBreakpointsView(true);
        auto *table = window.findChild<OrvanViewBreakpoints *>();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 3);

        const QColor marker = editor->colors().breakpointMarker;
        QImage shot;
        // Painting lags behind the calls, so each try takes a new grab; the comma expression
        // stores it in shot before testing it.
        QTRY_VERIFY_WITH_TIMEOUT((shot = grabFromScreen(window),
                                  hasColourNear(shot, markerCell(window, editor, 3), marker, 40)
                                      && hasColourNear(shot, markerCell(window, editor, 5), marker, 40)
                                      && colourCount(grabAreaFromScreen(window, *table)) > 4),
                                 30000);
        // The inactive breakpoint is a ring: the marker colour around a centre of another colour,
        // where the active one is filled.
        const auto centre = [](const QRect &cell) {
            // With its centre at (10, 10), a cell gives the square from 8 to 12 in both
            // directions.
            return QRect(cell.center() - QPoint(2, 2), QSize(5, 5));
        };
        QVERIFY(hasColourNear(shot, markerCell(window, editor, 6), marker, 40));
        QVERIFY(!hasColourNear(shot, centre(markerCell(window, editor, 6)), marker, 40));
        QVERIFY(hasColourNear(shot, centre(markerCell(window, editor, 5)), marker, 40));
        QVERIFY(!hasColourNear(shot, markerCell(window, editor, 4), marker, 40));
        keepScreenshot(shot, QStringLiteral("orvanide-breakpoints.png"));
    }
};

QTEST_MAIN(TestOrvanIDEBreakpointsScreenshot)
#include "tst_orvanidebreakpointsscreenshot.moc"
