#include "IsolatedHome.h"
#include "TestTimeouts.h"
#include "WindowTabs.h"
#include "WindowTestFiles.h"
#include "app/AppConstants.h"
#include "app/InterProcessCommunication.h"
#include "app/SettingsStore.h"
#include "dialogs/AboutDialogIde.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanViewSearchResults.h"
#include "editor/SearchWindow.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewCodeNavigator.h"
#include "views/OrvanViewProject.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include <sys/stat.h>

// The main window with its questions and dialogs answered by the test.
class ProjectIDE : public OrvanIDE
{
public:
    ProjectIDE()
        : OrvanIDE(QString())
    { }

    QStringList questions;
    QStringList projectFilesChosen;
    QString projectDialogFolder;
    QString savedAs;
    std::function<void(AboutDialogIde &)> onAbout;

protected:
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        questions << title + QLatin1Char('|') + text;
        return (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
    }
    QString askSaveFileName(const QString &) override { return savedAs; }
    QStringList askProjectFiles(const QString &startFolder) override
    {
        projectDialogFolder = startFolder;
        return projectFilesChosen;
    }
    void runAboutDialog(AboutDialogIde &dialog) override
    {
        if (onAbout)
            onAbout(dialog);
    }
    // Files changed outside are reloaded.
    int askReload(ReloadFileDialog *, const QString &, const QString &, bool) override { return 2; }
};

// Find all over the files of the project view, from the search window; null without that window.
SearchWindow *findAllInTheProject(OrvanIDE &window, const QString &expression)
{
    window.showSearchWindow(false);
    auto *search = window.findChild<SearchWindow *>();
    if (!search)
        return nullptr;
    search->findChild<QComboBox *>(QStringLiteral("findTabScopeBox"))->setCurrentIndex(2);
    emit search->signalApplySearchSettings(false);
    emit search->signalStartSearchAll(expression, 2);
    return search;
}

// Runs as a process of its own for TestOrvanIDEProject::aNamedPipeNeverHoldsTheWindow, in the
// folder it names: its main.orv includes lib.inc and the named pipe pipe.inc.
const char *const pipeSearchArgument = "--search-a-project-with-a-pipe";

class PipeSearchInAProcess : public QObject
{
    Q_OBJECT
public:
    explicit PipeSearchInAProcess(const QString &folder)
        : m_folder(folder)
    { }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(AppConstants::applicationName);
        QCoreApplication::setApplicationVersion(AppConstants::applicationVersion);
    }

    void searchThenClose()
    {
        const QString library = m_folder.filePath(QStringLiteral("lib.inc"));
        ProjectIDE window;
        window.show();
        window.projectFilesChosen = QStringList{m_folder.filePath(QStringLiteral("main.orv"))};
        window.findChild<QAction *>(QStringLiteral("actionAdd_file"))->trigger();
        auto *view = window.findChild<OrvanViewProject *>();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->findChild<QComboBox *>()->isEnabled() && !view->projectFiles().isEmpty(),
                                 scaledTimeout(30000));
        auto *log = window.findChild<OrvanViewTextEdit *>();
        QVERIFY(log);
        QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("Not a regular file (a named pipe or a device): pipe.inc")),
                                 scaledTimeout(30000));
        QVERIFY(QFile::remove(library));
        QCOMPARE(mkfifo(QFile::encodeName(library).constData(), 0600), 0);
        SearchWindow *search = findAllInTheProject(window, QStringLiteral("MOTOR_PIN"));
        QVERIFY(search);
        QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains(QStringLiteral("Find all: could not read file \"%1\".").arg(library)),
                                 scaledTimeout(30000));
        QCOMPARE(search->statusMessage(), QStringLiteral("Find all: \"MOTOR_PIN\" not found!"));
        QStringList names;
        for (const QString &file : view->projectFiles())
            names << QFileInfo(file).fileName();
        QCOMPARE(names, QStringList({QStringLiteral("main.orv"), QStringLiteral("lib.inc")}));
    }

private:
    const QDir m_folder;
};

using WindowTabs::editorAt;
using WindowTabs::tabs;
using WindowTabs::tabTexts;

