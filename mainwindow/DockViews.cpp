/*
 * Makes the main window's dock views on first use and keeps each dock in step with its menu
 * action. The show methods follow one path: addDock() creates the dock if it is missing, a missing
 * view is made, connected and placed in it, then visibility and check mark are set. The toggle
 * methods call them only when the dock is missing or its state differs from the wanted one. Docks
 * and views stay once made, so a hidden view keeps its connections; their Qt parents own them.
 */
#include "mainwindow/DockViews.h"

#include "app/settings/ConfiguredPaths.h"
#include "app/settings/WorkspaceSettings.h"
#include "editor/OrvanViewSearchResults.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/QCloseDockWidget.h"
#include "ui_OrvanIDE.h"
#include "views/OrvanViewBreakpoints.h"
#include "views/OrvanViewCodeNavigator.h"
#include "views/OrvanViewCompileLog.h"
#include "views/OrvanViewFlashSectors.h"
#include "views/OrvanViewMemory.h"
#include "views/OrvanViewProject.h"
#include "views/OrvanViewString.h"
#include "views/OrvanViewTextEdit.h"
#include "views/OrvanViewVariableWatch.h"

namespace {

// The flash memory and string views start from the state the settings file kept and read from
// the module only while the debugger holds valid debug information.
template <typename View, typename State>
View *makeReadView(OrvanIDE &window, const State &state)
{
    // Read here because a view made in the middle of a session has missed the signal that told of
    // its start; later changes arrive through the connections below.
    const bool debugInfoValid = window.debugger().isDebugInfoValid();
    auto *view = new View(state, debugInfoValid, &window);
    view->setInputsEnabled(debugInfoValid);
    QObject::connect(&window.debugger(), &OrvanDebugger::signalDebugSessionActive, view, &View::slotConnected);
    QObject::connect(&window, &OrvanIDE::signalBasicInstructionPointerDeleted, view, &View::slotSetObsolete);
    QObject::connect(view, &View::signalError, &window, &OrvanIDE::slotSetInfoDebugError);
    QObject::connect(view, &View::signalWarning, &window, &OrvanIDE::slotSetInfoDebugWarning);
    QObject::connect(view, &View::signalAbort, &window, &OrvanIDE::slotAbortEvaluateFlashAndString);
    return view;
}

} // namespace

// Only keeps references; no dock is made yet. The workspace settings are read when a view is first
// made, so they must be loaded by then, and the four objects must outlive this one.
DockViews::DockViews(OrvanIDE &window, Ui::OrvanIDE &ui, const WorkspaceSettings &workspace,
                     const ControlState &control)
    : m_window(window)
    , m_ui(ui)
    , m_workspace(workspace)
    , m_control(control)
{
}

// Makes a dock once and stores it through the reference, which is the caller's member. For an
// existing dock it returns at once, so title and area count only at the first call and a dock the
// user has moved stays where it is.
void DockViews::addDock(const QString &title, QCloseDockWidget *&dock, Qt::DockWidgetArea area, QAction *action)
{
    if (dock)
        return;
    dock = new QCloseDockWidget(title, &m_window);
    // Queued, so the action changes only after the event that showed or hid the tab has been
    // handled, not in the middle of it.
    QObject::connect(dock, &QCloseDockWidget::tabIsVisible, action, &QAction::setChecked, Qt::QueuedConnection);
    QList<QDockWidget *> inArea;
    // Collects the docks that already sit in this area. The new dock is a child of the window too
    // and has to be left out; floating docks, and those whose parent is another window, hold no
    // place in the area.
    for (QDockWidget *other : m_window.findChildren<QDockWidget *>()) {
        if (other != dock && m_window.dockWidgetArea(other) == area && !other->isFloating()
            && other->parentWidget() == &m_window)
            inArea << other;
    }
    // The first dock of an area takes its place there, later ones become tabs instead of splitting
    // the area: a compile log made after the info view joins it at the bottom.
    if (inArea.isEmpty())
        m_window.addDockWidget(area, dock);
    else
        m_window.tabifyDockWidget(inArea.last(), dock);
}

