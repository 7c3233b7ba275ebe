/*
 * Builds the main window, wires its parts together and takes them down again, while the work
 * behind most menu actions lies in the objects it owns. The constructor either hands its file to a
 * running instance and stops early, or sets up the form, creates the parts in order of dependency,
 * starts the debugger thread, loads the settings and restores the editors. An event filter on the
 * whole application then tracks the active editor view, user input and dropped files. Closing asks
 * about unsaved files and saves the settings; the destructor stops background work before the
 * form's pointers go.
 */
#include "mainwindow/OrvanIDE.h"

#include "app/theme/Theme.h"
#include "editor/EditorTabBar.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/AboutBox.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/HelpStartIndicator.h"
#include "mainwindow/HelpViewerLink.h"
#include "mainwindow/OptionsControl.h"
#include "mainwindow/SettingsFile.h"
#include "mainwindow/StatusIndicators.h"
#include "mainwindow/WindowTheme.h"
#include "mainwindow/compile/CompileControl.h"
#include "mainwindow/compile/MakefileWriter.h"
#include "mainwindow/debug/BreakpointControl.h"
#include "mainwindow/debug/BreakpointTransfer.h"
#include "mainwindow/debug/DebugSession.h"
#include "mainwindow/debug/RunControl.h"
#include "mainwindow/editing/EditActions.h"
#include "mainwindow/editing/EditorClosing.h"
#include "mainwindow/editing/EditorFiles.h"
#include "mainwindow/editing/EditorSetup.h"
#include "mainwindow/editing/EditorTabMenu.h"
#include "mainwindow/editing/EditorViews.h"
#include "mainwindow/editing/OpenEditors.h"
#include "mainwindow/editing/OutsideChanges.h"
#include "mainwindow/editing/ProjectNavigation.h"
#include "mainwindow/editing/RecentFiles.h"
#include "mainwindow/evaluation/EvaluationLink.h"
#include "mainwindow/evaluation/EvaluationRequests.h"
#include "mainwindow/evaluation/EvaluationViews.h"
#include "mainwindow/modulecontrol/DownloadControl.h"
#include "mainwindow/modulecontrol/ModuleConnection.h"
#include "mainwindow/modulecontrol/ModuleStatusReport.h"
#include "mainwindow/search/SearchController.h"
#include "ui_OrvanIDE.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTabBar>
#include <QThreadPool>

