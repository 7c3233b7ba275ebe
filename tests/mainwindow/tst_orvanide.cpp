/*
 * Builds the real main window inside the test process and checks it from outside, through object
 * names, visible texts and the files it writes. Each test makes its own window as a local
 * variable, so the window is destroyed before the next test starts. What the tests share is one
 * temporary home directory, which is set up before the first of them, and the settings file, which
 * is deleted after each one; a test that needs stored settings writes them before it builds its
 * window. Much of the window's work runs through the event loop, so such results are polled for
 * with a time limit instead of being read at once.
 */
#include "IsolatedHome.h"
#include "TestTimeouts.h"
#include "app/SettingsStore.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/SettingsDocument.h"
#include "app/settings/WorkspaceSettings.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewBreakpoints.h"
#include "views/OrvanViewCompileLog.h"
#include "views/OrvanViewTextEdit.h"

#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSerialPortInfo>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

// The main window frame built in the test process: its form, tool bars, status bar, the
// information log and what closing leaves on disk.
class TestOrvanIDE : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object and thus longer than any window; its destructor deletes the
    // directory. Some tests also put their source files here.
    QTemporaryDir m_home;

    // Searches the whole object tree of the window by object name. The result is null when nothing
    // matches, and callers use it unchecked, so the name must be spelled exactly as in the form.
    static QAction *action(QWidget &window, const char *name)
    {
        return window.findChild<QAction *>(QLatin1String(name));
    }

    // Gives the menu in its display order, with the ampersands of the mnemonics kept and "-" for a
    // separator, so that one comparison covers texts, order and grouping. A submenu appears as a
    // single entry with its title.
    static QStringList entries(QMenu *menu)
    {
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    // The names of the process's threads as the kernel knows them; a QThread names its thread
    // after its class.
    static QStringList threadNames()
    {
        QStringList names;
        // Linux keeps one directory here for each thread of the process, and its comm file holds
        // the thread name followed by a line feed, hence the trimming. The kernel cuts names to 15
        // characters; "OrvanDebugger" has 13 and arrives whole.
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            // A thread can end between the listing and this open; its file is then gone and the
            // thread is left out.
            if (comm.open(QIODevice::ReadOnly))
                names << QString::fromUtf8(comm.readAll()).trimmed();
        }
        names.sort();
        return names;
    }

    // Takes the labels that are direct children of the status bar, hidden ones included, in the
    // order of the child list. Tests that pick fields by position depend on that order, so a label
    // inserted among them shifts their indexes.
    static QStringList permanentTexts(QMainWindow &window)
    {
        QStringList texts;
        for (QLabel *label : window.statusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            texts << label->text();
        return texts;
    }

private slots:
    // Qt Test runs this once before the first test. The redirection has to come before any window
    // is built, because a window reads its settings from the home directory.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
    }

    // Runs after each test, also after one that failed. Without it the settings a window wrote on
    // closing would shape the next window, and closingWritesSettings() would fail at its start,
    // where it requires that no file exists.
    void cleanup()
    {
        QFile::remove(SettingsStore::xmlFilePath());
    }

    // Compares the freshly built form with literal lists and counts, so a change of a menu, an
    // action or a tool bar needs the matching change here.
    void formMenusAndToolBars()
    {
        OrvanIDE window{QString()};
        QCOMPARE(window.windowTitle(), QStringLiteral("OrvanIDE v6.2.0"));
        // The pattern counts the actions whose object name begins with "action"; separators and
        // the menus' own entries are not meant to be among them.
        QCOMPARE(window.findChildren<QAction *>(QRegularExpression(QStringLiteral("^action"))).size(), 75);

        QStringList bar;
        // A hidden menu stays in the action list, so it is marked instead of dropped. The
        // visibility asked for is that of the action, which does not depend on the window being
        // shown.
        for (QAction *a : window.menuBar()->actions())
            bar << a->text() + (a->isVisible() ? QString() : QStringLiteral("(hidden)"));
        QCOMPARE(bar, QStringList({"&File", "&Edit", "&Search", "&View", "&Debug", "&Orvan", "Se&ttings", "&Help",
                                   "&ALT(hidden)"}));
        auto *file = window.findChild<QMenu *>(QStringLiteral("menuFile"));
        QCOMPARE(entries(file), QStringList({"&New file", "&Open file", "&Recent files", "&Add to project view", "-",
                                             "&Save file", "Sa&ve as", "Save a&ll files", "-", "&Close file",
                                             "Clos&e all files", "-", "&Print", "&Quit"}));
        auto *debug = window.findChild<QMenu *>(QStringLiteral("menuDebug"));
        // For this menu the number of separators is compared and the texts are not, so renaming an
        // entry does not break the check.
        QCOMPARE(entries(debug).count(QStringLiteral("-")), 5);
        // The last entry reads "Disconnect" when the window could open the machine's first serial
        // port at its start, "Connect" otherwise.
        QStringList orvanMenu = entries(window.findChild<QMenu *>(QStringLiteral("menuOrvan")));
        // Taking the last entry off leaves a list that is the same on every machine and can be
        // compared as a whole; the entry itself depends on the serial ports and is checked
        // separately.
        const QString connect = orvanMenu.takeLast();
        QCOMPARE(orvanMenu, QStringList({"Orvan &status", "-", "&Download OVU", "&Abort download", "&Erase flash", "-",
                                         "&Compile", "Compile &without module", "A&bort compile", "-"}));
        if (QSerialPortInfo::availablePorts().isEmpty())
            QCOMPARE(connect, QStringLiteral("Co&nnect"));
        else
            QVERIFY2(connect == QLatin1String("Co&nnect") || connect == QLatin1String("Disco&nnect"), qPrintable(connect));
        QCOMPARE(entries(window.findChild<QMenu *>(QStringLiteral("menuView"))).size(), 11);

        // A widget shortcut acts while its own widget has the focus, which leaves the copy key to
        // whichever view the user is in. The application shortcut of "Find Next" below works from
        // any window of the program.
        QCOMPARE(action(window, "actionCopy")->shortcutContext(), Qt::WidgetShortcut);
        QVERIFY(!action(window, "actionCopy")->isEnabled());
        QCOMPARE(action(window, "actionFind_Next")->shortcutContext(), Qt::ApplicationShortcut);
        QCOMPARE(action(window, "actionFind_Previous")->shortcut(), QKeySequence(QStringLiteral("Shift+F3")));
        QCOMPARE(action(window, "actionSave_as")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
        QVERIFY(!action(window, "actionAdd_currently_used_file")->isVisible());
        QVERIFY(!action(window, "actionAdd_all_opened_files")->isEnabled());
        QVERIFY(!action(window, "actionAbort_download")->isEnabled());
        QVERIFY(!action(window, "actionAbort_compile")->isEnabled());
        QVERIFY(action(window, "actionAllow_interrupts_while_debugging")->isCheckable());
        QCOMPARE(action(window, "actionWindows")->toolTip(), QStringLiteral("Convert to Windows (CR+LF)"));

        auto *main = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QCOMPARE(main->windowTitle(), QStringLiteral("Toolbar"));
        QCOMPARE(main->actions().size(), 24);
        QCOMPARE(main->actions().last(), action(window, "actionAttach_to_running_system"));
        auto *debugBar = window.findChild<QToolBar *>(QStringLiteral("debugToolBar"));
        QCOMPARE(debugBar->actions().size(), 12);
        // Child widgets of a window that is not shown report themselves as not visible, so without
        // showing it first the check of the debug tool bar would pass whatever its state.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!debugBar->isVisible());
    }

    void statusBarAndLog()
    {
        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No editor is open yet, so the fields hold their empty forms with the padding kept. The
        // six spaces are the mode field, which reads "  INS " once an editor is open.
        const QStringList texts = permanentTexts(window);
        QVERIFY2(texts.contains(QStringLiteral("  Lines: ")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("  Ln:   Col: ")));
        QVERIFY(texts.contains(QStringLiteral("  Sel: | ")));
        QVERIFY(texts.contains(QStringLiteral("      ")));
        // Without a serial port on the machine no port is configured; with one, the window tries it
        // and shows that it could not open it or that no module answers there.
        if (QSerialPortInfo::availablePorts().isEmpty())
            QVERIFY(texts.contains(QStringLiteral("No ComPort!")));
        else
            QVERIFY2(!texts.filter(QRegularExpression(QStringLiteral("^No .+!$"))).isEmpty(), qPrintable(texts.join('|')));

        auto *log = window.findChild<OrvanViewTextEdit *>();
        QVERIFY(log);
        QVERIFY(log->isReadOnly());
        const QStringList lines = log->toPlainText().split('\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // The anchors make the pattern cover the whole line: time, two spaces, two bars, two
        // spaces, text, as in "12:34:56  ||  Orvan BASIC IDE started."
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  \\|\\|  Orvan BASIC IDE started\\.$"))
                    .match(lines.first())
                    .hasMatch());
        // A dock widget becomes the parent of the widget put into it, so the log's parent is its
        // dock. The cast gives null if the log sits anywhere else.
        auto *dock = qobject_cast<QDockWidget *>(log->parentWidget());
        QVERIFY(dock);
        QCOMPARE(dock->windowTitle(), QStringLiteral("Info / Debug"));
        QCOMPARE(window.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
        QVERIFY(action(window, "actionInfoDebug_view")->isChecked());

        // Closing the dock unchecks its action; checking it shows the same view again.
        dock->close();
        QTRY_VERIFY_WITH_TIMEOUT(!action(window, "actionInfoDebug_view")->isChecked(), scaledTimeout(60000));
        action(window, "actionInfoDebug_view")->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(dock->isVisible(), scaledTimeout(60000));
        // The same pointer means that the view was hidden and shown again and not rebuilt, so its
        // earlier lines are still there.
        QCOMPARE(window.findChild<OrvanViewTextEdit *>(), log);

        const int before = log->lineCount();
        // The message is taken as rich text. toHtml() writes the document back from its formats,
        // so the bold tag returns as a span with weight 600; had the text been inserted as plain
        // text, the tag would come back escaped and no such span would exist.
        window.slotSetInfoDebugWarning(QStringLiteral("a <b>bold</b> word"));
        QCOMPARE(log->lineCount(), before + 1);
        QVERIFY(log->toHtml().contains(QStringLiteral("font-weight:600;\">bold</span>")));
    }

    void searchResultsDockJoinsTheLog()
    {
        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        action(window, "actionSearch_results_view")->setChecked(true);
        QDockWidget *results = nullptr;
        // The dock is looked up by its title after the action was checked. If no title matches,
        // the pointer stays null and the check after the loop fails.
        for (QDockWidget *dock : window.findChildren<QDockWidget *>()) {
            if (dock->windowTitle() == QLatin1String("Search results"))
                results = dock;
        }
        QVERIFY(results);
        QVERIFY(results->widget());
        QCOMPARE(window.dockWidgetArea(results), Qt::BottomDockWidgetArea);
        // tabifiedDockWidgets() leaves out the dock it is asked about, so a size of one means one
        // other dock in the same tab group.
        QVERIFY(window.tabifiedDockWidgets(results).size() == 1);
        QTRY_VERIFY_WITH_TIMEOUT(results->isVisible(), scaledTimeout(60000));
        results->close();
        QTRY_VERIFY_WITH_TIMEOUT(!action(window, "actionSearch_results_view")->isChecked(), scaledTimeout(60000));
    }

    // The compile log and the breakpoint table dock below the editors beside the log; closing a
    // dock unchecks its View action, checking it again brings back the same view with its rows.
    void compileLogAndBreakpointsDocks()
    {
        QTemporaryDir files;
        QVERIFY(files.isValid());
        const QString source = files.filePath(QStringLiteral("main.orv"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        WorkspaceSettings workspace;
        // The third value is a line counted from zero: 4 is shown as "main.orv:5" in the table.
        // The boolean becomes the check mark of the row, and the number after it, 1 or 3, appears
        // in column 3.
        workspace.breakpoints << StoredBreakpoint{0, source, 4, true, 1, QStringLiteral("PRINT 1")}
                              << StoredBreakpoint{1, source, 9, false, 3, QStringLiteral("WAIT 10")};
        // The file has to be in place before the window is built, since the breakpoints reach the
        // table through the settings the window reads.
        QVERIFY(SettingsStore::saveDocument(SettingsStore::xmlFilePath(), SettingsDocument::build(IdeSettings(), workspace)));

        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Neither view exists until its action is checked for the first time; the loop below
        // depends on that to prove that the action creates it.
        QVERIFY(!window.findChild<OrvanViewCompileLog *>());
        QVERIFY(!window.findChild<OrvanViewBreakpoints *>());
        struct Dock
        {
            const char *action;
            QString title;
        };
        // Both docks go through the same round: check the action, find the dock by title, close
        // it, check again. The pointer kept in "view" shows at the end that the second opening
        // reused the first view.
        for (const Dock &d : {Dock{"actionCompile_view", QStringLiteral("Compile log")},
                              Dock{"actionBreakpoints_view", QStringLiteral("Breakpoints")}}) {
            action(window, d.action)->setChecked(true);
            QDockWidget *dock = nullptr;
            for (QDockWidget *candidate : window.findChildren<QDockWidget *>()) {
                if (candidate->windowTitle() == d.title)
                    dock = candidate;
            }
            QVERIFY2(dock, qPrintable(d.title));
            QCOMPARE(window.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
            QVERIFY(!window.tabifiedDockWidgets(dock).isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(dock->isVisible(), 10000);
            QWidget *view = dock->widget();
            QVERIFY(view);
            dock->close();
            QTRY_VERIFY_WITH_TIMEOUT(!action(window, d.action)->isChecked(), 10000);
            action(window, d.action)->setChecked(true);
            QTRY_VERIFY_WITH_TIMEOUT(dock->isVisible(), 10000);
            QCOMPARE(dock->widget(), view);
        }
        auto *log = window.findChild<OrvanViewCompileLog *>();
        QVERIFY(log);
        // Gives the log a row to lose. It is then hidden through the action and reopened through
        // showCompileLog(), and both the same object and its one message must come back, so this
        // second way of opening may not build a new view or clear the old one.
        log->addMessage(QStringLiteral("kept"), 0, source, 3, 2);
        action(window, "actionCompile_view")->setChecked(false);
        window.showCompileLog(true);
        QCOMPARE(window.findChild<OrvanViewCompileLog *>(), log);
        QCOMPARE(log->messages().size(), 1);

        // The table shows the breakpoints the settings brought.
        auto *table = window.findChild<OrvanViewBreakpoints *>();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("main.orv:5"));
        QCOMPARE(table->item(1, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(table->item(1, 3)->text(), QStringLiteral("3"));
        // Comes last so that it covers everything logged since the window was built, including the
        // opening of both docks.
        for (const QString &line : window.findChild<OrvanViewTextEdit *>()->lines())
            QVERIFY2(!line.contains(QLatin1String("The view \"")), qPrintable(line));
    }

    // The log is rich text; a file name in a message reads as it is written.
    void fileNamesInTheLogReadAsWritten()
    {
        QTemporaryDir files;
        QVERIFY(files.isValid());
        // As unescaped rich text this name would lose its "<b>" to a tag, and "&amp;" would shrink
        // to "&", leaving "a&c.orv". Each part thus shows whether the name was escaped.
        const QString name = files.filePath(QStringLiteral("a<b>&amp;c.orv"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The second line ends in a bare line feed between two lines that end in CR+LF, which
        // brings up the message about mixed line ends. The byte FF cannot occur in valid UTF-8.
        file.write("PRINT 1\r\nPRINT 2\nPRINT \"\xff\"\r\n");
        file.close();
        OrvanIDE window{QString()};
        QVERIFY(window.loadFile(name, 0));
        const QStringList lines = window.findChild<OrvanViewTextEdit *>()->lines();
        const QString shown = QDir::toNativeSeparators(name);
        // The message must be the last one logged while loading; anything logged after it would
        // break this check. It shows the path with the separators of the platform.
        QVERIFY2(lines.last().endsWith(QStringLiteral("File \"%1\" has mixed line ends; they are kept as they are.").arg(shown)),
                 qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // The rows for "File > Close" and "File > Close all" hold the object name of an action, which
    // the test triggers directly. The other two hold plain words that select a branch of their
    // own.
    void editorFieldsClearWhenTheLastTabCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "close button";
        QTest::newRow("File > Close") << "actionClose_file";
        QTest::newRow("File > Close all") << "actionClose_all";
        QTest::newRow("tab menu: close all except this") << "except this";
    }

    // The status bar must not go on showing the lines, cursor, selection and mode of an editor
    // that is gone.
    void editorFieldsClearWhenTheLastTabCloses()
    {
        QFETCH(QString, how);
        // Two files are needed so that closing one of several tabs and closing the last one are
        // both exercised.
        const QStringList files{m_home.filePath(QStringLiteral("first.orv")), m_home.filePath(QStringLiteral("last.orv"))};
        for (const QString &path : files) {
            // The file object goes out of scope in each round, which flushes and closes the file
            // before the window loads it.
            QFile source(path);
            QVERIFY(source.open(QIODevice::WriteOnly));
            source.write("Dim a\r\nDim b\r\nPrint a\r\n");
        }
        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *view = window.findChild<QTabWidget *>(QStringLiteral("editorsTabWidget"));
        const QStringList empty{"  Lines: ", "  Ln:   Col: ", "  Sel: | ", "      "};
        // Picks the line, cursor, selection and mode fields by position, skipping the first two
        // labels. A label added before them needs a new offset here.
        auto editorFields = [&window] {
            const QStringList all = permanentTexts(window);
            // The info label and the program state come first.
            return all.mid(2, 4);
        };
        for (const QString &path : files)
            QVERIFY(window.loadFile(path, 0));
        window.currentEditor()->setCursorPosition(2, 3);
        window.currentEditor()->setSelection(0, 1, 1, 2);
        QTRY_COMPARE(editorFields(), QStringList({"  Lines: 4 ", "  Ln: 2   Col: 3 ", "  Sel: 2 | 8 ", "  INS "}));

        if (how == QLatin1String("close button")) {
            // The request is queued; each close is waited for before the next.
            for (int open = files.size(); open > 0; --open) {
                // Tabs are closed from the highest index down, 1 and then 0, so the index asked
                // for exists each time.
                emit view->tabCloseRequested(open - 1);
                QTRY_COMPARE(view->count(), open - 1);
            }
        } else if (how == QLatin1String("except this")) {
            // Leaves the current tab open, so one more close is needed to reach the state without
            // editors.
            window.slotCloseAllTabsExceptThis();
            action(window, "actionClose_file")->trigger();
        } else {
            // "Close all" is triggered once, "Close" once for each file.
            for (int i = 0; i < (how == QLatin1String("actionClose_all") ? 1 : files.size()); ++i)
                action(window, how.toLatin1().constData())->trigger();
        }
        QTRY_COMPARE(view->count(), 0);
        // Polled as well, since the fields may be refreshed later than the tab disappears.
        QTRY_COMPARE(editorFields(), empty);
    }

    void infoLabelWaitsForInput()
    {
        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel *info = nullptr;
        window.showStatusInfo(QStringLiteral("Updating"));
        // The label is recognised by the text just given to it, so that text must differ from
        // those of the other labels.
        for (QLabel *label : window.statusBar()->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("Updating"))
                info = label;
        }
        QVERIFY(info);
        QVERIFY(info->isVisible());
        // Time passing without input must not hide the message; the 200 ms let the event loop run
        // to show that.
        QTest::qWait(200);
        QVERIFY(info->isVisible());
        QTest::mouseMove(&window, QPoint(50, 50));
        // A move is also sent straight to the window, so the test does not rest on the platform
        // delivering the simulated one. sendEvent() works synchronously and takes no ownership, so
        // the event can live on the stack.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        QTRY_VERIFY_WITH_TIMEOUT(!info->isVisible(), scaledTimeout(60000));
    }

    void busyBarSweeps()
    {
        OrvanIDE window{QString()};
        auto *bar = window.statusBar()->findChild<QProgressBar *>();
        QVERIFY(bar);
        // This window is not shown, so isVisible() would be false throughout. isHidden() tells
        // whether the bar itself was hidden, whatever the state of its window.
        QVERIFY(bar->isHidden());
        window.setEraseBarRunning(true);
        QVERIFY(!bar->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 3, scaledTimeout(60000));
        window.setEraseBarRunning(false);
        // The value is read after stopping and again 200 ms later; a timer still running would
        // have moved it on in between.
        const int stopped = bar->value();
        QTest::qWait(200);
        QCOMPARE(bar->value(), stopped);
    }

    void controlDIsSwallowed()
    {
        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy triggered(action(window, "actionStart_debug_session"), &QAction::triggered);
        // Released from the actions without a handler, as the debug control will once it handles it.
        action(window, "actionStart_debug_session")->setActionGroup(nullptr);
        action(window, "actionStart_debug_session")->setEnabled(false);
        // Ctrl+Alt+D is bound to no shortcut, so only the filter sees it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        // The event must count as handled even while the action is disabled: the key is consumed
        // and nothing is triggered. With the action enabled, the same key press triggers it once.
        QVERIFY(QApplication::sendEvent(&window, &press));
        QCOMPARE(triggered.count(), 0);
        action(window, "actionStart_debug_session")->setEnabled(true);
        QVERIFY(QApplication::sendEvent(&window, &press));
        QCOMPARE(triggered.count(), 1);
    }

    // An action chosen without anything happening leaves the user guessing: every action of the
    // form that the window does not handle (no slot connected by name, none of the few connected
    // in code) is disabled, and stays so where the enable rules would allow it.
    void actionsWithoutHandlerAreDisabled()
    {
        const QString file = m_home.filePath(QStringLiteral("handled.orv"));
        QFile source(file);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("Print 1\r\n");
        source.close();

        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An open file brings the rules that enable actions for an editor into effect, so an
        // action without a handler is tested where it would most likely be switched on.
        QVERIFY(window.loadFile(file, 0));
        // These connections cannot be found by slot name, so they are listed by hand. An action
        // newly connected in code has to be added here, or the loop below treats it as unhandled
        // and demands that it is disabled.
        const QSet<QString> connectedInCode{"actionInfoDebug_view", "actionSearch_results_view",
                                            "actionCompile_view", "actionBreakpoints_view",
                                            "actionQuick_watch_view", "actionWatch_view",
                                            "actionFlashSectors_view", "actionFlashMemory_view",
                                            "actionEvaluateString_view", "actionProject_view",
                                            "actionCode_Navigator", "actionAllow_interrupts_while_debugging"};
        const QMetaObject *meta = window.metaObject();
        QStringList unhandled;
        for (QAction *a : window.findChildren<QAction *>(QRegularExpression(QStringLiteral("^action")))) {
            const QByteArray name = a->objectName().toLatin1();
            // Follows Qt's naming rule for automatic connections: "actionQuit" is handled if the
            // window has the slot "on_actionQuit_triggered()". The signature is matched as
            // written, so a slot that takes the checked state as a parameter would not be found.
            if (connectedInCode.contains(a->objectName())
                || meta->indexOfSlot("on_" + name + "_triggered()") >= 0)
                continue;
            unhandled << a->objectName();
            QVERIFY2(!a->isEnabled(), name.constData());
        }
        // The debug session and run control have their handlers and follow their own rules.
        for (const char *handled : {"actionStart_debug_session", "actionStep", "actionPause", "actionRun_to_cursor"})
            QVERIFY2(!unhandled.contains(QLatin1String(handled)), handled);
        // An action that got its handler leaves the group, or it could never be chosen.
        auto *withoutHandler = window.findChild<QActionGroup *>(QStringLiteral("actionsWithoutHandler"));
        QVERIFY(withoutHandler);
        // Checked in one direction: each member of the group must be unhandled. That unhandled
        // actions are disabled was already shown by the loop above.
        for (QAction *a : withoutHandler->actions())
            QVERIFY2(unhandled.contains(a->objectName()), qPrintable(a->objectName()));
        // The counterpart to the checks above: a window that simply disabled everything would pass
        // those but fail here.
        for (const char *handled : {"actionNew_file", "actionOpen_file", "actionSave_file", "actionPrint",
                                    "actionGoTo", "actionContextHelp", "actionQuit", "actionCompile_without_module",
                                    "actionConnect"})
            QVERIFY2(action(window, handled)->isEnabled(), handled);
    }

    void debuggerThreadLivesWithTheWindow()
    {
        // A joined thread can linger in the process list for a moment after it was waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!threadNames().contains(QStringLiteral("OrvanDebugger")), scaledTimeout(10000));
        // Taken after the debugger thread of an earlier window has gone from the list; otherwise
        // the count would start too high for the comparison inside the block.
        const QStringList before = threadNames();
        {
            // The block limits the life of the window: its destruction at the closing brace has to
            // end the thread, and the checks after it look for what remains.
            OrvanIDE window{QString()};
            QVERIFY(window.debugger().isRunning());
            QVERIFY(!window.debugger().isFinished());
            // The new thread sets its name itself once it runs, so isRunning() can be true a
            // moment before the name appears.
            QTRY_VERIFY_WITH_TIMEOUT(threadNames().contains(QStringLiteral("OrvanDebugger")), scaledTimeout(5000));
            QVERIFY(threadNames().size() > before.size());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!threadNames().contains(QStringLiteral("OrvanDebugger")), scaledTimeout(10000));
        // A thread of an earlier test may still have been ending when "before" was taken, so
        // fewer threads afterwards is fine; more would be one the window left behind.
        QTRY_VERIFY_WITH_TIMEOUT(threadNames().count(QStringLiteral("QThread")) <= before.count(QStringLiteral("QThread")),
                                 scaledTimeout(10000));
    }

    void closingWritesSettings()
    {
        const QString path = SettingsStore::xmlFilePath();
        // Makes sure that the file read below comes from this window and not from an earlier test.
        QVERIFY(!QFile::exists(path));
        {
            OrvanIDE window{QString()};
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.close());
        }
        QDomDocument document;
        QVERIFY(SettingsStore::loadDocument(path, document));
        const QDomElement root = document.documentElement();
        // A missing element comes back as a null element whose attributes are empty, so a wrong
        // structure fails the comparison instead of crashing.
        QCOMPARE(root.firstChildElement(QStringLiteral("Language")).attribute(QStringLiteral("LANGUAGE")),
                 QStringLiteral("English"));
        QCOMPARE(root.firstChildElement(QStringLiteral("CompilerOptions")).attribute(QStringLiteral("ORVANNAME")),
                 QStringLiteral("KRW-1/4-PLUS"));
        QVERIFY(root.firstChildElement(QStringLiteral("Paths")).hasAttribute(QStringLiteral("INFODEBUGLOGPATH")));
        // No file was opened in the window, so the element for open editors must be absent.
        QVERIFY(root.firstChildElement(QStringLiteral("EditorFiles")).isNull());

        // A second start reads what the first wrote.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // One value is made unacceptable and one is changed to another valid value. The window
        // must end up with a tab size of 4 instead of 40 and still take over the language, so one
        // rejected value does not discard the rest. The search texts must match the written file
        // exactly, since replace() does nothing when it finds no match.
        text.replace("<tabsize>4</tabsize>", "<tabsize>40</tabsize>");
        text.replace("LANGUAGE=\"English\"", "LANGUAGE=\"Deutsch\"");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        // Building the window is enough to read the settings; it is neither shown nor closed.
        OrvanIDE again{QString()};
        QCOMPARE(again.settings().tabSize, 4);
        QCOMPARE(again.settings().language, QStringLiteral("Deutsch"));
    }
};

// Creates the application object before the test object, so the home directory is redirected when
// the application already exists. The include after it brings in the generated meta-object code,
// which a Q_OBJECT class declared in a source file needs in the same unit.
QTEST_MAIN(TestOrvanIDE)
#include "tst_orvanide.moc"
