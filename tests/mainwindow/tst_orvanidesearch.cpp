/*
 * Drives the main window and its search window through counting, finding, replacing and going to
 * hits, and compares the editors' texts, selections, tab indexes, status messages and the bytes on
 * disk. A test writes its files into a shared temporary folder, builds a window of its own, opens
 * the files as tabs and fills in the search window, then clicks a button or emits the search
 * window's signal. Questions are answered from a list, so an answer has to be queued before the
 * click that raises its question. Outcomes that may need the event loop are polled with a scaled
 * timeout, others are compared at once. Lines and indexes count from 0.
 */
#include "IsolatedHome.h"
#include "TestTimeouts.h"
#include "WindowTabs.h"
#include "WindowTestFiles.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanViewSearchResults.h"
#include "editor/SearchWindow.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// The main window with scripted answers to its questions.
class SearchingIDE : public OrvanIDE
{
public:
    SearchingIDE()
        : OrvanIDE(QString())
    { }

    // Answers are taken from the front, one for each question, and an empty list means No. With
    // one Yes queued, the first question gets Yes and a second one gets No, so an unexpected
    // question declines instead of holding up the run.
    QList<QMessageBox::StandardButton> answers;
    // Each question is kept as "title|text" in the order asked, which lets a test compare the
    // wording as well as the number of questions.
    QStringList questions;

protected:
    // Returning at once keeps a modal box from blocking the run. The buttons offered are not
    // looked at, so a queued answer has to be one that the asking code offers.
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        questions << title + QLatin1Char('|') + text;
        return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
    }
};

using WindowTabs::editorAt;
using WindowTabs::tabs;

