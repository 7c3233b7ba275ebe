/*
 * Checks the status bar fields and the progress bar in a bare main window, without the rest of the
 * IDE. An editor's state reaches the labels through slotCurrentEditorChanged(), and the tests read
 * them by their position among the bar's direct children. Whether input hides the progress bar is
 * decided by a flag in ControlState, which the test and the indicators share. Tests that measure
 * widths first show the window and wait for it, since the layout settles only then.
 */
#include "TestTimeouts.h"
#include "app/theme/Theme.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/StatusIndicators.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QtTest>

// The status bar's fields on their own: the editor fields follow whichever editor is announced as
// the current one, and the progress bar waits for the user's input only when a request asked so.
class TestStatusIndicators : public QObject
{
    Q_OBJECT
private:
    // The order of the members matters: the indicators are built with the window and the control
    // state, so these come first and are destroyed last.
    struct Bar
    {
        QMainWindow window;
        ControlState control;
        StatusIndicators status{&window, control};
        Bar() { status.setupStatusBar(window.statusBar()); }

        // Lines, cursor, selection and mode, as shown.
        QStringList editorFields()
        {
            // Restricting the search to direct children keeps labels nested in other widgets from
            // shifting the positions. Should the bar have too few labels, the loop below ends
            // early and the comparison fails on the shorter list.
            const QList<QLabel *> labels =
                window.statusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
            QStringList fields;
            // The info label, then program state, lines, cursor, selection, mode, COM port, icon.
            for (int i = 2; i <= 5 && i < labels.size(); ++i)
                fields << labels.at(i)->text();
            return fields;
        }
    };

    static OrvanEditor *newEditor(QWidget *parent, const QString &text)
    {
        auto *editor = new OrvanEditor(parent, QFont(QStringLiteral("Courier New"), 11), false, true,
                                       Theme::defaultSyntaxStyles(0), Theme::wordMarkerColorName(0), false, false);
        editor->setText(text);
        return editor;
    }

private slots:
    void editorFieldsFollowTheAnnouncedEditor_data()
    {
        QTest::addColumn<int>("cursorLine");
        QTest::addColumn<int>("cursorIndex");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cursor only") << 1 << 3 << QList<int>() << false
                                     << QStringList{"  Lines: 3 ", "  Ln: 2   Col: 4 ", "  Sel: 0 | 0 ", "  INS "};
        // The selection runs from index 2 of "first" to index 3 of "second": "rst", the line break
        // and "sec" make 3 + 1 + 3 = 7 characters on 2 lines. The cursor ends up at the end of the
        // selection, hence Ln 2, Col 4 although it was set to 0, 0.
        QTest::newRow("selection over two lines")
            << 0 << 0 << QList<int>{0, 2, 1, 3} << false
            << QStringList{"  Lines: 3 ", "  Ln: 2   Col: 4 ", "  Sel: 2 | 7 ", "  INS "};
        QTest::newRow("overwrite") << 2 << 0 << QList<int>() << true
                                   << QStringList{"  Lines: 3 ", "  Ln: 3   Col: 1 ", "  Sel: 0 | 0 ", "  OVR "};
    }

    void editorFieldsFollowTheAnnouncedEditor()
    {
        QFETCH(int, cursorLine);
        QFETCH(int, cursorIndex);
        QFETCH(QList<int>, selection);
        QFETCH(bool, overwrite);
        QFETCH(QStringList, expected);
        Bar bar;
        // Without an editor the captions stay and just the values are missing; the mode field is
        // blank.
        const QStringList empty{"  Lines: ", "  Ln:   Col: ", "  Sel: | ", "      "};
        QCOMPARE(bar.editorFields(), empty);

        OrvanEditor *editor = newEditor(&bar.window, QStringLiteral("first\nsecond\nthird"));
        // The selection follows the cursor because it moves the cursor itself; in the other order
        // the expected position would be lost.
        editor->setCursorPosition(cursorLine, cursorIndex);
        if (!selection.isEmpty())
            editor->setSelection(selection.at(0), selection.at(1), selection.at(2), selection.at(3));
        editor->setOverwriteMode(overwrite);
        // Nothing changes until the editor is announced as the current one.
        QCOMPARE(bar.editorFields(), empty);
        bar.status.slotCurrentEditorChanged(editor);
        QCOMPARE(bar.editorFields(), expected);
        bar.status.slotCurrentEditorChanged(nullptr);
        QCOMPARE(bar.editorFields(), empty);
    }