namespace {

// Shared by all windows of the process and empty until initTranslatedTexts has run.
QString texts[22];

// QT_TRANSLATE_NOOP only marks the strings for the translation tools; the lookup happens in
// initTranslatedTexts. The position is the text's number, so an entry put in the middle renumbers
// those after it: "Quick watch" is 1, "Orvan busy." is 12 and "Resetting Orvan..." is 22. Entries
// with %1 come back unfilled, and the caller supplies the argument. The size 22 is repeated in
// texts, in the loop and in the range check, and all must change together.
const char *const textSources[22] = {
    QT_TRANSLATE_NOOP("OrvanIDE", "Quick watch"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Watch"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Code Navigator"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Project"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Breakpoints"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Info / Debug"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Compile log"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Search results"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Flash sectors"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Flash memory"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Evaluate string"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Orvan busy."),
    QT_TRANSLATE_NOOP("OrvanIDE", "Orvan module doesn't support (ultra-)fast download mode.\nUsing normal download mode."),
    QT_TRANSLATE_NOOP("OrvanIDE", "Orvan module doesn't support ultrafast download mode.\nUsing fast download mode."),
    QT_TRANSLATE_NOOP("OrvanIDE", "Error: Wrong security code."),
    QT_TRANSLATE_NOOP("OrvanIDE", "Error: Timeout during download"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Compiling done. (%1)"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Error: Timeout during erase. (%1)"),
    QT_TRANSLATE_NOOP("OrvanIDE", "Erase flash finished."),
    QT_TRANSLATE_NOOP("OrvanIDE", "Error loading file \"%1\""),
    QT_TRANSLATE_NOOP("OrvanIDE", "Getting Orvan status..."),
    QT_TRANSLATE_NOOP("OrvanIDE", "Resetting Orvan..."),
};

// Marks a drag that carries an editor tab, so that eventFilter can tell it from other drops.
const QString tabDragMimeType = QStringLiteral("application/x-orvanide-tab");

} // namespace

// Uses the translators installed at the time of the call, so they must be in place first; texts
// already fetched do not follow a later change of translator.
void OrvanIDE::initTranslatedTexts()
{
    for (int i = 0; i < 22; ++i)
        texts[i] = QCoreApplication::translate("OrvanIDE", textSources[i]);
}

// Numbers outside the table, such as 0 or 23, give an empty string instead of reading past the
// array.
QString OrvanIDE::translatedText(int number)
{
    return number >= 1 && number <= 22 ? texts[number - 1] : QString();
}

OrvanIDE::OrvanIDE(const QString &file, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::OrvanIDE())
{
    // Qt needs this explicit call for resources linked in from a static library, and it has to
    // come before anything loads an icon or another resource.
    Q_INIT_RESOURCE(orvanide);
    m_autoIndenter.init(2, true, false, false);
    // The first entry serves as the mark that the table is filled, so a further window in the same
    // process does not translate again.
    if (texts[0].isEmpty())
        initTranslatedTexts();

    // Only a start with a file name is handed over; without one a full window is built even when
    // another instance runs. After the early return the form is not set up, the owned parts are
    // null and the debugger thread is not started, so the creator must ask handedFileOver() before
    // using the window.
    if (m_ipc.isLinkedToRunningInstance() && !file.isEmpty()) {
        m_ipc.sendOpenFile(file);
        // Pushes the request out for up to five seconds, as there may be no event loop afterwards
        // to send it.
        m_ipc.waitForBytesWritten(5000);
        m_handedFileOver = true;
        return;
    }
    connect(&m_ipc, &InterProcessCommunication::signalOpenFile, this, &OrvanIDE::slotOpenOrGetFocusOfFile);
    connect(&m_helpViewer, &HelpViewerLink::signalWarning, this, &OrvanIDE::slotSetInfoDebugWarning);
    connect(&m_helpViewer, &HelpViewerLink::signalError, this, &OrvanIDE::slotSetInfoDebugError);

    // The window's widgets are polished once, by the themed style, not again when the theme of
    // the settings turns out as dark as this one.
    Theme::apply();
    // Creates the widgets and actions; everything below that goes through a member of ui depends
    // on it.
    ui->setupUi(this);
    connectActionHandlers();
    ui->editorsTabWidget->tabBar()->setExpanding(false);
    setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" v") + QCoreApplication::applicationVersion());
    ui->actionAdd_currently_used_file->setVisible(false);
    ui->actionAdd_all_opened_files->setEnabled(false);
    buildToolBars();

    m_workspace.editorFolder = QCoreApplication::applicationDirPath();
    m_workspace.downloadFolder = QCoreApplication::applicationDirPath();

    // From here on the order of creation matters. The constructors receive earlier parts by
    // reference, so moving one ahead of a part it takes would dereference a null pointer.
    // RunControl, for instance, needs the status indicators, the docks, the breakpoint control and
    // the breakpoint transfer.
    m_status = std::make_unique<StatusIndicators>(this, m_control);
    m_helpStart = std::make_unique<HelpStartIndicator>(m_helpViewer, *m_status);

    m_connection =
        std::make_unique<ModuleConnection>(*this, *ui, m_debugger, m_serialConnection, m_control, *m_status);
    m_docks = std::make_unique<DockViews>(*this, *ui, m_workspace, m_control);
    m_statusReport = std::make_unique<ModuleStatusReport>(*this, *ui, m_debugger, m_control, *m_docks);
    m_download = std::make_unique<DownloadControl>(*this, *ui, m_debugger, m_serialConnection, m_control, *m_status,
                                                   m_settings, m_workspace);
    connectModuleControl();
    m_makefiles = std::make_unique<MakefileWriter>(m_settings, m_control);
    m_compile = std::make_unique<CompileControl>(*this, *ui, m_control, *m_docks, *m_makefiles, m_debugger);
    // Signal to signal: listeners connect to the window and need not know the compile control.
    connect(m_compile.get(), &CompileControl::signalCompileFinished, this, &OrvanIDE::signalCompileFinished);
    connect(m_compile.get(), &CompileControl::signalCompileFailed, this, &OrvanIDE::signalCompileFailed);
    m_breakpoints = std::make_unique<BreakpointControl>(*this, m_control, *m_docks, m_debugger);
    m_breakpointTransfer = std::make_unique<BreakpointTransfer>(m_debugger, m_control, m_settings);
    connect(m_breakpointTransfer.get(), &BreakpointTransfer::signalLogInfo, this, &OrvanIDE::logInfo);
    // The transfer is created without a reference to the breakpoint control or the window and
    // reaches both through signals.
    connect(m_breakpointTransfer.get(), &BreakpointTransfer::signalBreakpointsDeactivated, m_breakpoints.get(),
            &BreakpointControl::slotBreakpointsDeactivated);
    connect(m_breakpointTransfer.get(), &BreakpointTransfer::signalStopDebugSession, this,
            &OrvanIDE::stopDebugSession);
    m_runControl = std::make_unique<RunControl>(*this, *ui, m_debugger, m_serialConnection, m_control, *m_status, *m_docks, *m_breakpoints,
                                                *m_breakpointTransfer, m_settings);
    m_session = std::make_unique<DebugSession>(*this, *ui, m_debugger, m_serialConnection, m_control, m_settings,
                                               *m_breakpoints, *m_breakpointTransfer, *m_runControl);
    connectDebugControl();
    connectEvaluation();
    // Connected before the first setChecked below, because an action reports a toggle only at the
    // moment its state changes.
    connect(ui->actionInfoDebug_view, &QAction::toggled, this, &OrvanIDE::slotActionInfoDebugViewToggled);
    connect(ui->actionCompile_view, &QAction::toggled, this, &OrvanIDE::slotActionCompileViewToggled);
    connect(ui->actionProject_view, &QAction::toggled, this, &OrvanIDE::slotActionProjectViewToggled);
    connect(ui->actionQuick_watch_view, &QAction::toggled, this, &OrvanIDE::slotActionQuickWatchViewToggled);
    connect(ui->actionWatch_view, &QAction::toggled, this, &OrvanIDE::slotActionWatchViewToggled);
    connect(ui->actionCode_Navigator, &QAction::toggled, this, &OrvanIDE::slotCodeNavigatorViewToggled);
    connect(ui->actionBreakpoints_view, &QAction::toggled, this, &OrvanIDE::slotActionBreakpointsViewToggled);
    connect(ui->actionSearch_results_view, &QAction::toggled, this, &OrvanIDE::slotActionSearchResultsViewToggled);
    connect(ui->actionFlashSectors_view, &QAction::toggled, this, &OrvanIDE::slotActionFlashSectorsViewToggled);
    connect(ui->actionFlashMemory_view, &QAction::toggled, this, &OrvanIDE::slotActionFlashMemoryViewToggled);
    connect(ui->actionEvaluateString_view, &QAction::toggled, this, &OrvanIDE::slotActionEvaluateStringViewToggled);
    connect(ui->actionAllow_interrupts_while_debugging, &QAction::toggled, this,
            &OrvanIDE::slotAllowInterruptsWhileDebuggingToggled);

    m_search = std::make_unique<SearchController>(*this, *m_docks, m_workspace.search, ui->actionFind_Next,
                                                  ui->actionFind_Previous);

    // Goes through the toggled signal, so the slot that handles the view runs just as for a click
    // by the user.
    ui->actionInfoDebug_view->setChecked(true);
    m_tabMenu = std::make_unique<EditorTabMenu>(*this, *ui);
    disableActionsWithoutHandler();
    // Creates m_views, which most of the parts below take by reference, and connects to m_status,
    // which therefore has to exist already.
    setupEditorViews();
    m_recentFiles = std::make_unique<RecentFiles>(m_workspace.recentFiles, ui->menuRecent_files, this);
    m_files = std::make_unique<EditorFiles>(*this, *m_views, *m_recentFiles, m_workspace);
    m_closing = std::make_unique<EditorClosing>(*this, *m_views, *m_files, *m_recentFiles);
    m_openEditors = std::make_unique<OpenEditors>(*this, *m_views);
    m_outsideChanges = std::make_unique<OutsideChanges>(*this, *m_views, ui->actionUndo);
    m_settingsFile = std::make_unique<SettingsFile>(*this, m_settings, m_workspace, m_control, m_connection->comPortName(),
                                                    m_autoIndenter, *m_docks, *m_openEditors);
    m_editActions = std::make_unique<EditActions>(*ui, *m_views, m_autoIndenter, m_settings);
    // The text is fetched when the provider is called, not now, so it is the current one.
    m_editActions->setSearchTextProvider([this] { return m_search->searchText(); });
    connect(m_views.get(), &EditorViews::signalCurrentEditorChanged, this, &OrvanIDE::slotCurrentEditorAnnounced);
    m_theme = std::make_unique<WindowTheme>(*this, *ui, m_settings, m_editorSetup, *m_views, *m_status, *m_docks);
    m_projectNavigation = std::make_unique<ProjectNavigation>(*this, *m_files);
    m_aboutBox = std::make_unique<AboutBox>(*this);
    m_options = std::make_unique<OptionsControl>(*this, m_settings, m_dialogSettings, *m_connection, m_debugger,
                                                 m_autoIndenter, *m_theme, *m_settingsFile, *m_docks);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &OrvanIDE::slotClipboardDataChanged);

    // Defaults come before loadSettings; the other way round they would overwrite what was loaded.
    applyStartDefaults(m_settings, QString());
    m_workspace.recentFiles.clear();

    // Has to happen before the thread starts its work with the connection. Afterwards queued calls
    // to the connection run in the debugger's thread, and it must not be given a parent, which
    // moveToThread does not allow.
    m_serialConnection.moveToThread(&m_debugger);
    m_debugger.setSerialConnection(&m_serialConnection);
    m_debugger.startThread();

    loadSettings();
    // Listing the serial ports takes tens of milliseconds of processor time; only a start whose
    // settings name no port needs the first listed one.
    if (!m_settingsFile->namedComPort()) {
        // Entries are separated by '|' and the name ends at the first ':'. From
        // "COM3:first|COM5:second" the list holds two entries and the name becomes "COM3"; an
        // empty answer leaves the name empty. comPortName() returns a reference, so the assignment
        // sets the connection's own name, and the settings get the same one.
        const QStringList ports = m_serialConnection.portsInfo().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        m_connection->comPortName() = ports.isEmpty() ? QString() : ports.first().section(QLatin1Char(':'), 0, 0);
        m_settings.comPort = m_connection->comPortName();
    }
    connect(Theme::notifier(), &Theme::Notifier::signalSystemAppearanceChanged, this,
            &OrvanIDE::slotSystemAppearanceChanged);
    // Runs after loadSettings, since the form was set up with the start theme and only now is the
    // chosen one known.
    m_theme->applyTheme();
    m_recentFiles->rebuildRecentFilesMenu();
    // If the loaded value differs from the action's state, this also runs the slot connected
    // above.
    ui->actionAllow_interrupts_while_debugging->setChecked(m_settings.allowInterrupts);

    // Done before any editor is restored or opened below.
    m_editorSetup.readKeywordLists();
    resolveSystemPaths();
    connect(ui->menuRecent_files, &QMenu::triggered, this, &OrvanIDE::slotOpenRecentFile, Qt::UniqueConnection);
    // Comes before openComPort, whose outcome is shown in the status bar.
    m_status->setupStatusBar(statusBar());
    openComPort();

    // Sees the events of all objects in the GUI thread from now on. It is installed this late
    // because eventFilter uses m_status and ui without checking them.
    qApp->installEventFilter(this);
    setAcceptDrops(true);
    restoreEditorFiles();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &OrvanIDE::slotFocusChanged);
    // Opened after the restored files, so the file asked for on the command line is the one that
    // ends up in front.
    if (!file.isEmpty())
        slotOpenOrGetFocusOfFile(file);
    ui->menuStart->menuAction()->setVisible(false);
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
}

