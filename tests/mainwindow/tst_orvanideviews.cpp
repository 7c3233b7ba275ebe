/*
 * Drives the main window through its tabs, menus and actions and checks how editors are spread
 * over a first and a second tab view. A test writes small files into a shared temporary folder,
 * loads them into a fresh window, then starts actions, slots or signals the way a user would and
 * compares tab texts, editor contents and the current view. The window is a subclass whose dialogs
 * are overridden, so questions get queued or default answers and the tests read back what was
 * asked. The isolated home has to be in place before the first window is built, which the setup
 * slot takes care of.
 */
#include "IsolatedHome.h"
#include "TestTimeouts.h"
#include "WindowTestFiles.h"
#include "dialogs/FilePropertiesDialog.h"
#include "editor/EditorTabBar.h"
#include "editor/EditorTabWidget.h"
#include "editor/GoToWindow.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPrinter>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

// The main window with its questions answered by the test and its printer and folder view
// replaced by recordings.
class ViewsIDE : public OrvanIDE
{
public:
    ViewsIDE()
        : OrvanIDE(QString())
    { }

    // Answers for askUser, used up from the front, one for each question. With the list empty
    // askUser falls back to a default button, so a test that fills nothing in still can't block on
    // a dialog.
    QList<QMessageBox::StandardButton> answers;
    QStringList questions;
    // One entry for each askFilesToSave call, in calling order. An empty list counts as true, so a
    // close goes ahead unless a test queues a false.
    QList<bool> fileListAnswers;
    QList<QStringList> listedFiles;
    // Target of the PDF output. While it is empty askPrintSettings returns false, as if the print
    // dialog had been cancelled.
    QString printFile;
    bool printSelection = false;
    QStringList shownFolders;

protected:
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        // Title and text are kept as one string joined by a bar, so a test can search either part.
        // The question is recorded before the answer is picked, which makes the size of the list
        // the number of questions asked.
        questions << title + QLatin1Char('|') + text;
        if (!answers.isEmpty())
            return answers.takeFirst();
        // Ok is chosen where the question offers it, which confirms plain messages. Other
        // questions get Cancel, the answer that lets the least happen.
        return (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
    }
    QString askSaveFileName(const QString &) override { return QString(); }
    QStringList askOpenFileNames(const QString &) override { return {}; }
    bool askFilesToSave(const QStringList &files, const QString &, QStringList &chosen) override
    {
        // The files are recorded as one list per call, so the outer size tells how often the
        // window asked and the inner lists tell about which files.
        listedFiles << files;
        // Nothing is chosen for saving whatever the answer is. A true therefore means going on and
        // dropping the changes, and a false means stopping.
        chosen.clear();
        return fileListAnswers.isEmpty() || fileListAnswers.takeFirst();
    }
    bool askPrintSettings(QPrinter &printer, bool selectionAvailable) override
    {
        if (printFile.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile);
        // The range is narrowed only if the window reports a selection as well, the same condition
        // under which a real print dialog offers that choice.
        if (printSelection && selectionAvailable)
            printer.setPrintRange(QPrinter::Selection);
        return true;
    }
    void showFolder(const QString &folder) override { shownFolders << folder; }
};