// The project view and the code navigator in the main window: the docks, the requests of the
// menus and the views, the searches over the project's files, and the updates after edits,
// saves and reloads; and the about box.
class TestOrvanIDEProject : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_project;

    QString path(const QString &name) const { return m_project.filePath(name); }

    static OrvanViewProject *projectView(OrvanIDE &window) { return window.findChild<OrvanViewProject *>(); }
    static OrvanViewCodeNavigator *navigator(OrvanIDE &window) { return window.findChild<OrvanViewCodeNavigator *>(); }

    static void trigger(OrvanIDE &window, const char *name)
    {
        window.findChild<QAction *>(QLatin1String(name))->trigger();
    }

    static QString log(OrvanIDE &window)
    {
        auto *view = window.findChild<OrvanViewTextEdit *>();
        return view ? view->toPlainText() : QString();
    }

    static bool projectIdle(OrvanIDE &window, int rows)
    {
        return QTest::qWaitFor(
            [&] {
                OrvanViewProject *view = projectView(window);
                return view && view->findChild<QComboBox *>()->isEnabled()
                       && view->findChild<QTreeView *>()->model()->rowCount() == rows;
            },
            scaledTimeout(30000));
    }

    // The texts of the navigator's nodes below the file node, depth first.
    static QStringList outline(const QTreeWidgetItem *node)
    {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts << node->child(i)->text(0) << outline(node->child(i));
        return texts;
    }

    static QTreeWidgetItem *find(const QTreeWidgetItem *node, const QString &text)
    {
        for (int i = 0; i < node->childCount(); ++i) {
            if (node->child(i)->text(0) == text)
                return node->child(i);
            if (QTreeWidgetItem *found = find(node->child(i), text))
                return found;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_project.isValid());
        useIsolatedHome(m_home);
        const QString example = QStringLiteral(ORVAN_SOURCE_DIR "/examples/project");
        QDirIterator it(example, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString copy = path(QDir(example).relativeFilePath(file));
            QDir().mkpath(QFileInfo(copy).absolutePath());
            QVERIFY(QFile::copy(file, copy));
        }
    }

    void preprocessorMessagesReachTheLogAsText()
    {
        // The log shows rich text: a name with markup characters must come out as it is.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString name = folder.filePath(QStringLiteral("a<b>&c.orv"));
        QVERIFY(QFile::copy(path("unfinished.orv"), name));
        ProjectIDE window;
        window.show();
        window.projectFilesChosen = QStringList{name};
        trigger(window, "actionAdd_file");
        QVERIFY(projectIdle(window, 1));
        QTRY_VERIFY_WITH_TIMEOUT(log(window).contains(name + " parsing error, Orvan view probably incomplete."),
                                 scaledTimeout(10000));
    }

    void projectViewFromTheMenus()
    {
        ProjectIDE window;
        window.show();
        QVERIFY(window.loadFile(path("pins.inc"), 0));
        QVERIFY(!projectView(window));

        // An include file is no project file.
        QMetaObject::invokeMethod(&window, "on_actionAdd_currently_used_file_triggered");
        QVERIFY(projectView(window));
        QVERIFY(window.findChild<QAction *>(QStringLiteral("actionProject_view"))->isChecked());
        QCOMPARE(window.questions,
                 QStringList{"Error|Only project files (*.orv) can be processed and shown in project view."});

        // Opened as the user opens files, which sets the last editor folder.
        window.slotOpenOrGetFocusOfFile(path("project.orv"));
        QMetaObject::invokeMethod(&window, "on_actionAdd_currently_used_file_triggered");
        QVERIFY(projectIdle(window, 1));
        QTRY_VERIFY_WITH_TIMEOUT(log(window).contains(QDir::toNativeSeparators(path("project.orv")) + " parsed sucessfully."),
                                 scaledTimeout(10000));

        // The dialog of "Add file" starts in the last editor folder, which it then follows.
        window.projectFilesChosen = QStringList{path("unfinished.orv")};
        trigger(window, "actionAdd_file");
        QCOMPARE(window.projectDialogFolder, m_project.path());
        QVERIFY(projectIdle(window, 2));
        QTRY_VERIFY_WITH_TIMEOUT(log(window).contains(path("unfinished.orv") + " parsing error, Orvan view probably incomplete."),
                                 scaledTimeout(10000));
        QVERIFY(log(window).contains("Error: No such file or directory: display.inc"));
        QCOMPARE(projectView(window)->projectFiles(),
                 (QStringList{path("project.orv"), path("motor.inc"), path("pins.inc"), path("unfinished.orv"),
                              path("old/pins.inc")}));

        // "Add all" takes the open sources only.
        QVERIFY(window.loadFile(path("unfinished.orv"), 0));
        trigger(window, "actionAdd_all_opened_files");
        QVERIFY(projectIdle(window, 2));
        // The tab menu's entry takes the current tab.
        QMetaObject::invokeMethod(&window, "slotAddFileToProjectView");
        QVERIFY(projectIdle(window, 2));

        // A double click on a node opens its file.
        auto *tree = projectView(window)->findChild<QTreeView *>();
        const QModelIndex motor = tree->model()->index(0, 0, tree->model()->index(0, 0));
        QCOMPARE(motor.data().toString(), QStringLiteral("motor.inc"));
        emit tree->doubleClicked(motor);
        QCOMPARE(window.currentFileName(), path("motor.inc"));

        // The View action hides the dock and shows it again with its content.
        auto *action = window.findChild<QAction *>(QStringLiteral("actionProject_view"));
        action->setChecked(false);
        QVERIFY(!projectView(window)->isVisible());
        action->setChecked(true);
        QVERIFY(projectView(window)->isVisible());
        QCOMPARE(tree->model()->rowCount(), 2);
    }

    void projectViewFollowsTheWindow()
    {
        ProjectIDE window;
        window.show();
        QVERIFY(window.loadFile(path("project.orv"), 0));
        QSignalSpy folder(&window, &OrvanIDE::signalUpdateFilePathInProjectView);
        QSignalSpy current(&window, &OrvanIDE::signalUpdateCurrentEditorFilenameInProjectView);
        window.slotOpenOrGetFocusOfFile(path("old/pins.inc"));
        QCOMPARE(folder.count(), 1);
        QCOMPARE(folder.at(0).at(0).toString(), path("old"));
        QTRY_VERIFY(!current.isEmpty());
        QCOMPARE(current.last().at(0).toString(), path("old/pins.inc"));

        // The view learns both: its menu names the current file, its dialog starts in the folder.
        window.showProjectView(true);
        OrvanViewProject *view = projectView(window);
        QStringList entries;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions()) {
                if (a->isVisible() && a->text().startsWith(QLatin1String("Add \"")))
                    entries << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
            }
            menu->close();
        });
        emit view->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(entries, QStringList{"Add \"pins.inc\" (disabled)"});
        tabs(window)->setCurrentIndex(0);
        QTRY_COMPARE(current.last().at(0).toString(), path("project.orv"));

        // With project.orv in the second view, each view keeps its current tab: the current
        // editor changes with the focus alone, and the view and the File menu follow it.
        OrvanEditor *project = editorAt(window, 0);
        QMetaObject::invokeMethod(&window, "slotMoveToOtherView");
        QTRY_COMPARE(current.last().at(0).toString(), path("project.orv"));
        // The tab changes of the move are reported queued; none may answer for the focus below.
        QCoreApplication::processEvents();
        OrvanEditor *pins = editorAt(window, 0);
        auto *addCurrent = window.findChild<QAction *>(QStringLiteral("actionAdd_currently_used_file"));
        QVERIFY(window.setActiveViewFromWidget(pins));
        QTRY_COMPARE(current.last().at(0).toString(), path("old/pins.inc"));
        QCOMPARE(addCurrent->text(), QStringLiteral("&Add \"pins.inc\""));
        QVERIFY(!addCurrent->isEnabled());
        QVERIFY(window.setActiveViewFromWidget(project));
        QTRY_COMPARE(current.last().at(0).toString(), path("project.orv"));
        QCOMPARE(addCurrent->text(), QStringLiteral("&Add \"project.orv\""));
        QVERIFY(addCurrent->isEnabled());
    }

    void findAllOverTheProjectFiles()
    {
        ProjectIDE window;
        window.show();
        QVERIFY(window.loadFile(path("project.orv"), 0));
        // An unsaved edit in an open file of the project is searched as the editor holds it.
        editorAt(window, 0)->insertAt(QStringLiteral("' MOTOR_PIN in a comment\r\n"), 0, 0);

        SearchWindow *search = findAllInTheProject(window, QStringLiteral("MOTOR_PIN"));
        QVERIFY(search);
        QCOMPARE(search->statusMessage(), QStringLiteral("Search: the project view is not open!"));

        window.projectFilesChosen = QStringList{path("project.orv"), path("unfinished.orv")};
        trigger(window, "actionAdd_file");
        QVERIFY(projectIdle(window, 2));
        emit search->signalStartSearchAll(QStringLiteral("MOTOR_PIN"), 2);
        // project.orv 2 (one of them only in the editor), pins.inc 1, unfinished.orv 1,
        // old/pins.inc 1; each file once although pins.inc is in the tree three times.
        QTRY_COMPARE_WITH_TIMEOUT(search->statusMessage(), QStringLiteral("Find all \"MOTOR_PIN\":  5 in 4 file(s)"),
                                  scaledTimeout(30000));
        auto *results = window.findChild<OrvanViewSearchResults *>();
        QVERIFY(results);
        QVERIFY2(results->topLevelItem(0)->text(0).contains(QStringLiteral("in 4 of 5 file(s)")),
                 qPrintable(results->topLevelItem(0)->text(0)));
    }

    // A named pipe among a program's includes never holds the window: the preprocessor refuses
    // it before it enters the project view, an included file that a pipe replaces later is a file
    // Find all could not read, and the window then closes. The window runs in a process of its
    // own, as one caught in a pipe never closed and kept the instance socket, to which the next
    // start handed its file for nothing.
    void aNamedPipeNeverHoldsTheWindow()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString main = WindowTestFiles::write(folder.filePath(QStringLiteral("main.orv")),
                                                    "#include \"lib.inc\"\n#include \"pipe.inc\"\nTASK MAIN\nEND\n");
        QVERIFY(!WindowTestFiles::write(folder.filePath(QStringLiteral("lib.inc")), "' MOTOR_PIN\n").isEmpty());
        QCOMPARE(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.inc"))).constData(), 0600), 0);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(pipeSearchArgument), folder.path()});
        const bool closed = child.waitForFinished(scaledTimeout(120000));
        if (!closed) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray output = child.readAll();
        QVERIFY2(closed, output.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());

        // The next start with a file is an instance of its own. Finding settings, it asks nothing first.
        QVERIFY(!InterProcessCommunication::isInstanceRunning());
        QVERIFY(QDir().mkpath(QFileInfo(SettingsStore::xmlFilePath()).absolutePath()));
        QVERIFY(QFileInfo::exists(SettingsStore::xmlFilePath())
                || SettingsStore::saveDocument(SettingsStore::xmlFilePath(), SettingsStore::newDocument()));
        QProcess next;
        next.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), {main});
        const auto endNext = qScopeGuard([&next] {
            next.kill();
            next.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(InterProcessCommunication::isInstanceRunning() || next.state() == QProcess::NotRunning,
                                 scaledTimeout(60000));
        QCOMPARE(next.state(), QProcess::Running);
    }

    void codeNavigatorFollowsEditsSavesAndReloads()
    {
        const QString file = WindowTestFiles::write(path("nav.orv"), "TASK MAIN\r\n  BYTE a\r\nEND\r\n");
        ProjectIDE window;
        window.show();
        QVERIFY(window.loadFile(file, 0));
        QVERIFY(window.loadFile(path("motor.inc"), 0));
        tabs(window)->setCurrentIndex(0);
        QVERIFY(!navigator(window));
        QMetaObject::invokeMethod(&window, "slotAddToCodeNavigatorRequest");
        OrvanViewCodeNavigator *nav = navigator(window);
        QVERIFY(nav && nav->isVisible());
        QCOMPARE(nav->topLevelItemCount(), 1);
        QTreeWidgetItem *node = nav->topLevelItem(0);
        QCOMPARE(node->data(0, OrvanViewCodeNavigator::CodeNavigatorPathRole).toString(), file);
        QCOMPARE(outline(node), (QStringList{"Tasks/Subs", "TASK MAIN", "  BYTE a"}));

        // Typing rebuilds the outline.
        editorAt(window, 0)->insertAt(QStringLiteral("#DEFINE X 1\r\n"), 0, 0);
        QCOMPARE(outline(node), (QStringList{"Defines", "#DEFINE X 1", "Tasks/Subs", "TASK MAIN", "  BYTE a"}));

        // An edit in another open file leaves this outline alone.
        editorAt(window, 1)->insertAt(QStringLiteral("BYTE other\r\n"), 0, 0);
        QCOMPARE(nav->topLevelItemCount(), 1);

        // Reloaded from disk: the file's text again.
        QMetaObject::invokeMethod(&window, "slotReloadFile");
        QCOMPARE(outline(node), (QStringList{"Tasks/Subs", "TASK MAIN", "  BYTE a"}));

        // Changed outside while another tab is current, and reloaded on the answer to the question.
        {
            QFile changed(file);
            QVERIFY(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
            changed.write("SUB Changed\r\n  WORD w\r\nEND\r\n");
            QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
        }
        tabs(window)->setCurrentIndex(1);
        window.checkAllViewsChangedOutside();
        QCOMPARE(editorAt(window, 0)->text(), QStringLiteral("SUB Changed\r\n  WORD w\r\nEND\r\n"));
        QCOMPARE(outline(node), (QStringList{"Tasks/Subs", "SUB Changed", "  WORD w"}));
        tabs(window)->setCurrentIndex(0);

        // Saved: written and outlined; saved under a new name: the node follows; as .txt: gone.
        editorAt(window, 0)->insertAt(QStringLiteral("LONG g\r\n"), 3, 0);
        trigger(window, "actionSave_file");
        QCOMPARE(WindowTestFiles::read(file), QByteArray("SUB Changed\r\n  WORD w\r\nEND\r\nLONG g\r\n"));
        QCOMPARE(outline(node), (QStringList{"Tasks/Subs", "SUB Changed", "  WORD w", "Global Variables", "LONG g"}));
        window.savedAs = path("renamed.INC");
        trigger(window, "actionSave_as");
        QCOMPARE(node->text(0), QStringLiteral("renamed.INC"));
        QCOMPARE(node->data(0, OrvanViewCodeNavigator::CodeNavigatorPathRole).toString(), path("renamed.INC"));
        window.savedAs = path("renamed.txt");
        trigger(window, "actionSave_as");
        QCOMPARE(nav->topLevelItemCount(), 0);
    }

    void codeNavigatorOpensLines()
    {
        // The subroutine far enough down that its line can be the first one shown.
        QByteArray text = "' head\r\n";
        for (int i = 0; i < 100; ++i)
            text += "PRINT \"line\"\r\n";
        text += "SUB Init\r\n  BYTE counter\r\nEND SUB\r\n";
        for (int i = 0; i < 100; ++i)
            text += "\r\n";
        const QString file = WindowTestFiles::write(path("lines.orv"), text);
        ProjectIDE window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.loadFile(file, 0));
        QMetaObject::invokeMethod(&window, "slotAddToCodeNavigatorRequest");
        OrvanViewCodeNavigator *nav = navigator(window);
        nav->expandAll();
        QVERIFY(window.loadFile(path("motor.inc"), 0));

        // A click on a leaf brings its file back to the front at its line.
        QTreeWidgetItem *counter = find(nav->topLevelItem(0), QStringLiteral("  BYTE counter"));
        QVERIFY(counter);
        QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(counter).center());
        QCOMPARE(window.currentFileName(), file);
        int line = -1, index = -1;
        window.currentEditor()->getCursorPosition(&line, &index);
        QCOMPARE(QList<int>({line, index}), QList<int>({102, 0}));
        QCOMPARE(window.currentEditor()->firstVisibleLine(), 102);

        // Enter on the subroutine; a group moves nothing.
        window.currentEditor()->setCursorPosition(0, 2);
        nav->setFocus();
        nav->clearSelection();
        find(nav->topLevelItem(0), QStringLiteral("SUB Init"))->setSelected(true);
        QTest::keyClick(nav, Qt::Key_Return);
        window.currentEditor()->getCursorPosition(&line, &index);
        QCOMPARE(QList<int>({line, index}), QList<int>({101, 0}));
        window.currentEditor()->setCursorPosition(4, 1);
        nav->clearSelection();
        find(nav->topLevelItem(0), QStringLiteral("Tasks/Subs"))->setSelected(true);
        QTest::keyClick(nav, Qt::Key_Enter);
        window.currentEditor()->getCursorPosition(&line, &index);
        QCOMPARE(QList<int>({line, index}), QList<int>({4, 1}));

        // A file that can no longer be loaded leaves the navigator.
        QMetaObject::invokeMethod(&window, "slotCloseEditTab", Q_ARG(int, tabs(window)->currentIndex()));
        QTRY_COMPARE(tabTexts(window), QStringList{QStringLiteral("motor.inc")});
        QVERIFY(QFile::remove(file));
        window.questions.clear();
        QTest::mouseClick(nav->viewport(), Qt::LeftButton, {}, nav->visualItemRect(nav->topLevelItem(0)).center());
        QCOMPARE(window.questions.size(), 1);
        QVERIFY2(window.questions.first().startsWith("Error|Loading file \"" + file + "\" failed."),
                 qPrintable(window.questions.first()));
        QCOMPARE(nav->topLevelItemCount(), 0);
    }

    void projectViewHandsAFileToTheNavigator()
    {
        ProjectIDE window;
        window.show();
        window.projectFilesChosen = QStringList{path("project.orv")};
        trigger(window, "actionAdd_file");
        QVERIFY(projectIdle(window, 1));
        auto *tree = projectView(window)->findChild<QTreeView *>();
        tree->selectionModel()->select(tree->model()->index(0, 0, tree->model()->index(0, 0)), QItemSelectionModel::Select);
        for (QAction *a : projectView(window)->actions()) {
            if (a->text() == QLatin1String("Add to code navigator"))
                a->trigger();
        }
        QCOMPARE(window.currentFileName(), path("motor.inc"));
        QVERIFY(navigator(window));
        QCOMPARE(navigator(window)->topLevelItem(0)->text(0), QStringLiteral("motor.inc"));
        QCOMPARE(outline(navigator(window)->topLevelItem(0)),
                 (QStringList{"Defines", "#DEFINE MOTOR_START 100", "#DEFINE MOTOR_STEP 5", "#DEFINE MOTOR_STEP_TIME 50"}));
    }

    void aboutBoxShowsVersionsAndTheReport()
    {
        // The help viewer and its version file are found below the program folder.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        ProjectIDE window;
        QStringList rows;
        QString systemBefore;
        QString systemAfter;
        bool contextHelp = true;
        window.onAbout = [&](AboutDialogIde &dialog) {
            auto *versions = dialog.findChild<QTableWidget *>();
            for (int row = 0; row < versions->rowCount(); ++row)
                rows << versions->item(row, 0)->text() + QLatin1Char(' ') + versions->item(row, 1)->text();
            auto *system = dialog.findChild<QTextBrowser *>(QStringLiteral("systemTextBrowser"));
            systemBefore = system->toPlainText();
            QTest::qWaitFor([&] { return system->toPlainText() != QLatin1String("Loading..."); }, scaledTimeout(30000));
            systemAfter = system->toPlainText();
            contextHelp = dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        };
        trigger(window, "actionORVAN_IDE");
        QDir::setCurrent(previous);
        QCOMPARE(rows, (QStringList{"OrvanIDE 6.2.0", "Orvan Compiler 6.1.4", "OrvanHelp 1.0.6"}));
        QCOMPARE(systemBefore, QStringLiteral("Loading..."));
        QVERIFY2(systemAfter.startsWith(QStringLiteral("[About This File]")), qPrintable(systemAfter.left(200)));
        QVERIFY(QFileInfo::exists(AppConstants::settingsFolder() + QStringLiteral("OSysInfo.txt")));
        QVERIFY(!contextHelp);

        // Without the help viewer, its row is left out.
        QTemporaryDir empty;
        QVERIFY(QDir::setCurrent(empty.path()));
        rows.clear();
        trigger(window, "actionORVAN_IDE");
        QDir::setCurrent(previous);
        QCOMPARE(rows.size(), 2);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (argc == 3 && qstrcmp(argv[1], pipeSearchArgument) == 0) {
        PipeSearchInAProcess search(QString::fromLocal8Bit(argv[2]));
        return QTest::qExec(&search, 1, argv);
    }
    TestOrvanIDEProject test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_orvanideproject.moc"