// Runs for a window that only handed its file over as well, hence the check on m_compile. The
// order is: cut the ways back into the window, stop the background work, release the editors'
// keywords, and end the debugger thread last.
OrvanIDE::~OrvanIDE()
{
    // The docks outlive this destructor's body and hide in QWidget's: their visibility signals
    // must not reach slots whose rooms are gone by then.
    for (QDockWidget *dock : findChildren<QDockWidget *>())
        disconnect(dock, nullptr, this, nullptr);
    // Events still arrive during destruction, and the filter reads ui, which is deleted below.
    qApp->removeEventFilter(this);
    m_helpViewer.stop();
    // A compile still running stops at its next check and removes what it created, rather than
    // keep the window's end waiting.
    if (m_compile)
        m_compile->abortCompile();
    // Waits for every task of the global pool, not just the compile, so the abort has to come
    // first. Pool tasks may still use parts of the window until this returns.
    QThreadPool::globalInstance()->waitForDone();
    m_search.reset();
    // The instance holding the server role passes it on before it goes, so that later starts still
    // find one to talk to.
    if (m_ipc.isServer())
        m_ipc.sendStartServerToLastActiveClient();
    // Needs the editors, so it comes while the views still exist.
    EditorSetup::releaseKeywords(allEditors());
    // Frees only the struct of pointers; the widgets are children of the window and go with
    // QWidget's destructor. The owned parts are destroyed after this body, so their destructors
    // must not reach through ui.
    delete ui;
    ui = nullptr;
    // Qt aborts the program when a QThread is destroyed while running, so the end of the thread is
    // awaited here. By member order m_serialConnection, which lives in that thread, is destroyed
    // after this and before m_debugger.
    m_debugger.shutdown();
    m_debugger.wait();
}