class TestOrvanIDEViews : public QObject
{
    Q_OBJECT
private:
    // Both folders live as long as the test object and are removed with it. The files folder is
    // shared by all test functions, so a later function that writes a.orv again replaces the
    // earlier file and must not rely on old contents.
    QTemporaryDir m_home;
    QTemporaryDir m_files;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return WindowTestFiles::write(m_files.filePath(name), bytes);
    }

    static QByteArray readFile(const QString &path) { return WindowTestFiles::read(path); }

    // The two views are told apart by object name. A renamed widget makes this return null, and
    // the tests use the result directly.
    static EditorTabWidget *first(OrvanIDE &window)
    {
        return window.findChild<EditorTabWidget *>(QStringLiteral("editorsTabWidget"));
    }

    static EditorTabWidget *second(OrvanIDE &window)
    {
        return window.findChild<EditorTabWidget *>(QStringLiteral("secondEditorsTabWidget"));
    }

    // Runs a slot by name, so slots that are not public can be reached too. A name the window
    // doesn't know makes invokeMethod return false and records a failure, but QVERIFY2 leaves just
    // this helper and the calling test runs on.
    static void call(OrvanIDE &window, const char *slot)
    {
        QVERIFY2(QMetaObject::invokeMethod(&window, slot), slot);
    }

    // Goes through the action rather than its slot, so the connection and the enabled state are
    // tested too: a disabled action does nothing when triggered. The name has to exist, since the
    // pointer is used directly.
    static void trigger(OrvanIDE &window, const char *name)
    {
        window.findChild<QAction *>(QLatin1String(name))->trigger();
    }

    static QStringList tabTexts(QTabWidget *view)
    {
        QStringList texts;
        for (int i = 0; i < view->count(); ++i)
            texts << view->tabText(i);
        return texts;
    }

    // Text of the window's message view, or an empty string if there is none, so a check for a
    // missing message also holds without the view.
    static QString log(OrvanIDE &window)
    {
        auto *view = window.findChild<OrvanViewTextEdit *>();
        return view ? view->toPlainText() : QString();
    }

    // Opens the files a.orv, b.orv, ... in the first view, the last one current.
    QStringList openFiles(OrvanIDE &window, int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // The index is added to the letter a: 0 gives a.orv, 1 gives b.orv, 3 gives d.orv. The
            // name is also written as the file's content, so a test can tell from an editor's text
            // which file it holds.
            const QString name = QString(QLatin1Char('a' + i)) + QStringLiteral(".orv");
            paths << writeFile(name, name.toUtf8());
            // A failed load gives back an empty list instead of the paths so far. Callers test for
            // that before they use paths.at().
            if (!window.loadFile(paths.last(), 0))
                return {};
        }
        return paths;
    }