// Unlike showDock() this does not raise the dock, so a message can arrive without covering the tab
// in front. Callers that want the log in front raise it themselves.
void DockViews::showInfoDebugView(bool show)
{
    addDock(OrvanIDE::translatedText(6), m_infoDebugDock, Qt::BottomDockWidgetArea, m_ui.actionInfoDebug_view);
    if (!m_infoDebugView) {
        // Made in its dock: moving it there would give it and its parts their style once more.
        m_infoDebugView = new OrvanViewTextEdit(m_infoDebugDock);
        m_infoDebugView->setReadOnly(true);
        if (m_workspace.hasLogSavePath)
            m_infoDebugView->setSavePath(m_workspace.logSavePath);
        m_infoDebugDock->setWidget(m_infoDebugView);
        // Written on creation, so it stands before any message: logInfo() comes through here first
        // too.
        m_infoDebugView->appendLine(OrvanIDE::tr("Orvan BASIC IDE started."), 0);
    }
    m_infoDebugDock->setVisible(show);
    m_ui.actionInfoDebug_view->setChecked(show);
}

// A missing dock is made even when checked is false, so it exists from here on. When the action
// only follows a change of the dock, the two states agree and nothing is shown again.
void DockViews::infoDebugViewToggled(bool checked)
{
    if (!m_infoDebugDock || m_infoDebugDock->isVisible() != checked)
        showInfoDebugView(checked);
    // Raised even when it was already visible, as it may lie behind another tab.
    if (checked)
        m_infoDebugDock->raise();
}

// Brings back a log the user has closed; raise only decides whether it comes to the front.
// showInfoDebugView() has to come first because it makes the view that receives the line.
void DockViews::logInfo(const QString &message, bool raise, int type)
{
    showInfoDebugView(true);
    if (raise)
        m_infoDebugDock->raise();
    m_infoDebugView->appendLine(message, type);
}

void DockViews::showSearchResultsView(bool show)
{
    addDock(OrvanIDE::translatedText(8), m_searchResultsDock, Qt::BottomDockWidgetArea, m_ui.actionSearch_results_view);
    if (!m_searchResultsView) {
        // Made without a parent; setWidget() below hands it to the dock, which then owns it.
        m_searchResultsView = new OrvanViewSearchResults;
        QObject::connect(m_searchResultsView, &OrvanViewSearchResults::signalGoToHit, &m_window,
                         &OrvanIDE::slotSearchResultGoToHit);
        m_searchResultsDock->setWidget(m_searchResultsView);
    }
    m_searchResultsDock->setVisible(show);
    if (show)
        m_searchResultsDock->raise();
    m_ui.actionSearch_results_view->setChecked(show);
}

void DockViews::searchResultsViewToggled(bool checked)
{
    if (!m_searchResultsDock || m_searchResultsDock->isVisible() != checked)
        showSearchResultsView(checked);
}

// The common end of most show methods. The check mark is set last, so a toggle method called
// through it finds the dock already in the wanted state. While the window itself is hidden,
// isVisible() stays false and the show method may run once more, but the second setChecked()
// changes nothing and ends the round.
void DockViews::showDock(QCloseDockWidget *dock, QAction *action, bool show)
{
    dock->setVisible(show);
    if (show)
        dock->raise();
    action->setChecked(show);
}

// Serves both watch windows. dock and view refer to the members of the one that is meant, so what
// is made here stays with the caller; quickWatch has to fit them, as it picks the title and is
// given to the view.
void DockViews::showWatch(QCloseDockWidget *&dock, OrvanViewVariableWatch *&view, bool quickWatch, QAction *action,
                          bool show)
{
    addDock(OrvanIDE::translatedText(quickWatch ? 1 : 2), dock, Qt::RightDockWidgetArea, action);
    if (!view) {
        view = new OrvanViewVariableWatch(&m_window, quickWatch);
        if (!m_window.debugger().isDebugInfoValid())
            view->setRefreshEnabled(false);
        // Queued, so the watch is marked obsolete only after the code that emitted the signal has
        // finished.
        QObject::connect(&m_window, &OrvanIDE::signalBasicInstructionPointerDeleted, view,
                         &OrvanViewVariableWatch::slotSetObsolete, Qt::QueuedConnection);
        QObject::connect(view, &OrvanViewVariableWatch::signalRefresh, &m_window, &OrvanIDE::slotRefreshWatch);
        QObject::connect(view, &OrvanViewVariableWatch::signalEvaluateString, &m_window,
                         &OrvanIDE::slotUpdateEvaluateStringExpression, Qt::UniqueConnection);
        dock->setWidget(view);
    }
    showDock(dock, action, show);
}