bool OrvanIDE::handedFileOver() const
{
    return m_handedFileOver;
}

// Must run once, after m_status is made and before the parts that take *m_views.
void OrvanIDE::setupEditorViews()
{
    m_views = std::make_unique<EditorViews>(ui->editorsTabWidget, this);
    connect(m_views.get(), &EditorViews::signalCurrentEditorChanged, m_status.get(),
            &StatusIndicators::slotCurrentEditorChanged);
    // Slots run in the order they were connected, so the jump to the line comes before the
    // reaction to the changed viewport.
    connect(m_views.get(), &EditorViews::signalGoToLine, this, &OrvanIDE::slotGoToLine);
    connect(m_views.get(), &EditorViews::signalGoToLine, this, &OrvanIDE::slotEditorViewportChanged);
    for (EditorTabWidget *view : m_views->editorTabWidgets()) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, &OrvanIDE::slotEditorTabMenuShow,
                Qt::UniqueConnection);
        // Queued, so the slots run after the tab widget has finished its own change; closing a tab
        // from inside its signal could delete a page still in use. The index is the one at the
        // time of the signal. A click on the tab bar is delivered directly and so is handled ahead
        // of these two.
        connect(view, &QTabWidget::currentChanged, this, &OrvanIDE::slotEditorTabChanged, Qt::QueuedConnection);
        connect(view, &QTabWidget::tabCloseRequested, this, &OrvanIDE::slotCloseEditTab, Qt::QueuedConnection);
        connect(view, &QTabWidget::tabBarClicked, this, &OrvanIDE::slotTabBarClicked, Qt::UniqueConnection);
        if (EditorTabBar *bar = view->editorTabBar())
            connect(bar, &EditorTabBar::signalTabDropped, this, &OrvanIDE::slotTabDropped, Qt::UniqueConnection);
    }
}

