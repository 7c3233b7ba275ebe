#include "IsolatedHome.h"
#include "WindowTestFiles.h"
#include "app/SettingsStore.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewBreakpoints.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The main window with the pass count dialog and the questions answered by the test.
class BreakpointIDE : public OrvanIDE
{
public:
    BreakpointIDE()
        : OrvanIDE(QString())
    { }

    QList<int> passCountAnswers; // -1 cancels
    QList<int> passCountStarts;
    QList<QMessageBox::StandardButton> answers;
    QStringList questions;
    QStringList saveNames;

    bool askPassCount(int start, int &count) override
    {
        passCountStarts << start;
        count = passCountAnswers.isEmpty() ? -1 : passCountAnswers.takeFirst();
        return count > 0;
    }
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        questions << title + QLatin1Char('|') + text;
        return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
    }
    QString askSaveFileName(const QString &) override { return saveNames.isEmpty() ? QString() : saveNames.takeFirst(); }
    // Nothing is to be saved when these windows close.
    bool askFilesToSave(const QStringList &, const QString &, QStringList &chosen) override
    {
        chosen.clear();
        return true;
    }
};

// Breakpoints without a module: set from the editor and the menu, shown as markers and in the
// breakpoint view, following edited lines, kept in the settings file over a restart, and
// going with a file saved under another name.
class TestOrvanIDEBreakpoints : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;

    // A source of the given number of lines, "Print n" on line n (counted from 0).
    QString source(const QString &name, int lines)
    {
        QByteArray text;
        for (int i = 0; i < lines; ++i)
            text += "Print " + QByteArray::number(i) + "\n";
        return WindowTestFiles::write(m_files.filePath(name), text);
    }

    static QAction *action(OrvanIDE &window, const char *name)
    {
        return window.findChild<QAction *>(QLatin1String(name));
    }

    static OrvanViewBreakpoints *view(OrvanIDE &window)
    {
        window.showBreakpointsView(true);
        return window.findChild<OrvanViewBreakpoints *>();
    }

    // The view's rows as "check|location|source|count", check 1 for an active breakpoint.
    static QStringList rows(OrvanIDE &window)
    {
        OrvanViewBreakpoints *table = view(window);
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            shown << QStringLiteral("%1|%2|%3|%4")
                         .arg(table->item(row, 0)->checkState() == Qt::Checked ? 1 : 0)
                         .arg(table->item(row, 1)->text(), table->item(row, 2)->text(), table->item(row, 3)->text());
        return shown;
    }

    // The lines (counted from 0) that carry the marker.
    static QList<int> marked(OrvanEditor *editor, int marker)
    {
        QList<int> lines;
        for (int line = 0; line < editor->lines(); ++line) {
            if (editor->markersAtLine(line) & (1u << marker))
                lines << line;
        }
        return lines;
    }

    static QList<int> active(OrvanEditor *editor) { return marked(editor, OrvanEditor::BreakpointMarker); }
    static QList<int> inactive(OrvanEditor *editor) { return marked(editor, OrvanEditor::DisabledBreakpointMarker); }

    static OrvanEditor *open(OrvanIDE &window, const QString &path)
    {
        if (!window.loadFile(path, 0))
            return nullptr;
        return window.currentEditor();
    }

    static void toggleAtCursor(OrvanIDE &window, OrvanEditor *editor, int line)
    {
        editor->setCursorPosition(line, 0);
        action(window, "actionToggle_breakpoint")->trigger();
    }

    static QString settingsText() { return QString::fromUtf8(WindowTestFiles::read(SettingsStore::xmlFilePath())); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        useIsolatedHome(m_home);
    }

    void cleanup() { QFile::remove(SettingsStore::xmlFilePath()); }

    // F2 and the margin add and remove; the menu's actions are usable without a module.
    void toggleFromKeyAndMargin()
    {
        BreakpointIDE window;
        for (const char *name : {"actionToggle_breakpoint", "actionDelete_all_breakpoints",
                                 "actionEnable_all_breakpoints", "actionDisable_all_breakpoints"})
            QVERIFY2(action(window, name)->isEnabled(), name);
        const QString path = source("toggle.orv", 20);
        OrvanEditor *editor = open(window, path);
        QVERIFY(editor);

        toggleAtCursor(window, editor, 4);
        editor->slotMarginClicked(1, 7, Qt::NoModifier);
        QCOMPARE(active(editor), QList<int>({4, 7}));
        QCOMPARE(rows(window), QStringList({"1|toggle.orv:5|Print 4|1", "1|toggle.orv:8|Print 7|1"}));

        editor->slotMarginClicked(1, 4, Qt::NoModifier);
        QCOMPARE(active(editor), QList<int>({7}));
        QCOMPARE(rows(window), QStringList({"1|toggle.orv:8|Print 7|1"}));

        // Without a tab nothing is toggled, and nothing fails.
        QVERIFY(!window.closeEditorTab(0));
        action(window, "actionToggle_breakpoint")->trigger();
        QCOMPARE(rows(window).size(), 1);

        action(window, "actionDelete_all_breakpoints")->trigger();
        QVERIFY(rows(window).isEmpty());
    }

    void wholeTextEditsKeepTheBreakpoints_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("Auto Indent") << "actionAuto_Indent";
        QTest::newRow("Remove trailing spaces") << "actionRemove_trailing_spaces";
    }

    // The edits of the whole text leave every breakpoint marked on its line, so F2 there takes
    // it away instead of setting a second one.
    void wholeTextEditsKeepTheBreakpoints()
    {
        QFETCH(QString, edit);
        BreakpointIDE window;
        const QString path = WindowTestFiles::write(m_files.filePath("whole.orv"),
                                                    "  Print 0  \n  Print 1  \n  Print 2  \n  Print 3  \n");
        OrvanEditor *editor = open(window, path);
        QVERIFY(editor);
        toggleAtCursor(window, editor, 1);
        toggleAtCursor(window, editor, 3);
        QCOMPARE(active(editor), QList<int>({1, 3}));
        const QString before = editor->text();
        action(window, qPrintable(edit))->trigger();
        QVERIFY(editor->text() != before);
        QCOMPARE(active(editor), QList<int>({1, 3}));
        QCOMPARE(rows(window).size(), 2);
        toggleAtCursor(window, editor, 3);
        QCOMPARE(active(editor), QList<int>({1}));
        QCOMPARE(rows(window).size(), 1);
    }

    // The editor's switch, the view's boxes and the menu's "all" actions; a breakpoint of a
    // closed file keeps its state and its box says so.
    void enableAndDisable()
    {
        BreakpointIDE window;
        const QString closed = source("closed.orv", 5);
        OrvanEditor *other = open(window, closed);
        QVERIFY(other);
        toggleAtCursor(window, other, 2);
        QVERIFY(!window.closeEditorTab(0)); // false: closed, not cancelled
        OrvanEditor *editor = open(window, source("switch.orv", 10));
        toggleAtCursor(window, editor, 1);
        toggleAtCursor(window, editor, 3);

        editor->setCursorPosition(3, 0);
        editor->slotEnableDisableBreakpoint();
        QCOMPARE(active(editor), QList<int>({1}));
        QCOMPARE(inactive(editor), QList<int>({3}));
        QCOMPARE(rows(window).at(2).left(2), QString("0|"));

        action(window, "actionDisable_all_breakpoints")->trigger();
        QCOMPARE(inactive(editor), QList<int>({1, 3}));
        QVERIFY(active(editor).isEmpty());
        QCOMPARE(rows(window), QStringList({"1|closed.orv:3|Print 2|1", "0|switch.orv:2|Print 1|1",
                                            "0|switch.orv:4|Print 3|1"}));

        // A click on a box of the view: the box is switched first, then the list follows it.
        OrvanViewBreakpoints *table = view(window);
        table->item(1, 0)->setCheckState(Qt::Checked);
        table->slotCellClicked(1, 0);
        QCOMPARE(active(editor), QList<int>({1}));
        // The closed file's box is set back: its breakpoint cannot change without its editor.
        table->item(0, 0)->setCheckState(Qt::Unchecked);
        table->slotCellClicked(0, 0);
        QCOMPARE(rows(window).at(0).left(2), QString("1|"));

        action(window, "actionEnable_all_breakpoints")->trigger();
        QCOMPARE(active(editor), QList<int>({1, 3}));
        QVERIFY(inactive(editor).isEmpty());
    }

    // The line text in the view: control characters as blanks, white space simplified, cut
    // after 300 characters without leaving half a character.
    void lineTexts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
        QTest::newRow("controls") << QString("\tIf a\x01=\x7f 1  Then ' x\x1f") << QString("If a = 1 Then ' x");
        QTest::newRow("300 kept") << QString(300, 'a') << QString(300, 'a');
        QTest::newRow("301 cut") << QString(301, 'b') << QString(300, 'b') + "...";
        QTest::newRow("pair at the cut") << QString(299, 'c') + face + "d" << QString(299, 'c') + "...";
        QTest::newRow("pair before the cut") << QString(298, 'c') + face + "d" << QString(298, 'c') + face + "...";
    }
    void lineTexts()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        BreakpointIDE window;
        // With its byte-order mark the file is read as UTF-8 whatever the encoding setting.
        const QString path = WindowTestFiles::write(m_files.filePath("text.orv"),
                                                    "\xEF\xBB\xBF" + ("Print 0\n" + line + "\nEnd\n").toUtf8());
        window.showBreakpointsView(true);
        OrvanEditor *editor = open(window, path);
        QVERIFY(editor);
        toggleAtCursor(window, editor, 1);
        QCOMPARE(view(window)->item(0, 2)->text(), shown);
    }

    // The pass count from the editor creates a missing breakpoint; from the view it counts for
    // every selected one and starts from the first of them.
    void passCounts()
    {
        BreakpointIDE window;
        OrvanEditor *editor = open(window, source("count.orv", 10));
        editor->setCursorPosition(2, 0);
        window.passCountAnswers = {5};
        editor->slotSetBreakpointCount();
        QCOMPARE(active(editor), QList<int>({2}));
        QCOMPARE(rows(window), QStringList({"1|count.orv:3|Print 2|5"}));
        QCOMPARE(view(window)->item(0, 3)->toolTip(), QString("The program stops every 5 times this line is passed."));

        window.passCountAnswers = {-1};
        editor->slotSetBreakpointCount();
        QCOMPARE(rows(window), QStringList({"1|count.orv:3|Print 2|5"}));

        toggleAtCursor(window, editor, 6);
        window.passCountAnswers = {12};
        window.slotSetBreakpointCountIndices({1, 0, 7});
        QCOMPARE(rows(window), QStringList({"1|count.orv:3|Print 2|12", "1|count.orv:7|Print 6|12"}));
        QCOMPARE(window.passCountStarts, QList<int>({1, 5, 5}));

        // Indices that name no breakpoint ask nothing.
        window.slotSetBreakpointCountIndices({9});
        QCOMPARE(window.passCountStarts.size(), 3);
    }

    // The dialog itself takes 1 to 1000000 only.
    void passCountDialogLimits()
    {
        OrvanIDE window{QString()};
        int minimum = -1, maximum = -1, value = -1;
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
                minimum = dialog->intMinimum();
                maximum = dialog->intMaximum();
                value = dialog->intValue();
                dialog->reject();
            }
        });
        int count = 0;
        QVERIFY(!window.askPassCount(7, count));
        QCOMPARE(minimum, 1);
        QCOMPARE(maximum, 1000000);
        QCOMPARE(value, 7);
    }

    // Breakpoints follow their markers through edits; two markers meeting on one line keep
    // one breakpoint, an active one before an inactive one.
    void editsMoveBreakpoints_data()
    {
        QTest::addColumn<bool>("firstActive");
        QTest::addColumn<bool>("secondActive");
        QTest::addColumn<QString>("kept");
        // The first breakpoint counts 2, the second 3: the count tells which one stayed.
        QTest::newRow("both active") << true << true << "1|edit.orv:13|Print 12|2";
        QTest::newRow("first inactive") << false << true << "1|edit.orv:13|Print 12|3";
        QTest::newRow("second inactive") << true << false << "1|edit.orv:13|Print 12|2";
        QTest::newRow("both inactive") << false << false << "0|edit.orv:13|Print 12|2";
    }
    void editsMoveBreakpoints()
    {
        QFETCH(bool, firstActive);
        QFETCH(bool, secondActive);
        QFETCH(QString, kept);
        BreakpointIDE window;
        OrvanEditor *editor = open(window, source("edit.orv", 20));
        toggleAtCursor(window, editor, 10);
        editor->insertAt(QStringLiteral("a\nb\nc\n"), 5, 0);
        QCOMPARE(active(editor), QList<int>({13}));
        QCOMPARE(rows(window), QStringList({"1|edit.orv:14|Print 10|1"}));

        toggleAtCursor(window, editor, 15);
        window.passCountAnswers = {2, 3};
        for (int line : {13, 15}) {
            editor->setCursorPosition(line, 0);
            editor->slotSetBreakpointCount();
            if (!(line == 13 ? firstActive : secondActive))
                editor->slotEnableDisableBreakpoint();
        }
        // Lines 12 to 14 go; both markers end up on line 12, which now holds "Print 12".
        editor->setSelection(12, 0, 15, 0);
        editor->removeSelectedText();
        QCOMPARE(rows(window), QStringList({kept}));
        QCOMPARE(active(editor).size() + inactive(editor).size(), 1);
        QCOMPARE((kept.startsWith('1') ? active(editor) : inactive(editor)), QList<int>({12}));
        // The one left is still the one the list knows: removing it leaves no marker behind.
        editor->slotMarginClicked(1, 12, Qt::NoModifier);
        QVERIFY(rows(window).isEmpty());
        QVERIFY(active(editor).isEmpty() && inactive(editor).isEmpty());
    }

    // A reload puts the markers back where the breakpoints are, not where the replaced text
    // left them.
    void reloadKeepsBreakpoints()
    {
        BreakpointIDE window;
        const QString path = source("reload.orv", 12);
        OrvanEditor *editor = open(window, path);
        toggleAtCursor(window, editor, 3);
        toggleAtCursor(window, editor, 9);
        editor->setCursorPosition(9, 0);
        editor->slotEnableDisableBreakpoint();
        window.slotReloadFile();
        QCOMPARE(active(editor), QList<int>({3}));
        QCOMPARE(inactive(editor), QList<int>({9}));
        QCOMPARE(rows(window), QStringList({"1|reload.orv:4|Print 3|1", "0|reload.orv:10|Print 9|1"}));

        // Changed outside and reloaded by the answer to the question: the same.
        QVERIFY(!WindowTestFiles::write(path, WindowTestFiles::read(path).replace("Print 3", "Rem 3")).isEmpty());
        window.reloadEditorTab(0);
        QCOMPARE(active(editor), QList<int>({3}));
        QCOMPARE(inactive(editor), QList<int>({9}));
        QCOMPARE(rows(window).at(0), QString("1|reload.orv:4|Rem 3|1"));
    }

    // The settings file keeps the breakpoints; the next window shows them in the view at once
    // and as markers once their files open. A breakpoint beyond the end of a shortened file goes.
    void restartRestoresBreakpoints()
    {
        const QString path = source("restart.orv", 30);
        {
            BreakpointIDE window;
            OrvanEditor *editor = open(window, path);
            toggleAtCursor(window, editor, 2);
            toggleAtCursor(window, editor, 20);
            toggleAtCursor(window, editor, 25);
            editor->setCursorPosition(20, 0);
            editor->slotEnableDisableBreakpoint();
            editor->setCursorPosition(25, 0);
            window.passCountAnswers = {3};
            editor->slotSetBreakpointCount();
            // Typed but not saved: the settings keep the text the editor shows.
            editor->insertAt(QStringLiteral("X = 1 : "), 2, 0);
            QVERIFY(window.saveSettings());
        }
        const QString saved = settingsText();
        QVERIFY2(saved.contains("LINETEXT=\"X = 1 : Print 2\""), qPrintable(saved));
        QVERIFY(saved.contains("ACTIVE=\"0\""));
        QVERIFY(saved.contains("COUNT=\"3\""));

        QByteArray shorter;
        for (int i = 0; i < 22; ++i)
            shorter += "Print " + QByteArray::number(i) + "\n";
        QVERIFY(!WindowTestFiles::write(path, shorter).isEmpty());
        // The editor comes back with the window, on the text of its file: the breakpoint
        // beyond its end goes, the others show as they were.
        BreakpointIDE window;
        OrvanEditor *editor = window.currentEditor();
        QVERIFY(editor);
        QCOMPARE(QFileInfo(editor->fileName()).fileName(), QString("restart.orv"));
        QCOMPARE(active(editor), QList<int>({2}));
        QCOMPARE(inactive(editor), QList<int>({20}));
        QCOMPARE(rows(window), QStringList({"1|restart.orv:3|Print 2|1", "0|restart.orv:21|Print 20|1"}));
    }

    // Breakpoints of a file that is not open are in the view from the settings file alone.
    void settingsShowBreakpointsOfClosedFiles()
    {
        const QString path = source("closedfile.orv", 5);
        {
            BreakpointIDE window;
            OrvanEditor *editor = open(window, path);
            toggleAtCursor(window, editor, 3);
            window.passCountAnswers = {7};
            editor->slotSetBreakpointCount();
            QVERIFY(!window.closeEditorTab(0));
            QVERIFY(window.saveSettings());
        }
        BreakpointIDE window;
        QVERIFY(!window.currentEditor());
        QCOMPARE(rows(window), QStringList({"1|closedfile.orv:4|Print 3|7"}));
        window.slotGoToBreakpoint(0);
        OrvanEditor *editor = window.currentEditor();
        QVERIFY(editor);
        QCOMPARE(active(editor), QList<int>({3}));
    }

    // A breakpoint whose file has gone asks to be deleted when it is to be shown.
    void vanishedFileAsksToDelete()
    {
        BreakpointIDE window;
        const QString path = source("vanish.orv", 8);
        const QString kept = source("kept.orv", 8);
        OrvanEditor *editor = open(window, path);
        toggleAtCursor(window, editor, 5);
        QVERIFY(!window.closeEditorTab(0)); // false: closed, not cancelled
        editor = open(window, kept);
        toggleAtCursor(window, editor, 1);
        QVERIFY(!window.closeEditorTab(0)); // false: closed, not cancelled
        QVERIFY(QFile::remove(path));

        window.answers = {QMessageBox::No};
        window.slotGoToBreakpoint(0);
        QCOMPARE(window.questions,
                 QStringList({"Could not open file|Could not open file \"" + path + "\"\nDelete breakpoint?\n"}));
        QCOMPARE(rows(window).size(), 2);
        window.answers = {QMessageBox::Yes};
        window.slotGoToBreakpoint(0);
        QCOMPARE(rows(window), QStringList({"1|kept.orv:2|Print 1|1"}));

        // The file that exists opens at the line.
        window.slotGoToBreakpoint(0);
        editor = window.currentEditor();
        QVERIFY(editor);
        QCOMPARE(QFileInfo(editor->fileName()).fileName(), QString("kept.orv"));
        QCOMPARE(active(editor), QList<int>({1}));
        int line = -1, index = -1;
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(window.questions.size(), 2);
    }

    // Save as takes the breakpoints to the new name once the file is written there.
    void saveAsMovesBreakpoints()
    {
        BreakpointIDE window;
        const QString path = source("before.orv", 10);
        OrvanEditor *editor = open(window, path);
        toggleAtCursor(window, editor, 4);

        // A name that cannot be written leaves them with the file the tab still shows.
        QVERIFY(QDir(m_files.path()).mkpath("folder.orv"));
        window.saveNames = QStringList{m_files.filePath("folder.orv")};
        window.on_actionSave_as_triggered();
        QCOMPARE(rows(window), QStringList({"1|before.orv:5|Print 4|1"}));

        const QString renamed = m_files.filePath("after.orv");
        window.saveNames = QStringList{renamed};
        window.on_actionSave_as_triggered();
        QCOMPARE(rows(window), QStringList({"1|after.orv:5|Print 4|1"}));
        QCOMPARE(view(window)->item(0, 1)->toolTip(), renamed);
        QCOMPARE(active(editor), QList<int>({4}));
        // Still the same breakpoint: the new file's editor removes it.
        editor->slotMarginClicked(1, 4, Qt::NoModifier);
        QVERIFY(rows(window).isEmpty() && active(editor).isEmpty());
    }
};

QTEST_MAIN(TestOrvanIDEBreakpoints)
#include "tst_orvanidebreakpoints.moc"