void DockViews::showQuickWatchView(bool show)
{
    showWatch(m_quickWatchDock, m_quickWatchView, true, m_ui.actionQuick_watch_view, show);
}

void DockViews::showWatchView(bool show)
{
    showWatch(m_watchDock, m_watchView, false, m_ui.actionWatch_view, show);
}

void DockViews::quickWatchViewToggled(bool checked)
{
    if (!m_quickWatchDock || m_quickWatchDock->isVisible() != checked)
        showQuickWatchView(checked);
}

void DockViews::watchViewToggled(bool checked)
{
    if (!m_watchDock || m_watchDock->isVisible() != checked)
        showWatchView(checked);
}

void DockViews::showFlashSectorsView(bool show)
{
    addDock(OrvanIDE::translatedText(9), m_flashSectorsDock, Qt::RightDockWidgetArea, m_ui.actionFlashSectors_view);
    if (!m_flashSectorsView) {
        m_flashSectorsView = new OrvanViewFlashSectors;
        QObject::connect(m_flashSectorsView, &OrvanViewFlashSectors::signalSectorClicked, &m_window,
                         &OrvanIDE::slotFlashSectorClicked);
        QObject::connect(m_flashSectorsView, &OrvanViewFlashSectors::signalRefreshRequested, &m_window,
                         &OrvanIDE::slotFlashSectorsRefresh);
        m_flashSectorsDock->setWidget(m_flashSectorsView);
        m_window.updateFlashSectorView();
    }
    showDock(m_flashSectorsDock, m_ui.actionFlashSectors_view, show);
}

void DockViews::flashSectorsViewToggled(bool checked)
{
    if (!m_flashSectorsDock || m_flashSectorsDock->isVisible() != checked)
        showFlashSectorsView(checked);
}

void DockViews::showCompileLog(bool show)
{
    addDock(OrvanIDE::translatedText(7), m_compileLogDock, Qt::BottomDockWidgetArea, m_ui.actionCompile_view);
    if (!m_compileLogView) {
        m_compileLogView = new OrvanViewCompileLog;
        m_compileLogDock->setWidget(m_compileLogView);
        QObject::connect(m_compileLogView, &OrvanViewCompileLog::signalDoubleClick, &m_window,
                         &OrvanIDE::slotCompileDoubleClick);
    }
    showDock(m_compileLogDock, m_ui.actionCompile_view, show);
}

void DockViews::compileViewToggled(bool checked)
{
    if (!m_compileLogDock || m_compileLogDock->isVisible() != checked)
        showCompileLog(checked);
}

// The view's commands go to slots of the window. Nothing here changes the list of breakpoints,
// which this class sees only as const.
void DockViews::showBreakpointsView(bool show)
{
    addDock(OrvanIDE::translatedText(5), m_breakpointsDock, Qt::BottomDockWidgetArea, m_ui.actionBreakpoints_view);
    if (!m_breakpointsView) {
        m_breakpointsView = new OrvanViewBreakpoints;
        m_breakpointsDock->setWidget(m_breakpointsView);
        QObject::connect(m_breakpointsView, &OrvanViewBreakpoints::signalDeleteBreakpoints, &m_window,
                         &OrvanIDE::slotRemoveBreakpoints);
        QObject::connect(m_breakpointsView, &OrvanViewBreakpoints::signalDeleteAllBreakpoints, &m_window,
                         &OrvanIDE::slotRemoveAllBreakpoints);
        QObject::connect(m_breakpointsView, &OrvanViewBreakpoints::signalEnableDisableAllBreakpoints, &m_window,
                         &OrvanIDE::slotEnableDisableAllBreakpoints);
        QObject::connect(m_breakpointsView, &OrvanViewBreakpoints::signalEnableDisableBreakpoints, &m_window,
                         &OrvanIDE::slotEnableDisableBreakpointIndices);
        QObject::connect(m_breakpointsView, &OrvanViewBreakpoints::signalGoToBreakpoint, &m_window,
                         &OrvanIDE::slotGoToBreakpoint);
        QObject::connect(m_breakpointsView, &OrvanViewBreakpoints::signalSetBreakpointCount, &m_window,
                         &OrvanIDE::slotSetBreakpointCountIndices);
        // Taken from the dock, not from the view: QDockWidget also emits it when a change of tabs
        // covers or uncovers the dock.
        QObject::connect(m_breakpointsDock, &QDockWidget::visibilityChanged, &m_window,
                         &OrvanIDE::slotBreakpointsViewVisibilityChanged);
        // Breakpoints can be set before this view has ever been opened, so it starts from the list
        // kept in ControlState.
        m_breakpointsView->setBreakpoints(m_control.breakpoints);
    }
    showDock(m_breakpointsDock, m_ui.actionBreakpoints_view, show);
}