private slots:
    // Qt Test runs this slot before the other test functions. The folders are checked first,
    // because the isolated home is built on one of them.
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        useIsolatedHome(m_home);
    }

    void tabsMoveBetweenTheViews()
    {
        ViewsIDE window;
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!openFiles(window, 1).isEmpty());
        QVERIFY(second(window)->isHidden());

        // The first view keeps its only tab.
        call(window, "slotMoveToOtherView");
        QCOMPARE(first(window)->count(), 1);
        QVERIFY(!first(window)->editorTabBar()->allowsSingleTabDrag());
        QVERIFY(second(window)->editorTabBar()->allowsSingleTabDrag());

        // With a second tab in the first view the move is allowed. b.orv is current after loading,
        // so it is the one that goes.
        QVERIFY(window.loadFile(writeFile(QStringLiteral("b.orv"), "b"), 0));
        OrvanEditor *moved = window.currentEditor();
        call(window, "slotMoveToOtherView");
        QCOMPARE(tabTexts(first(window)), QStringList{QStringLiteral("a.orv")});
        QCOMPARE(tabTexts(second(window)), QStringList{QStringLiteral("b.orv")});
        QVERIFY(second(window)->isVisible());
        QCOMPARE(window.currentTabWidget(), second(window));
        QCOMPARE(window.currentEditor(), moved);
        QCOMPARE(second(window)->tabToolTip(0), moved->fileName());
        const QList<int> sizes = window.findChild<QSplitter *>()->sizes();
        QCOMPARE(sizes.size(), 2);
        // The room should be shared evenly when the second view appears. A difference of up to 20
        // pixels is accepted, for instance 490 and 505.
        QVERIFY2(qAbs(sizes.at(0) - sizes.at(1)) <= 20, qPrintable(QStringLiteral("%1 %2").arg(sizes.at(0)).arg(sizes.at(1))));

        // A tab dragged from the first bar onto the second arrives where it was dropped.
        emit second(window)->editorTabBar()->signalTabDropped(first(window)->editorTabBar(), 0, 0);
        // The signal carries the source bar, the index there and the index to drop at. Tab 0 of
        // the first bar goes before b.orv, giving a.orv, b.orv. Emitting it directly skips the
        // bar's own refusal to start dragging a single tab, so the first view can end up empty
        // here.
        QCOMPARE(first(window)->count(), 0);
        QCOMPARE(tabTexts(second(window)), QStringList({QStringLiteral("a.orv"), QStringLiteral("b.orv")}));

        // An index of -1 puts the tab at the end. Tab 1 of the second view is b.orv, which becomes
        // the only tab of the first view and leaves a.orv behind.
        emit first(window)->editorTabBar()->signalTabDropped(second(window)->editorTabBar(), 1, -1);
        QCOMPARE(window.currentTabWidget(), first(window));
        QTabBar *secondBar = second(window)->tabBar();
        // Clicking the tab that is already current must still make its view the current one. The
        // following move depends on this: it has to take a.orv out of the second view and append
        // it after b.orv.
        QTest::mouseClick(secondBar, Qt::LeftButton, Qt::NoModifier, secondBar->tabRect(0).center());
        QCOMPARE(window.currentTabWidget(), second(window));
        call(window, "slotMoveToOtherView");
        QCOMPARE(tabTexts(first(window)), QStringList({QStringLiteral("b.orv"), QStringLiteral("a.orv")}));
        QVERIFY(second(window)->isHidden());
        QCOMPARE(window.currentTabWidget(), first(window));
        QCOMPARE(window.allEditors().size(), 2);
    }

    void tabMenuFollowsTheView()
    {
        ViewsIDE window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!openFiles(window, 1).isEmpty());
        const QString include = writeFile(QStringLiteral("defs.inc"), "x");
        QVERIFY(window.loadFile(include, 0));
        auto *move = window.findChild<QAction *>(QStringLiteral("moveToOtherViewAction"));
        QVERIFY(move);
        // The context menu is reached through one of its actions, as the widget the action was
        // added to.
        auto *context = qobject_cast<QMenu *>(move->associatedWidgets().value(0));
        QVERIFY(context);
        QStringList entries;
        for (QAction *action : context->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(entries, QStringList({"&Close file", "Close all except this", "Close all to the left",
                                       "Close all to the right", "-", "&Save file", "-", "Move to the second view", "-",
                                       "Reload file", "-", "Add to project view", "Add to code navigator", "-",
                                       "Copy filename to clipboard", "Copy file path to clipboard",
                                       "Copy full file path to clipboard", "-", "Open folder in explorer", "-",
                                       "File properties"}));
        // Gives 1 or 0 for the two entries starting with "Add to", in menu order: first the
        // project view, then the code navigator. The result "0", "1" means only the navigator
        // entry is usable.
        auto addEntriesEnabled = [context] {
            QStringList enabled;
            for (QAction *action : context->actions()) {
                if (action->text().startsWith(QLatin1String("Add to")))
                    enabled << QString::number(action->isEnabled());
            }
            return enabled;
        };
        // The slot expects a position relative to the view, while tabRect is relative to the bar,
        // so the centre of the tab is mapped from one to the other. The lambda returns whether the
        // slot could be called.
        auto showMenuAtTab = [&window](EditorTabWidget *view, int index) {
            QTabBar *bar = view->tabBar();
            return QMetaObject::invokeMethod(&window, "slotEditorTabMenuShow",
                                             Q_ARG(QPoint, bar->mapTo(view, bar->tabRect(index).center())));
        };

        // Released from the actions without a handler, as the project view and the code navigator
        // will once they handle them: from then on their own rules apply.
        for (QAction *action : context->actions()) {
            if (action->text().startsWith(QLatin1String("Add to")))
                action->setActionGroup(nullptr);
        }
        QVERIFY(showMenuAtTab(first(window), 0));
        QTRY_VERIFY_WITH_TIMEOUT(context->isVisible(), scaledTimeout(5000));
        // defs.inc was loaded last and was current. Asking for the menu over tab 0 has to make
        // a.orv current, because the menu's entries act on the current tab, as the move below
        // shows.
        QCOMPARE(first(window)->currentIndex(), 0);
        QCOMPARE(move->text(), QStringLiteral("Move to the second view"));
        QVERIFY(move->isEnabled());
        QCOMPARE(addEntriesEnabled(), QStringList({"1", "1"}));
        context->hide();
        move->trigger();
        QCOMPARE(second(window)->count(), 1);

        // In the second view the entry moves back, also its only tab.
        QVERIFY(showMenuAtTab(second(window), 0));
        QTRY_VERIFY_WITH_TIMEOUT(context->isVisible(), scaledTimeout(5000));
        QCOMPARE(move->text(), QStringLiteral("Move back to the first view"));
        QVERIFY(move->isEnabled());
        context->hide();

        // The first view's last tab stays; an include file has no place in the project view.
        QVERIFY(window.activateFileTab(include));
        // Only defs.inc is left in the first view, so tab 0 is the include file now.
        QVERIFY(showMenuAtTab(first(window), 0));
        QTRY_VERIFY_WITH_TIMEOUT(context->isVisible(), scaledTimeout(5000));
        QCOMPARE(move->text(), QStringLiteral("Move to the second view"));
        QVERIFY(!move->isEnabled());
        QCOMPARE(addEntriesEnabled(), QStringList({"0", "1"}));
        context->hide();
    }

    // The Edit menu acts in the view the user clicked into, not the one used last.
    void editActionsFollowTheFocusedView()
    {
        ViewsIDE window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Widgets receive keyboard focus only in the active window, and the current view is
        // expected to follow the focus. Without an active window the waits below would run out.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QStringList paths = openFiles(window, 2);
        QVERIFY(!paths.isEmpty());
        OrvanEditor *left = window.allEditors().at(0);
        OrvanEditor *right = window.allEditors().at(1);
        // Now a.orv is alone in the first view and b.orv in the second. The editor pointers taken
        // before stay usable, as a move hands over the editor itself.
        window.moveTab(first(window), 1, second(window), -1);
        QCOMPARE(window.currentEditor(), right);

        left->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(window.currentTabWidget(), first(window), scaledTimeout(5000));
        trigger(window, "actionSelect_All");
        trigger(window, "actionDelete");
        QCOMPARE(left->text(), QString());
        QCOMPARE(right->text(), QStringLiteral("b.orv"));

        right->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(window.currentTabWidget(), second(window), scaledTimeout(5000));
        // The deletion in the first view is still waiting to be undone. If Undo went to the view
        // used before, a.orv would come back here and the comparison below would fail.
        trigger(window, "actionUndo");
        QCOMPARE(left->text(), QString());
        trigger(window, "actionSelect_All");
        trigger(window, "actionCut");
        QCOMPARE(right->text(), QString());
        left->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(window.currentTabWidget(), first(window), scaledTimeout(5000));
        // The other direction: Undo must restore the text deleted in the first view and leave the
        // text cut from the second one gone.
        trigger(window, "actionUndo");
        QCOMPARE(left->text(), QStringLiteral("a.orv"));
        QCOMPARE(right->text(), QString());
    }

    // The close button may empty the first view while the second one keeps an editor: that
    // editor is the current one then, and the actions stay usable.
    void closingTheFirstViewsLastTabKeepsTheSecondViewsEditor()
    {
        ViewsIDE window;
        window.show();
        QVERIFY(!openFiles(window, 2).isEmpty());
        OrvanEditor *right = window.allEditors().at(1);
        window.moveTab(first(window), 1, second(window), -1);
        // The move made the second view current. The first view is made active again, so that
        // closing its tab really takes away the current editor.
        QVERIFY(window.setActiveViewFromWidget(first(window)->widget(0)));
        emit first(window)->tabCloseRequested(0);
        QTRY_COMPARE_WITH_TIMEOUT(first(window)->count(), 0, scaledTimeout(5000));
        QCOMPARE(window.currentEditor(), right);
        for (const char *name : {"actionFind", "actionSelect_All", "actionGoTo"})
            QVERIFY2(window.findChild<QAction *>(QLatin1String(name))->isEnabled(), name);
        // An enabled action alone doesn't prove where it acts, so Select All has to select the
        // text of the remaining editor.
        trigger(window, "actionSelect_All");
        QCOMPARE(right->selectedText(), QStringLiteral("b.orv"));
    }

    void closingTheCurrentTabBringsBackThePreviousOne()
    {
        ViewsIDE window;
        window.show();
        const QStringList paths = openFiles(window, 4);
        QVERIFY(!paths.isEmpty());
        // After loading, d.orv is current, and the loop then visits a, b and c. Closing c.orv must
        // go back to b.orv at index 1, whereas simply taking the neighbour that moves up would
        // give d.orv at index 2. Events are processed after each step so that every change of tab
        // is noticed.
        for (int index : {0, 1, 2}) {
            first(window)->setCurrentIndex(index);
            QCoreApplication::processEvents();
        }
        trigger(window, "actionClose_file");
        QTRY_COMPARE_WITH_TIMEOUT(first(window)->currentIndex(), 1, scaledTimeout(5000));
        QCOMPARE(tabTexts(first(window)), QStringList({"a.orv", "b.orv", "d.orv"}));
        QCOMPARE(window.currentFileName(), paths.at(1));
    }

    void filesAreFoundInBothViews()
    {
        ViewsIDE window;
        window.show();
        const QStringList paths = openFiles(window, 2);
        QVERIFY(!paths.isEmpty());
        first(window)->setCurrentIndex(0);
        window.moveTab(first(window), 0, second(window), -1);
        QVERIFY(window.activateFileTab(paths.at(1)));
        QCOMPARE(window.currentTabWidget(), first(window));
        QVERIFY(window.loadFile(paths.at(0), 0)); // the same file again, now also in the first view
        // Before this move the first view holds b.orv, a.orv and the second a.orv. Afterwards
        // a.orv is open in both views and b.orv only in the second, which is the layout the
        // searches below rely on.
        window.moveTab(first(window), 0, second(window), -1);
        QCOMPARE(tabTexts(first(window)), QStringList{"a.orv"});
        QCOMPARE(tabTexts(second(window)), QStringList({"a.orv", "b.orv"}));
        QCOMPARE(window.currentTabWidget(), second(window));

        // Finding the editor for a file also switches views: the second one was current, and the
        // copy in the first view, at index 0, is taken.
        QCOMPARE(window.findEditorForFile(paths.at(0)), 0);
        QCOMPARE(window.currentTabWidget(), first(window));
        // This lookup only returns the editor. The current view must stay the first one, unlike
        // with activateFileTab, which goes to the tab it finds.
        OrvanEditor *inSecond = window.findEditorIndex(paths.at(1));
        QVERIFY(inSecond);
        QCOMPARE(window.tabWidgetOfEditor(inSecond), second(window));
        QCOMPARE(window.currentTabWidget(), first(window));
        QVERIFY(window.activateFileTab(paths.at(1)));
        QCOMPARE(window.currentTabWidget(), second(window));
        QCOMPARE(window.currentEditor(), inSecond);
        QVERIFY(!window.activateFileTab(m_files.filePath(QStringLiteral("missing.orv"))));
        // Paths are compared without regard to letter case, so the upper-case form still finds
        // b.orv at index 1 of the second view. The searches leave the current view as it is.
        QCOMPARE(window.findFileTab(paths.at(1).toUpper(), -1), 1);
        QCOMPARE(window.findFileTab(paths.at(0), 0), 0);
        QCOMPARE(window.currentTabWidget(), second(window));
    }

    // Qt Test calls the function with the _data ending first and then runs the test once for each
    // row. The last column holds the tabs that should remain: closing to the left of index 2 takes
    // a and b and leaves c and d.
    void closeTabsAroundTheCurrentOne_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("left") << QByteArray("slotCloseAllTabsToTheLeft") << 2 << QStringList({"c.orv", "d.orv"});
        QTest::newRow("left of the first") << QByteArray("slotCloseAllTabsToTheLeft") << 0
                                           << QStringList({"a.orv", "b.orv", "c.orv", "d.orv"});
        QTest::newRow("right") << QByteArray("slotCloseAllTabsToTheRight") << 1 << QStringList({"a.orv", "b.orv"});
        QTest::newRow("all but this") << QByteArray("slotCloseAllTabsExceptThis") << 2 << QStringList{"c.orv"};
    }

    void closeTabsAroundTheCurrentOne()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, current);
        QFETCH(QStringList, left);
        ViewsIDE window;
        const QStringList paths = openFiles(window, 4);
        QVERIFY(!paths.isEmpty());
        // Every editor is modified, so each tab to be closed has to show up in the question about
        // saving.
        for (OrvanEditor *editor : window.allEditors())
            editor->insert(QStringLiteral("+"));
        first(window)->setCurrentIndex(current);
        call(window, slot.constData());
        // Modified files carry a star in their tab text, which is taken off before comparing with
        // the plain names.
        QCOMPARE(tabTexts(first(window)).replaceInStrings(QStringLiteral("*"), QString()), left);
        // One question covers all tabs being closed, and none is asked if nothing is closed. For
        // "all but this" one tab remains, so a single list with 4 - 1 = 3 files is expected;
        // value(0) gives an empty list when nothing was asked.
        QCOMPARE(window.listedFiles.size(), left.size() == 4 ? 0 : 1);
        QCOMPARE(window.listedFiles.value(0).size(), 4 - left.size());
    }

    void closeAllAsksOncePerView()
    {
        ViewsIDE window;
        const QStringList paths = openFiles(window, 3);
        QVERIFY(!paths.isEmpty());
        window.moveTab(first(window), 2, second(window), -1);
        for (OrvanEditor *editor : window.allEditors())
            editor->insert(QStringLiteral("+"));

        // The first view's question is refused and the second view's accepted. A refusal in one
        // view must not stop the question for the other: a.orv and b.orv stay open, while c.orv
        // closes unsaved and the empty second view is hidden.
        window.fileListAnswers << false << true;
        trigger(window, "actionClose_all");
        QCOMPARE(window.listedFiles, QList<QStringList>({{paths.at(1), paths.at(0)}, {paths.at(2)}}));
        QCOMPARE(first(window)->count(), 2);
        QCOMPARE(second(window)->count(), 0);
        QVERIFY(second(window)->isHidden());
        QCOMPARE(window.currentTabWidget(), first(window));

        // One modified file sits in each view, so Save all has to reach both. It must also leave
        // the second view current, whatever order it saves in.
        window.moveTab(first(window), 1, second(window), -1);
        trigger(window, "actionSave_all");
        QCOMPARE(readFile(paths.at(0)), QByteArray("+a.orv"));
        QCOMPARE(readFile(paths.at(1)), QByteArray("+b.orv"));
        QCOMPARE(window.currentTabWidget(), second(window));
        QVERIFY(!window.maybeSaveAll(QStringLiteral("heading")));
    }

    void goToLineMovesTheCursor()
    {
        ViewsIDE window;
        window.show();
        QVERIFY(window.loadFile(writeFile(QStringLiteral("lines.orv"), "one\ntwo\nthree\n"), 0));
        window.currentEditor()->setCursorPosition(2, 3);
        trigger(window, "actionGoTo");
        auto *goTo = window.findChild<GoToWindow *>();
        QVERIFY(goTo && goTo->isVisible());
        emit goTo->signalGoToLine(1);
        int line, index;
        window.currentEditor()->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QCOMPARE(index, 0);
        QVERIFY(goTo->isHidden());
    }

    void reloadReadsTheFileAgain()
    {
        ViewsIDE window;
        // The file starts with the three bytes of a UTF-8 byte order mark, followed by an encoded
        // a-umlaut. The new content written further down has no mark.
        const QString path = writeFile(QStringLiteral("reload.orv"), "\xef\xbb\xbf\xc3\xa4 old");
        QVERIFY(window.loadFile(path, 0));
        OrvanEditor *editor = window.currentEditor();
        QVERIFY(editor->writesUtf8());
        editor->insert(QStringLiteral("typed "));
        QCOMPARE(first(window)->tabText(0), QStringLiteral("reload.orv*"));
        writeFile(QStringLiteral("reload.orv"), "\xc3\xa4 new\n");

        // Reloading drops the typed text and the star in the tab along with it.
        call(window, "slotReloadFile");
        QCOMPARE(editor->text(), QString::fromUtf8("\xc3\xa4 new\n"));
        QCOMPARE(first(window)->tabText(0), QStringLiteral("reload.orv"));
        QVERIFY(!editor->isTextModified());
        // Saving has to give back exactly the bytes on disk. A byte order mark remembered from the
        // first load would show up here as three extra bytes.
        trigger(window, "actionSave_file");
        QCOMPARE(readFile(path), QByteArray("\xc3\xa4 new\n"));

        // A file gone from disk: the user is told, the editor keeps its text.
        editor->insert(QStringLiteral("kept "));
        QVERIFY(QFile::remove(path));
        call(window, "slotReloadFile");
        // The count covers both reloads: the first one discarded typed text without asking through
        // askUser, and only the missing file leads to a message.
        QCOMPARE(window.questions.size(), 1);
        QVERIFY2(window.questions.at(0).contains(path), qPrintable(window.questions.at(0)));
        QCOMPARE(editor->text(), QString::fromUtf8("kept \xc3\xa4 new\n"));
        QVERIFY(editor->isTextModified());
    }

    void tabMenuCopiesAndShowsTheFile_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("expected");
        // The folder and the full path are known only once the temporary file exists, so the rows
        // hold placeholders that the test replaces.
        QTest::newRow("name") << QByteArray("slotCopyFileNameToClipboard") << "copy me.orv";
        QTest::newRow("folder") << QByteArray("slotCopyFilePathToClipboard") << "<folder>";
        QTest::newRow("full path") << QByteArray("slotCopyFullFilePathToClipboard") << "<path>";
    }

    void tabMenuCopiesAndShowsTheFile()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QString, expected);
        ViewsIDE window;
        const QString path = writeFile(QStringLiteral("copy me.orv"), "12345");
        QVERIFY(window.loadFile(path, 0));
        expected.replace(QStringLiteral("<folder>"), QFileInfo(path).absolutePath());
        expected.replace(QStringLiteral("<path>"), path);
        // Cleared so that text left by an earlier row can't satisfy the comparison. The wait after
        // the call allows for a clipboard that is updated with a delay.
        QGuiApplication::clipboard()->clear();
        call(window, slot.constData());
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), expected, scaledTimeout(5000));

        call(window, "slotOpenFileFolderInExplorer");
        QCOMPARE(window.shownFolders, QStringList{QFileInfo(path).absolutePath()});
        call(window, "slotShowFileProperties");
        auto *properties = window.findChild<FilePropertiesDialog *>();
        QVERIFY(properties && properties->isVisible());
        QCOMPARE(properties->value(QStringLiteral("name")), QStringLiteral("copy me.orv"));
        QVERIFY2(properties->value(QStringLiteral("size")).contains(QStringLiteral("(5 bytes)")),
                 qPrintable(properties->value(QStringLiteral("size"))));
        properties->close();

        // A file never saved has no folder and no properties.
        trigger(window, "actionNew_file");
        call(window, "slotOpenFileFolderInExplorer");
        call(window, "slotShowFileProperties");
        // Still the one folder from the saved file. The wait below gives the closed dialog time to
        // be deleted and would run out if the new file had brought up another one.
        QCOMPARE(window.shownFolders.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<FilePropertiesDialog *>(), scaledTimeout(5000));
    }

    void lineEndActionsConvertOnlyWhenNeeded()
    {
        ViewsIDE window;
        QVERIFY(window.loadFile(writeFile(QStringLiteral("eol.orv"), "a\r\nb\r\n"), 0));
        OrvanEditor *editor = window.currentEditor();
        // The file already has Windows line ends, so choosing them again must not mark it as
        // modified.
        trigger(window, "actionWindows");
        QVERIFY(!editor->isTextModified());
        trigger(window, "actionLinux");
        QCOMPARE(editor->text(), QStringLiteral("a\nb\n"));
        trigger(window, "actionMac");
        QCOMPARE(editor->text(), QStringLiteral("a\rb\r"));
        QCOMPARE(editor->eolMode(), QsciScintilla::EolMac);
    }

    void printingWritesThePagesAndKeepsTheMargin()
    {
        ViewsIDE window;
        window.show();
        QVERIFY(window.loadFile(writeFile(QStringLiteral("print.orv"), "Print 1\nPrint 2\nPrint 3\n"), 0));
        OrvanEditor *editor = window.currentEditor();
        const int marginWidth = editor->marginWidth(0);
        // Selects from the start of the second line to the third column of the last one, so that a
        // selection is available and the print range is narrowed to it.
        editor->setSelection(1, 0, 2, 3);
        window.printFile = m_files.filePath(QStringLiteral("out.pdf"));
        window.printSelection = true;
        trigger(window, "actionPrint");
        QVERIFY(readFile(window.printFile).startsWith("%PDF"));
        // Printing may change the margin for the pages, so its width on screen has to be the same
        // again afterwards.
        QCOMPARE(editor->marginWidth(0), marginWidth);
        QVERIFY(!log(window).contains(QStringLiteral("Print could not be processed.")));

        // The folder doesn't exist, so the PDF can't be created. The failure has to be reported in
        // the message view, and the margin must be restored on this path as well.
        window.printFile = m_files.filePath(QStringLiteral("no such folder/out.pdf"));
        trigger(window, "actionPrint");
        QVERIFY2(log(window).contains(QStringLiteral("Print could not be processed.")), qPrintable(log(window)));
        QCOMPARE(editor->marginWidth(0), marginWidth);
    }
};

// Creates the QApplication that the widgets need and runs the private slots. The moc output is
// included below because the Q_OBJECT class is defined in a source file instead of a header.
QTEST_MAIN(TestOrvanIDEViews)
#include "tst_orvanideviews.moc"