// The buttons are the same action objects the rest of the window uses, so enabling or disabling an
// action shows here without further code.
void OrvanIDE::buildToolBars()
{
    QToolBar *main = ui->mainToolBar;
    main->addActions({ui->actionNew_file, ui->actionOpen_file, ui->actionSave_file, ui->actionSave_all, ui->actionPrint});
    main->addSeparator();
    main->addActions({ui->actionCut, ui->actionCopy, ui->actionPaste});
    main->addSeparator();
    main->addActions({ui->actionUndo, ui->actionRedo});
    main->addSeparator();
    main->addAction(ui->actionFind);
    main->addSeparator();
    main->addActions({ui->actionOptions, ui->actionConnect, ui->actionORVAN_IDE});
    main->addSeparator();
    main->addActions({ui->actionOrvan_status, ui->actionCompile, ui->actionCompile_without_module,
                      ui->actionStart_debug_session, ui->actionAttach_to_running_system});

    QToolBar *debug = ui->debugToolBar;
    debug->addActions({ui->actionStop_debug_session, ui->actionRun, ui->actionStep_in_task, ui->actionStep,
                       ui->actionStep_over, ui->actionPause, ui->actionReset, ui->actionRestart});
    debug->addSeparator();
    debug->addActions({ui->actionEvaluate_expression, ui->actionAdd_to_watch, ui->actionToggle_breakpoint});
    // Starts hidden, as its actions mostly control a running debug session.
    debug->hide();
}