void DockViews::breakpointsViewToggled(bool checked)
{
    if (!m_breakpointsDock || m_breakpointsDock->isVisible() != checked)
        showBreakpointsView(checked);
}

void DockViews::showFlashMemoryView(bool show)
{
    addDock(OrvanIDE::translatedText(10), m_flashMemoryDock, Qt::RightDockWidgetArea, m_ui.actionFlashMemory_view);
    if (!m_flashMemoryView) {
        // makeReadView() has already made the connections that both read views share; only the
        // request to read memory is added here.
        m_flashMemoryView = makeReadView<OrvanViewMemory>(m_window, m_workspace.flashView);
        QObject::connect(m_flashMemoryView, &OrvanViewMemory::signalEvaluateMemory, &m_window,
                         &OrvanIDE::slotEvaluateFlash);
        m_flashMemoryDock->setWidget(m_flashMemoryView);
    }
    showDock(m_flashMemoryDock, m_ui.actionFlashMemory_view, show);
}

void DockViews::flashMemoryViewToggled(bool checked)
{
    if (!m_flashMemoryDock || m_flashMemoryDock->isVisible() != checked)
        showFlashMemoryView(checked);
}

void DockViews::showEvaluateStringView(bool show)
{
    addDock(OrvanIDE::translatedText(11), m_stringDock, Qt::RightDockWidgetArea, m_ui.actionEvaluateString_view);
    if (!m_stringView) {
        m_stringView = makeReadView<OrvanViewString>(m_window, m_workspace.stringView);
        QObject::connect(m_stringView, &OrvanViewString::signalEvaluateString, &m_window, &OrvanIDE::slotEvaluateString);
        m_stringDock->setWidget(m_stringView);
    }
    showDock(m_stringDock, m_ui.actionEvaluateString_view, show);
}

void DockViews::evaluateStringViewToggled(bool checked)
{
    if (!m_stringDock || m_stringDock->isVisible() != checked)
        showEvaluateStringView(checked);
}

// A view that was never opened has no state to give. Its entry in workspace is left alone, so the
// state kept there is not lost in a run that did not use the view.
void DockViews::storeViewStates(WorkspaceSettings &workspace) const
{
    if (m_flashMemoryView)
        workspace.flashView = m_flashMemoryView->viewSettings();
    if (m_stringView)
        workspace.stringView = m_stringView->viewSettings();
}

// Each view is tested first, since any of them may not have been made yet; the two watches too can
// exist one without the other.
void DockViews::applyStyle()
{
    if (m_infoDebugView)
        m_infoDebugView->applyStyle();
    // The compile log takes its band colours from the theme at each paint.
    if (m_compileLogView)
        m_compileLogView->viewport()->update();
    for (OrvanViewVariableWatch *watch : {m_quickWatchView, m_watchView}) {
        if (watch)
            watch->applyStyle();
    }
    if (m_flashSectorsView) {
        m_flashSectorsView->legendText();
        m_flashSectorsView->update();
    }
    if (m_stringView)
        m_stringView->applyStyle();
    if (m_flashMemoryView)
        m_flashMemoryView->update();
}

