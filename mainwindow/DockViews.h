#pragma once

#include <QString>

class OrvanIDE;
class OrvanViewBreakpoints;
class OrvanViewCodeNavigator;
class OrvanViewCompileLog;
class OrvanViewFlashSectors;
class OrvanViewMemory;
class OrvanViewProject;
class OrvanViewSearchResults;
class OrvanViewString;
class OrvanViewTextEdit;
class OrvanViewVariableWatch;
class QAction;
class QCloseDockWidget;
struct ControlState;
struct WorkspaceSettings;

namespace Ui {
class OrvanIDE;
}

// The tool views that the main window docks beside the editors, each created on first use and
// owned by its dock, with the View action that shows it.
class DockViews
{
public:
    DockViews(OrvanIDE &window, Ui::OrvanIDE &ui, const WorkspaceSettings &workspace, const ControlState &control);

    // Appends a line to the information log: type 0 information, 1 warning, 2 error; raising brings
    // the log to the front.
    void logInfo(const QString &message, bool raise, int type);
    OrvanViewTextEdit *infoDebugView() const { return m_infoDebugView; }
    OrvanViewSearchResults *searchResultsView() const { return m_searchResultsView; }
    OrvanViewVariableWatch *quickWatchView() const { return m_quickWatchView; }
    OrvanViewVariableWatch *watchView() const { return m_watchView; }
    OrvanViewFlashSectors *flashSectorsView() const { return m_flashSectorsView; }
    // The compile log, the breakpoint table, the project view and the code navigator; null until
    // first shown.
    OrvanViewCompileLog *compileLogView() const { return m_compileLogView; }
    OrvanViewBreakpoints *breakpointsView() const { return m_breakpointsView; }
    OrvanViewMemory *flashMemoryView() const { return m_flashMemoryView; }
    OrvanViewString *stringView() const { return m_stringView; }
    OrvanViewProject *projectView() const { return m_projectView; }
    OrvanViewCodeNavigator *codeNavigator() const { return m_codeNavigator; }

    void showInfoDebugView(bool show);
    void showSearchResultsView(bool show);
    void showQuickWatchView(bool show);
    void showWatchView(bool show);
    void showFlashSectorsView(bool show);
    void showCompileLog(bool show);
    // A new breakpoint table shows the breakpoints of the control state.
    void showBreakpointsView(bool show);
    // The flash memory and string views start from the states the settings file kept, their
    // inputs enabled while the debugger holds valid debug information.
    void showFlashMemoryView(bool show);
    void showEvaluateStringView(bool show);
    void showProjectView(bool show);
    void showCodeNavigatorView(bool show);
    // The View actions' toggles.
    void infoDebugViewToggled(bool checked);
    void searchResultsViewToggled(bool checked);
    void quickWatchViewToggled(bool checked);
    void watchViewToggled(bool checked);
    void flashSectorsViewToggled(bool checked);
    void compileViewToggled(bool checked);
    void breakpointsViewToggled(bool checked);
    void flashMemoryViewToggled(bool checked);
    void evaluateStringViewToggled(bool checked);
    void codeNavigatorViewToggled(bool checked);
    // The states of the flash memory and string views that exist replace the stored ones.
    void storeViewStates(WorkspaceSettings &workspace) const;
    // The logs, the watch views, the flash-sector legend, the string view and the flash memory
    // view follow the theme.
    void applyStyle();

private:
    // Makes the dock once, in the area beside the docks already there; its View action follows
    // the dock's tab.
    void addDock(const QString &title, QCloseDockWidget *&dock, Qt::DockWidgetArea area, QAction *action);
    void showWatch(QCloseDockWidget *&dock, OrvanViewVariableWatch *&view, bool quickWatch, QAction *action,
                   bool show);
    // Shows or hides the dock, raised when shown, with its View action checked to match.
    static void showDock(QCloseDockWidget *dock, QAction *action, bool show);

    OrvanIDE &m_window;
    Ui::OrvanIDE &m_ui;
    const WorkspaceSettings &m_workspace;
    const ControlState &m_control;
    QCloseDockWidget *m_infoDebugDock = nullptr;
    OrvanViewTextEdit *m_infoDebugView = nullptr;
    QCloseDockWidget *m_searchResultsDock = nullptr;
    OrvanViewSearchResults *m_searchResultsView = nullptr;
    QCloseDockWidget *m_quickWatchDock = nullptr;
    OrvanViewVariableWatch *m_quickWatchView = nullptr;
    QCloseDockWidget *m_watchDock = nullptr;
    OrvanViewVariableWatch *m_watchView = nullptr;
    QCloseDockWidget *m_flashSectorsDock = nullptr;
    OrvanViewFlashSectors *m_flashSectorsView = nullptr;
    QCloseDockWidget *m_compileLogDock = nullptr;
    OrvanViewCompileLog *m_compileLogView = nullptr;
    QCloseDockWidget *m_breakpointsDock = nullptr;
    OrvanViewBreakpoints *m_breakpointsView = nullptr;
    QCloseDockWidget *m_flashMemoryDock = nullptr;
    OrvanViewMemory *m_flashMemoryView = nullptr;
    QCloseDockWidget *m_stringDock = nullptr;
    OrvanViewString *m_stringView = nullptr;
    QCloseDockWidget *m_projectDock = nullptr;
    OrvanViewProject *m_projectView = nullptr;
    QCloseDockWidget *m_codeNavigatorDock = nullptr;
    OrvanViewCodeNavigator *m_codeNavigator = nullptr;
};