    // The mode field shows either mode in full and keeps one width, so its neighbours stay put.
    void modeFieldFitsBothModes()
    {
        Bar bar;
        bar.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
        OrvanEditor *editor = newEditor(&bar.window, QStringLiteral("text"));
        QLabel *mode = bar.window.statusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).at(5);
        // Negative until the first mode has been measured; the second round then compares its
        // width with that of the first.
        int width = -1;
        for (const bool overwrite : {false, true}) {
            editor->setOverwriteMode(overwrite);
            // The same editor is announced again in each round so that the field reads the mode
            // just set.
            bar.status.slotCurrentEditorChanged(editor);
            QCOMPARE(mode->text(), overwrite ? QStringLiteral("  OVR ") : QStringLiteral("  INS "));
            QVERIFY2(mode->sizeHint().width() <= mode->width(),
                     qPrintable(QStringLiteral("%1 < %2").arg(mode->width()).arg(mode->sizeHint().width())));
            QVERIFY(width < 0 || mode->width() == width);
            width = mode->width();
        }
    }

    // The end of a request stays on the bar until the user looks: it reads whole, in German too.
    void progressTextReadsWhole_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("percentage") << QStringLiteral("Datei wird geladen... %p%");
        QTest::newRow("German time-out") << QStringLiteral("Fehler: Zeitüberschreitung beim Download");
        QTest::newRow("file of another type") << QStringLiteral("FEHLER: Orvan-Typ weicht vom Dateityp ab!");
    }

    void progressTextReadsWhole()
    {
        QFETCH(QString, format);
        Bar bar;
        bar.window.resize(1100, 300);
        bar.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
        auto *progress = bar.window.statusBar()->findChild<QProgressBar *>();
        bar.status.setProgressFormat(format);
        bar.status.setProgressValue(100);
        // Measured after the value is set, because text() has the percentage filled in: the %p of
        // the first row becomes digits.
        const int needed = progress->fontMetrics().horizontalAdvance(progress->text());
        // The bar may get its new width only when the event loop runs the layout, so the check is
        // repeated until the text fits inside the frame.
        QTRY_VERIFY2_WITH_TIMEOUT(progress->contentsRect().width() > needed,
                                  qPrintable(QStringLiteral("%1 for %2").arg(progress->width()).arg(needed)),
                                  scaledTimeout(10000));
        // The bar must not take more room than it needs: a text of 150 pixels allows up to 200,
        // one of 300 up to 324.
        QVERIFY(progress->width() <= qMax(200, needed + 24));
    }

    void progressBarHidesAfterInputOnlyWhenARequestEnded()
    {
        Bar bar;
        auto *progress = bar.window.statusBar()->findChild<QProgressBar *>();
        QVERIFY(progress);
        bar.control.hideProgressOnInput = true;
        // A new phase takes the request back: the bar stays for it.
        bar.status.setEraseBarRunning(true);
        QVERIFY(!bar.control.hideProgressOnInput);
        bar.status.setEraseBarRunning(false);
        // The window is never shown here, so isHidden() is asked: it tells whether the bar itself
        // was hidden, whatever its parent's state.
        QVERIFY(!progress->isHidden());

        bar.control.hideProgressOnInput = true;
        // Input uses up the request at once but hides the bar later, so the bar must still be
        // there right after the call and go while the event loop runs.
        bar.status.noteUserInput();
        QVERIFY(!bar.control.hideProgressOnInput);
        QVERIFY(!progress->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(progress->isHidden(), 30000);
    }
};

QTEST_MAIN(TestStatusIndicators)
#include "tst_statusindicators.moc"