// An action that does nothing when chosen leaves the user guessing, so the actions whose work
// comes with the build, download and debug control and the tool views still to be
// built stay disabled, whatever the enable rules of the window say, until they are handled. An
// action taken out of this group follows its own rules again.
void OrvanIDE::disableActionsWithoutHandler()
{
    // While a group is disabled, Qt ignores setEnabled(true) on its actions, which is what holds
    // them back. The window is the group's parent and deletes it.
    auto *withoutHandler = new QActionGroup(this);
    withoutHandler->setObjectName(QStringLiteral("actionsWithoutHandler"));
    // Groups are exclusive by default, which would let only one checkable action of the group be
    // checked.
    withoutHandler->setExclusive(false);
    withoutHandler->setEnabled(false);
    for (QAction *action : {
             // build, download and debug control
             ui->actionDebugInfo,
             // tool views
             ui->actionshow_right_DockWindow,
         })
        withoutHandler->addAction(action);
}

// maybeSaveAll returns true when closing must not go on; ignoring the event then keeps the window
// open.
void OrvanIDE::closeEvent(QCloseEvent *event)
{
    if (maybeSaveAll(tr("The following files have unsaved changes:"))) {
        event->ignore();
        return;
    }
    // A failed save is reported but does not stop the closing, so an unwritable settings file
    // cannot trap the user in the program.
    if (!saveSettings())
        askUser(QMessageBox::Warning, tr("Error"),
                tr("The settings could not be saved; the settings file keeps its previous content.\n%1")
                    .arg(m_settingsFile->lastError()),
                QMessageBox::Ok);
    event->accept();
}

// Called for the events of the whole application before their receivers get them. Returning true
// swallows an event, while the other paths end in the base class and let it travel on.
bool OrvanIDE::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Keyboard focus decides which of the editor views is the active one, and tab indices refer to
    // that view.
    case QEvent::FocusIn:
        setActiveViewFromWidget(qobject_cast<QWidget *>(watched));
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+D is taken from every widget, also while the action is disabled, so no widget's own
        // meaning of the key comes through. Only the Ctrl bit is tested, so Ctrl+Shift+D counts
        // too.
        if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_D) {
            if (ui->actionStart_debug_session->isEnabled())
                ui->actionStart_debug_session->trigger();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A dragged tab is left to the normal delivery, which takes it to the tab bar that handles
        // the drop.
        if (drop->mimeData()->hasFormat(tabDragMimeType))
            break;
        // The view under the mouse becomes active before the drop is handled, so that files open
        // where they were dropped. The widget receiving the event is the fallback when the one
        // under the pointer belongs to no view.
        if (!setActiveViewFromWidget(QApplication::widgetAt(QCursor::pos())))
            setActiveViewFromWidget(qobject_cast<QWidget *>(watched));
        dropEvent(drop);
        return true;
    }
    default:
        break;
    }
    // Reached only by events not swallowed above, so Ctrl+D is not noted as input.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
        || event->type() == QEvent::KeyPress)
        m_status->noteUserInput();
    return QMainWindow::eventFilter(watched, event);
}

void OrvanIDE::on_actionQuit_triggered()
{
    // Goes through closeEvent, so quitting from the menu asks about unsaved files and saves the
    // settings like closing the window does.
    close();
}