// Qt Test calls the private slots of one object in the order declared, and a slot with a "_data"
// partner once for each row. The folders are therefore shared by all tests, and each test uses
// file names of its own so that it does not overwrite another's input.
class TestOrvanIDESearch : public QObject
{
    Q_OBJECT
private:
    // Both folders live as long as the test object and are removed with it, after the windows,
    // which are local to the test functions.
    QTemporaryDir m_home;
    QTemporaryDir m_files;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return WindowTestFiles::write(m_files.filePath(name), bytes);
    }

    static QByteArray readFile(const QString &path) { return WindowTestFiles::read(path); }

    // The search goes by object name and class through all descendants. findChild returns null
    // when either does not match, and callers use the pointer at once, so a widget renamed in the
    // search window has to be renamed here too.
    template <typename T>
    static T *child(QObject &parent, const char *name)
    {
        return parent.findChild<T *>(QLatin1String(name));
    }

    static QString logText(OrvanIDE &window)
    {
        // The log is found by its class alone, as the first text view below the window. Without
        // one the text is empty, so a check for a message fails instead of following a null
        // pointer.
        auto *log = window.findChild<OrvanViewTextEdit *>();
        return log ? log->toPlainText() : QString();
    }

    // Opens the find and replace window on the tab asked for, with the scope and texts given.
    static SearchWindow *openSearch(OrvanIDE &window, bool replace, int scope, const QString &find,
                                    const QString &replaceWith = QString())
    {
        // The window has to be shown before it is looked up: until the first call there may be no
        // SearchWindow among the children, as findNextAcrossFiles checks.
        window.showSearchWindow(replace);
        auto *search = window.findChild<SearchWindow *>();
        if (!search)
            return nullptr;
        // The two tabs hold like-named widgets that differ in the prefix: with replace set,
        // "replaceTab" and "ScopeBox" give "replaceTabScopeBox".
        const char *prefix = replace ? "replaceTab" : "findTab";
        // Scope 0 is the current editor, 1 the open files and 2 the project. The pointer from
        // qPrintable lives until the end of the full expression, so it is passed on directly and
        // must not be stored.
        child<QComboBox>(*search, qPrintable(QString::fromLatin1(prefix) + QStringLiteral("ScopeBox")))->setCurrentIndex(scope);
        // setEditText fills the line without starting a search; the caller still has to click or
        // emit.
        child<QComboBox>(*search, qPrintable(QString::fromLatin1(prefix) + QStringLiteral("FindLine")))->setEditText(find);
        if (replace)
            child<QComboBox>(*search, "replaceTabReplaceLine")->setEditText(replaceWith);
        return search;
    }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails. The home has to be
    // replaced before the first window is built, as a window reads its settings from there.
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        useIsolatedHome(m_home);
    }

    // Two edited files searched as the editors hold them; a hit in the results view opens its
    // file's tab and selects the occurrence.
    void findAllOverOpenFilesAndGoToAHit()
    {
        // On disk there are two hits, both in the first file. The inserted lines bring one more to
        // each file, so a total of 4 in 2 files can only come from the editors' texts.
        const QString first = writeFile(QStringLiteral("first.orv"), "Print 1\r\nDim x\r\nPrint 2\r\n");
        const QString second = writeFile(QStringLiteral("second.orv"), "Dim y\r\n");
        SearchingIDE window;
        window.show();
        QVERIFY(window.loadFile(first, 0));
        QVERIFY(window.loadFile(second, 0));
        editorAt(window, 1)->insertAt(QStringLiteral("print y\r\n"), 1, 0);
        editorAt(window, 0)->insertAt(QStringLiteral("' no print here?\r\n"), 0, 0);

        SearchWindow *search = openSearch(window, false, 1, QStringLiteral("print"));
        QVERIFY(search);
        child<QPushButton>(*search, "findTabFindAllButton")->click();
        OrvanViewSearchResults *results = nullptr;
        // The results view may not exist until the search has begun, so the lookup is repeated in
        // each poll. The assignment inside the condition leaves the pointer set for the checks
        // below.
        QTRY_VERIFY_WITH_TIMEOUT((results = window.findChild<OrvanViewSearchResults *>())
                                     && results->topLevelItemCount() == 1,
                                 scaledTimeout(30000));
        // The item of the run can appear before the totals are final, so its text is read only
        // after the status shows the end result.
        QTRY_COMPARE_WITH_TIMEOUT(search->statusMessage(), QStringLiteral("Find all \"print\":  4 in 2 file(s)"),
                                  scaledTimeout(30000));
        QTreeWidgetItem *run = results->topLevelItem(0);
        QVERIFY2(run->text(0).startsWith(QStringLiteral("Search \"print\": 4 hit(s) in 2 of 2 file(s)")),
                 qPrintable(run->text(0)));
        QVERIFY(results->isVisible());

        // The third hit of the first file is "Print 2", now on line 3 of the edited text.
        QTreeWidgetItem *firstFile = run->child(0);
        QVERIFY2(firstFile->text(0).startsWith(QStringLiteral("first.orv: 3 hit(s)")), qPrintable(firstFile->text(0)));
        // The other tab is made current first; otherwise index 0 below could be left over from
        // before and would not prove that the double click changed the tab.
        tabs(window)->setCurrentIndex(1);
        results->slotItemDoubleClicked(firstFile->child(2), 0);
        QCOMPARE(tabs(window)->currentIndex(), 0);
        int lineFrom, indexFrom, lineTo, indexTo;
        window.currentEditor()->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(QList<int>({lineFrom, indexFrom, lineTo, indexTo}), QList<int>({3, 0, 3, 5}));
        QCOMPARE(window.currentEditor()->selectedText(), QStringLiteral("Print"));
    }

    // Replace All over all open files changes the editors only; Save all then writes both.
    void replaceAllAcrossFilesLeavesTheDiskToSaveAll()
    {
        // Three spellings of the word show that case is ignored in the search, while the
        // replacement goes in exactly as typed.
        const QByteArray firstBytes("Print 1\r\nprint 2\r\n");
        const QByteArray secondBytes("Dim a\r\nPRINT a\r\n");
        const QString first = writeFile(QStringLiteral("replace1.orv"), firstBytes);
        const QString second = writeFile(QStringLiteral("replace2.orv"), secondBytes);
        SearchingIDE window;
        window.show();
        QVERIFY(window.loadFile(first, 0));
        QVERIFY(window.loadFile(second, 0));
        // The second file is current, and this cursor stands inside "PRINT". It is expected at the
        // same place after the word has become "Out".
        window.currentEditor()->setCursorPosition(1, 2);

        SearchWindow *search = openSearch(window, true, 1, QStringLiteral("print"), QStringLiteral("Out"));
        window.answers << QMessageBox::Yes;
        child<QPushButton>(*search, "replaceTabReplaceAllButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(editorAt(window, 1)->text(), QStringLiteral("Dim a\r\nOut a\r\n"),
                                  scaledTimeout(30000));
        QCOMPARE(editorAt(window, 0)->text(), QStringLiteral("Out 1\r\nOut 2\r\n"));
        // One question covers the whole run: two hits in the first file and one in the second make
        // 3 in 2 files.
        QCOMPARE(window.questions,
                 QStringList({QStringLiteral("Replace All|Replace 3 occurrence(s) in 2 file(s)?\nThe files are "
                                             "changed in the editor only, you have to save them yourself.")}));
        QCOMPARE(search->statusMessage(), QStringLiteral("Replace: 3 occurences were replaced in 2 file(s)."));
        QVERIFY(logText(window).contains(
            QStringLiteral("Replace All: 3 occurence(s) replaced in 2 file(s). The files are not saved yet.")));
        // The star after the name marks a changed file; it is gone again after Save all.
        QCOMPARE(tabs(window)->tabText(0), QStringLiteral("replace1.orv*"));
        QCOMPARE(tabs(window)->tabText(1), QStringLiteral("replace2.orv*"));
        QCOMPARE(tabs(window)->currentIndex(), 1);
        int line, index;
        editorAt(window, 1)->getCursorPosition(&line, &index);
        QCOMPARE(QList<int>({line, index}), QList<int>({1, 2}));
        QCOMPARE(readFile(first), firstBytes);
        QCOMPARE(readFile(second), secondBytes);

        // Each file's replacements are one undo step.
        editorAt(window, 0)->undo();
        // The first file had two replacements, and a single undo takes back both.
        QCOMPARE(editorAt(window, 0)->text(), QString::fromLatin1(firstBytes));
        // The replaced text has to be back, or Save all would write the old bytes of the first
        // file.
        editorAt(window, 0)->redo();

        window.findChild<QAction *>(QStringLiteral("actionSave_all"))->trigger();
        QCOMPARE(readFile(first), QByteArray("Out 1\r\nOut 2\r\n"));
        QCOMPARE(readFile(second), QByteArray("Dim a\r\nOut a\r\n"));
        QCOMPARE(tabs(window)->tabText(0), QStringLiteral("replace1.orv"));
    }

    // A replacement in a file of the other view leaves the user in the view and tab of before.
    void replaceAllAcrossBothViewsReturnsToTheTabOfBefore()
    {
        SearchingIDE window;
        window.show();
        for (const char *name : {"views1.orv", "views2.orv", "views3.orv"})
            QVERIFY(window.loadFile(writeFile(QLatin1String(name), "Print 1\r\n"), 0));
        // Calling by name goes through the meta-object, which does not check whether the slot is
        // public. Of the three loaded files one moves, so the first view keeps two tabs, with
        // indexes 0 and 1.
        QMetaObject::invokeMethod(&window, "slotMoveToOtherView");
        OrvanEditor *before = editorAt(window, 1);
        tabs(window)->setCurrentIndex(1);
        // The move gave the focus to the moved editor; the user clicks into the first view.
        before->setFocus();
        // A widget in a window that is not active gets the keyboard focus only later, so setFocus
        // alone may not switch the view. The direct call does it in either case.
        QVERIFY(window.setActiveViewFromWidget(before));
        // Focus events still waiting are delivered now; one arriving later could change the active
        // view in the middle of the replacement.
        QCoreApplication::processEvents();
        QCOMPARE(window.currentEditor(), before);

        SearchWindow *search = openSearch(window, true, 1, QStringLiteral("Print"), QStringLiteral("Out"));
        window.answers << QMessageBox::Yes;
        child<QPushButton>(*search, "replaceTabReplaceAllButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(search->statusMessage(),
                                  QStringLiteral("Replace: 3 occurences were replaced in 3 file(s)."),
                                  scaledTimeout(30000));
        // allEditors is used instead of the tabs of one view because the moved editor has to be
        // changed as well.
        for (OrvanEditor *editor : window.allEditors())
            QCOMPARE(editor->text(), QStringLiteral("Out 1\r\n"));
        // Each view has a current tab of its own, so the index alone would not tell which view is
        // active; the file name settles that.
        QCOMPARE(window.currentFileName(), before->fileName());
        QCOMPARE(tabs(window)->currentIndex(), 1);
    }

    // Declining the question, or a single open file (no question), and a run that finds nothing.
    void replaceAllAcrossFilesAsksOnlyWhenNeeded()
    {
        const QString first = writeFile(QStringLiteral("ask1.orv"), "Print 1\r\n");
        const QString second = writeFile(QStringLiteral("ask2.orv"), "Print 2\r\n");
        SearchingIDE window;
        window.show();
        QVERIFY(window.loadFile(first, 0));
        QVERIFY(window.loadFile(second, 0));
        SearchWindow *search = openSearch(window, true, 1, QStringLiteral("Print"), QStringLiteral("End"));
        window.answers << QMessageBox::No;
        child<QPushButton>(*search, "replaceTabReplaceAllButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(search->statusMessage(), QStringLiteral("Replace All: canceled."),
                                  scaledTimeout(30000));
        // A refusal must end the run: one question for both files, the text as before and no
        // change mark on the editor.
        QCOMPARE(window.questions.size(), 1);
        QCOMPARE(editorAt(window, 0)->text(), QStringLiteral("Print 1\r\n"));
        QVERIFY(!editorAt(window, 0)->isTextModified());

        // The file loaded last is the current one and gets closed, so "ask1.orv" stays at index 0.
        // It was not changed, so closing it raises no question either.
        window.findChild<QAction *>(QStringLiteral("actionClose_file"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(tabs(window)->count(), 1, scaledTimeout(30000));
        // The search window still holds its texts and scope. With one file left, the same click
        // replaces without asking, and the message names no number of files.
        child<QPushButton>(*search, "replaceTabReplaceAllButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(search->statusMessage(), QStringLiteral("Replace All: 1 occurence was replaced."),
                                  scaledTimeout(30000));
        QCOMPARE(window.questions.size(), 1);
        QCOMPARE(editorAt(window, 0)->text(), QStringLiteral("End 1\r\n"));

        // The previous click turned the last "Print" into "End", so this run has nothing to find.
        child<QPushButton>(*search, "replaceTabReplaceAllButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(search->statusMessage(), QStringLiteral("Replace: No occurence was found"),
                                  scaledTimeout(30000));
    }

    // The totals follow from the two files that runMessages writes: two lines with "Dim" in the
    // current file and one in the other, hence 2 for scope 0 and 3 in 2 files for scope 1.
    void runMessages_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        QTest::newRow("count in the current file") << 0 << "count"
                                                   << "dim"
                                                   << "Counting \"dim\":  2";
        QTest::newRow("count over both files") << 1 << "count"
                                               << "dim"
                                               << "Counting \"dim\":  3 in 2 file(s)";
        QTest::newRow("find all in one file") << 0 << "all"
                                              << "dim"
                                              << "Find all \"dim\":  2";
        QTest::newRow("find all, no hit") << 1 << "all"
                                          << "zzz"
                                          << "Find all: \"zzz\" not found!";
        // An empty expression gets a message of its own and not the "not found" one.
        QTest::newRow("find all, nothing to find") << 1 << "all"
                                                   << ""
                                                   << "Search: nothing to search for!";
        // No project view is opened in this test, so scope 2 has no files to work on and has to
        // say so.
        QTest::newRow("project scope without the view") << 2 << "all"
                                                        << "dim"
                                                        << "Search: the project view is not open!";
        QTest::newRow("find next across files, no hit") << 1 << "next"
                                                        << "zzz"
                                                        << "Find: \"zzz\" not found!";
    }

    // The signals are emitted directly instead of clicking, so a row can pair any scope and text
    // with any kind of search.
    void runMessages()
    {
        QFETCH(int, scope);
        QFETCH(QString, action);
        QFETCH(QString, expression);
        QFETCH(QString, message);
        const QString first = writeFile(QStringLiteral("count1.orv"), "Dim a\r\nDim b\r\n");
        const QString second = writeFile(QStringLiteral("count2.orv"), "Dim c\r\n");
        SearchingIDE window;
        window.show();
        // The order matters: the file loaded last is current, and the count of 2 in scope 0 needs
        // that to be "count1.orv".
        QVERIFY(window.loadFile(second, 0));
        QVERIFY(window.loadFile(first, 0));
        SearchWindow *search = openSearch(window, false, scope, expression);
        // The settings go first because the signals for counting and for the next hit carry the
        // text but no scope.
        emit search->signalApplySearchSettings(false);
        if (action == QLatin1String("count"))
            emit search->signalStartSearchCount(expression);
        else if (action == QLatin1String("all"))
            emit search->signalStartSearchAll(expression, scope);
        else
            emit search->signalStartSearch(true, expression);
        QTRY_COMPARE_WITH_TIMEOUT(search->statusMessage(), message, scaledTimeout(30000));
    }

    // Find Next and Find Previous follow the editor's text and the search window's last text;
    // the code navigator, once it exists, hears of every edit.
    void editsUpdateFindAgainAndTheNavigator()
    {
        const QString file = writeFile(QStringLiteral("again.orv"), "Print 1\r\n");
        SearchingIDE window;
        window.show();
        QVERIFY(window.loadFile(file, 0));
        QAction *next = window.findChild<QAction *>(QStringLiteral("actionFind_Next"));
        QAction *previous = window.findChild<QAction *>(QStringLiteral("actionFind_Previous"));
        // The spy has to be in place before the first edit, since it records nothing that was sent
        // earlier.
        QSignalSpy navigator(&window, &OrvanIDE::signalUpdateCodeNavigator);
        OrvanEditor *editor = window.currentEditor();

        SearchWindow *search = openSearch(window, false, 1, QStringLiteral("print"));
        // The click makes "print" the last searched text, the first of two conditions for finding
        // again; the other is an editor that is not empty.
        child<QPushButton>(*search, "findTabFindNextButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(search->searchText(), QStringLiteral("print"), scaledTimeout(5000));
        // The states are read anew at each call, so the same helper serves before and after every
        // edit.
        const auto findAgain = [&] { return QList<bool>{next->isEnabled(), previous->isEnabled()}; };
        editor->setText(QString());
        QCOMPARE(findAgain(), QList<bool>({false, false}));
        // Text coming back into the editor enables both actions without a new search, as the last
        // searched text is still "print".
        editor->setText(QStringLiteral("Print 2\r\n"));
        QCOMPARE(findAgain(), QList<bool>({true, true}));
        // Two edits were made so far without a navigator, and neither may send the signal.
        QCOMPARE(navigator.count(), 0);

        // From here on the last searched text is empty, so the actions must stay disabled although
        // the editor gets text again.
        child<QComboBox>(*search, "findTabFindLine")->setEditText(QString());
        child<QPushButton>(*search, "findTabFindNextButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(search->searchText(), QString(), scaledTimeout(5000));
        window.showCodeNavigatorView(true);
        editor->setText(QStringLiteral("Print 3\r\n"));
        QCOMPARE(findAgain(), QList<bool>({false, false}));
        // One setText may be reported as more than one edit, so the number is checked as a minimum
        // and the last signal for its file name and final text.
        QVERIFY(navigator.count() >= 1);
        QCOMPARE(navigator.last().at(0).toString(), editor->fileName());
        QCOMPARE(navigator.last().at(1).toString(), QStringLiteral("Print 3\r\n"));
    }

    // Find next across files moves to the next file with a hit; with "In selection" only the
    // current editor is searched. Without the window Find next does nothing.
    void findNextAcrossFiles()
    {
        const QString first = writeFile(QStringLiteral("next1.orv"), "Dim a\r\nPrint a\r\n");
        const QString second = writeFile(QStringLiteral("next2.orv"), "' x\r\nPrint b\r\n");
        SearchingIDE window;
        window.show();
        QVERIFY(window.loadFile(first, 0));
        QVERIFY(window.loadFile(second, 0));
        // Without a search window the action must have no effect, and above all must not create
        // one.
        window.findChild<QAction *>(QStringLiteral("actionFind_Next"))->trigger();
        QVERIFY(!window.findChild<SearchWindow *>());

        tabs(window)->setCurrentIndex(0);
        // The cursor stands inside the only "Print" of the first file, which starts at index 0, so
        // no hit lies ahead there and the search has to go on to the second file.
        window.currentEditor()->setCursorPosition(1, 3);
        SearchWindow *search = openSearch(window, false, 1, QStringLiteral("print"));
        child<QPushButton>(*search, "findTabFindNextButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(tabs(window)->currentIndex(), 1, scaledTimeout(30000));
        int lineFrom, indexFrom, lineTo, indexTo;
        window.currentEditor()->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(QList<int>({lineFrom, indexFrom, lineTo, indexTo}), QList<int>({1, 0, 1, 5}));

        // The box on the replace tab is set although the find tab is in use, and it still limits
        // the search to the current editor.
        child<QCheckBox>(*search, "replaceTabInSelectionBox")->setChecked(true);
        emit search->signalApplySearchSettings(false);
        // From the start of the text the whole editor lies ahead, so a "not found" cannot be due
        // to the position.
        window.currentEditor()->setCursorPosition(0, 0);
        // "Dim" occurs in the other file alone. The tab and the message are compared straight
        // after the emit, which needs the search to be done when it returns.
        emit search->signalStartSearch(true, QStringLiteral("Dim"));
        QCOMPARE(tabs(window)->currentIndex(), 1);
        QCOMPARE(search->statusMessage(), QStringLiteral("Find: \"Dim\" not found!"));
    }

    // Two unsaved new editors bear one name: Find next across the open files starts in the one
    // that is current, not in the first of that name.
    void findNextAcrossTwoNewEditors_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("foundInTab");
        QTest::addColumn<QList<int>>("selection");
        QTest::newRow("next, in the current one") << true << 1 << QList<int>{1, 0, 1, 5};
        QTest::newRow("previous, into the other one") << false << 0 << QList<int>{0, 0, 0, 5};
    }
    void findNextAcrossTwoNewEditors()
    {
        QFETCH(bool, forward);
        QFETCH(int, foundInTab);
        QFETCH(QList<int>, selection);
        SearchingIDE window;
        window.show();
        QAction *newFile = window.findChild<QAction *>(QStringLiteral("actionNew_file"));
        // A new file becomes the current editor, which is why the text can be set through
        // currentEditor right after each trigger.
        newFile->trigger();
        window.currentEditor()->setText(QStringLiteral("Print one\r\n"));
        newFile->trigger();
        window.currentEditor()->setText(QStringLiteral("' x\r\nPrint two\r\n"));
        QCOMPARE(tabs(window)->count(), 2);
        // Equal names are the condition the test depends on; with different ones it would prove
        // nothing.
        QCOMPARE(editorAt(window, 0)->fileName(), window.currentEditor()->fileName());
        window.currentEditor()->setCursorPosition(0, 0);

        SearchWindow *search = openSearch(window, false, 1, QStringLiteral("print"));
        emit search->signalApplySearchSettings(false);
        emit search->signalStartSearch(forward, QStringLiteral("print"));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentEditor()->hasSelectedText(), scaledTimeout(30000));
        QCOMPARE(tabs(window)->currentIndex(), foundInTab);
        int lineFrom, indexFrom, lineTo, indexTo;
        window.currentEditor()->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(QList<int>({lineFrom, indexFrom, lineTo, indexTo}), selection);
    }

    // Find Previous in the editor goes to the occurrence before the cursor; only an occurrence
    // that is selected already, as after a find, is passed over.
    void findPreviousInTheEditor_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("cursor at the end") << QList<int>{3, 1, 3, 1} << QList<int>{2, 3, 2, 6};
        QTest::newRow("cursor in a line") << QList<int>{1, 5, 1, 5} << QList<int>{0, 3, 0, 6};
        QTest::newRow("found text selected") << QList<int>{1, 3, 1, 6} << QList<int>{0, 3, 0, 6};
        QTest::newRow("other text selected") << QList<int>{2, 0, 2, 2} << QList<int>{1, 3, 1, 6};
    }

    void findPreviousInTheEditor()
    {
        QFETCH(QList<int>, selection);
        QFETCH(QList<int>, found);
        const QString path = writeFile(QStringLiteral("previous.orv"), "a1 END\na2 END\na3 END\nx");
        SearchingIDE window;
        window.show();
        QVERIFY(window.loadFile(path, 0));
        SearchWindow *search = openSearch(window, false, 0, QStringLiteral("END"));
        // Without wrap around a hit can only come from before the cursor; a search starting at the
        // wrong place cannot come round to the expected hit by chance.
        child<QCheckBox>(*search, "findTabWrapAroundBox")->setChecked(false);
        emit search->signalApplySearchSettings(false);
        OrvanEditor *editor = window.currentEditor();
        editor->setSelection(selection.at(0), selection.at(1), selection.at(2), selection.at(3));

        emit search->signalStartSearch(false, QStringLiteral("END"));
        int lineFrom, indexFrom, lineTo, indexTo;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        QCOMPARE(QList<int>({lineFrom, indexFrom, lineTo, indexTo}), found);
        // A successful find leaves the status line empty.
        QCOMPARE(search->statusMessage(), QString());
    }

    // Replace All in the whole editor without wrap around starts at the cursor; each
    // replacement is an undo step of its own.
    void replaceAllInTheEditorFromTheCursor()
    {
        const QString path = writeFile(QStringLiteral("wrap.orv"), "a x\r\nb x\r\nc x\r\n");
        SearchingIDE window;
        window.show();
        QVERIFY(window.loadFile(path, 0));
        window.currentEditor()->setCursorPosition(1, 0);
        SearchWindow *search = openSearch(window, true, 0, QStringLiteral("x"), QStringLiteral("y"));
        child<QCheckBox>(*search, "replaceTabWrapAroundBox")->setChecked(false);
        child<QPushButton>(*search, "replaceTabReplaceAllButton")->click();
        QCOMPARE(window.currentEditor()->text(), QStringLiteral("a x\r\nb y\r\nc y\r\n"));
        QCOMPARE(search->statusMessage(), QStringLiteral("Replace: 2 occurences were replaced."));
        window.currentEditor()->undo();
        QCOMPARE(window.currentEditor()->text(), QStringLiteral("a x\r\nb y\r\nc x\r\n"));

        // In the selection only, undone in one step.
        OrvanEditor *editor = window.currentEditor();
        editor->setText(QStringLiteral("x x\r\nx x\r\nx x\r\n"));
        editor->setSelection(0, 2, 1, 3);
        child<QCheckBox>(*search, "replaceTabInSelectionBox")->setChecked(true);
        child<QPushButton>(*search, "replaceTabReplaceAllButton")->click();
        QCOMPARE(editor->text(), QStringLiteral("x y\r\ny y\r\nx x\r\n"));
        editor->undo();
        QCOMPARE(editor->text(), QStringLiteral("x x\r\nx x\r\nx x\r\n"));
    }

    // A hit is clipped to the editor's text; a hit of a closed file opens it; one of a file
    // that is gone is reported.
    void goingToHits()
    {
        const QString open = writeFile(QStringLiteral("hit1.orv"), "Dim a\r\nEnd\r\n");
        const QString closed = writeFile(QStringLiteral("hit2.orv"), "Print 5\r\n");
        SearchingIDE window;
        window.show();
        QVERIFY(window.loadFile(open, 0));
        // The slot is found by name and argument types, and invokeMethod returns false if they do
        // not match. QVERIFY returns from the lambda only, so after a failure the test is marked
        // failed but its later lines still run.
        auto goTo = [&window](const QString &path, int line, int index, int length) {
            QVERIFY(QMetaObject::invokeMethod(&window, "slotSearchResultGoToHit", Q_ARG(QString, path), Q_ARG(int, 0),
                                              Q_ARG(int, line), Q_ARG(int, index), Q_ARG(int, length)));
        };
        goTo(open, 40, 1, 10);
        int line, index;
        window.currentEditor()->getCursorPosition(&line, &index);
        QCOMPARE(QList<int>({line, index}), QList<int>({2, 0}));
        QVERIFY(!window.currentEditor()->hasSelectedText());
        // Ten characters from index 1 of "End" are cut at the end of the line, leaving "nd".
        goTo(open, 1, 1, 10);
        QCOMPARE(window.currentEditor()->selectedText(), QStringLiteral("nd"));

        // Index 6 of "Print 5" is the digit. The file was on disk but not open, so a second tab
        // appears.
        goTo(closed, 0, 6, 1);
        QCOMPARE(tabs(window)->count(), 2);
        QCOMPARE(window.currentEditor()->selectedText(), QStringLiteral("5"));

        // The name is only built and no file is written, so the hit cannot be opened: no tab is
        // added and the log names the path.
        const QString gone = m_files.filePath(QStringLiteral("gone.orv"));
        goTo(gone, 0, 0, 1);
        QCOMPARE(tabs(window)->count(), 2);
        QVERIFY(logText(window).contains(QStringLiteral("Find all: \"%1\" is not open anymore.").arg(gone)));
    }
};

// The class with Q_OBJECT stands in a source file, so its generated meta-object code has to be
// included here at the end.
QTEST_MAIN(TestOrvanIDESearch)
#include "tst_orvanidesearch.moc"