void DockViews::showProjectView(bool show)
{
    addDock(OrvanIDE::translatedText(4), m_projectDock, Qt::LeftDockWidgetArea, m_ui.actionProject_view);
    if (!m_projectView) {
        OrvanIDE *window = &m_window;
        // The include paths, the current file and the editor folder are those of the moment the
        // view is made; showing the dock again does not renew them.
        m_projectView = new OrvanViewProject(ConfiguredPaths::resolvePathList(window->settings().includePaths),
                                             window->currentFileName(), m_workspace.editorFolder);
        OrvanViewProject *view = m_projectView;
        QObject::connect(window, &OrvanIDE::signalAddFilesToProjectTree, view, &OrvanViewProject::slotUpdateOrAddFilesToView);
        QObject::connect(window, &OrvanIDE::signalUpdateOrvFileInProjectView, view,
                         &OrvanViewProject::slotUpdateOrAddFileToView);
        QObject::connect(window, &OrvanIDE::signalUpdateCurrentEditorFilenameInProjectView, view,
                         &OrvanViewProject::slotUpdateCurrentEditorFilename);
        QObject::connect(window, &OrvanIDE::signalUpdateFilePathInProjectView, view, &OrvanViewProject::slotUpdateFilePath);
        QObject::connect(view, &OrvanViewProject::signalPreprocInfo, window, &OrvanIDE::slotPreprocInfo);
        QObject::connect(view, &OrvanViewProject::signalProjectViewPreprocessorError, window,
                         &OrvanIDE::slotProjectViewPreprocessorError);
        QObject::connect(view, &OrvanViewProject::signalProjectViewPreprocessorFinished, window,
                         &OrvanIDE::slotProjectViewPreprocessorFinished);
        QObject::connect(view, &OrvanViewProject::signalProjectViewNodeClicked, window, &OrvanIDE::slotShowFileEditor);
        QObject::connect(view, &OrvanViewProject::signalAskForAllOrvFiles, window,
                         &OrvanIDE::slotAddAllOrvFilesToProjectView);
        QObject::connect(view, &OrvanViewProject::signalUpdateProjectViewForCurrentFile, window,
                         &OrvanIDE::slotUpdateProjectViewForCurrentFile);
        QObject::connect(view, &OrvanViewProject::signalUpdateLastOpenedFile, window, &OrvanIDE::slotUpdateLastOpenedFile);
        QObject::connect(view, &OrvanViewProject::signalCodeNavigatorRequested, window,
                         &OrvanIDE::slotAddToCodeNavigatorFromProjectView);
        m_projectDock->setWidget(view);
    }
    showDock(m_projectDock, m_ui.actionProject_view, show);
}

void DockViews::showCodeNavigatorView(bool show)
{
    addDock(OrvanIDE::translatedText(3), m_codeNavigatorDock, Qt::LeftDockWidgetArea, m_ui.actionCode_Navigator);
    if (!m_codeNavigator) {
        OrvanIDE *window = &m_window;
        m_codeNavigator = new OrvanViewCodeNavigator;
        OrvanViewCodeNavigator *navigator = m_codeNavigator;
        QObject::connect(window, &OrvanIDE::signalAddToCodeNavigator, navigator,
                         &OrvanViewCodeNavigator::slotAddToCodeNavigator);
        QObject::connect(window, &OrvanIDE::signalUpdateCodeNavigator, navigator,
                         &OrvanViewCodeNavigator::slotUpdateCodeNavigator);
        QObject::connect(window, &OrvanIDE::signalRemoveFileFromCodeNavigator, navigator,
                         &OrvanViewCodeNavigator::slotRemoveFile);
        // A click and the Enter key lead to the same slot, so mouse and keyboard open a file in
        // the same way.
        QObject::connect(navigator, &QTreeWidget::itemClicked, window, &OrvanIDE::slotOpenFileInEditorFromCodeNavigator);
        QObject::connect(navigator, &OrvanViewCodeNavigator::enterPressed, window,
                         &OrvanIDE::slotOpenFileInEditorFromCodeNavigator);
        m_codeNavigatorDock->setWidget(navigator);
    }
    showDock(m_codeNavigatorDock, m_ui.actionCode_Navigator, show);
}

void DockViews::codeNavigatorViewToggled(bool checked)
{
    if (!m_codeNavigatorDock || m_codeNavigatorDock->isVisible() != checked)
        showCodeNavigatorView(checked);
}
