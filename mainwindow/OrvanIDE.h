#pragma once

#include "app/InterProcessCommunication.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/WorkspaceSettings.h"
#include "editor/AutoIndenter.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/HelpViewerLink.h"
#include "mainwindow/editing/EditorSetup.h"
#include "module/OrvanDebugger.h"
#include "module/SerialConnection.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <memory>

class AboutBox;
class AboutDialogIde;
class BreakpointControl;
class BreakpointTransfer;
class CompileControl;
class DebugSession;
class DockViews;
class DownloadControl;
class EditActions;
class EditorClosing;
class EditorFiles;
class EditorTabBar;
class EditorTabMenu;
class EditorTabWidget;
class EditorViews;
class EvaluationLink;
class EvaluationRequests;
class EvaluationViews;
class MakefileWriter;
class ModuleConnection;
class ModuleStatusReport;
class OpenEditors;
class OptionsControl;
class OrvanEditor;
class OutsideChanges;
class ProjectNavigation;
class RunControl;
class RecentFiles;
class ReloadFileDialog;
class SearchController;
class SettingsFile;
class StatusIndicators;
class HelpStartIndicator;
class WindowTheme;
class QAction;
class QPrinter;
class QTreeWidgetItem;
namespace Ui {
class OrvanIDE;
}

// The environment's workspace: menus, tool bars, status bar, dock views and the editor views,
// with the link to the module and the settings file. The window wires its parts together; the
// work is done by the rooms it owns (see mainwindow/README.md), and its members that others call
// hand over to them.
class OrvanIDE : public QMainWindow
{
    Q_OBJECT
public:
    explicit OrvanIDE(const QString &file, QWidget *parent = nullptr);
    ~OrvanIDE() override;

    // True when the file of the command line went to the running instance of this user and
    // this window was not built.
    bool handedFileOver() const;
    static void initTranslatedTexts();
    // The window's table of translated texts, numbered from 1.
    static QString translatedText(int number);

    // Information log: type 0 information, 1 warning, 2 error.
    void logInfo(const QString &message, bool raise, int type);
    void showStatusInfo(const QString &text);
    void setEraseBarRunning(bool running);
    void setStatusIcon();
    bool saveSettings();
    void loadSettings();

    const IdeSettings &settings() const { return m_settings; }
    const OrvanDebugger &debugger() const { return m_debugger; }

    static bool isOrvanFile(const QString &name);
    bool loadFile(const QString &name, int firstLine);
    bool writeEditorFile(int tab);
    bool saveEditorAs(int tab, const QString &name);
    void createEditor(const QString &name, const QString &text, bool utf8, int firstLine);
    OrvanEditor *currentEditor();
    OrvanEditor *editorAtCurrentView(int index);
    QString fileNameOfTab(int tab);
    QString currentFileName();
    int findEditorForFile(const QString &name);
    bool closeEditorTab(int tab);
    bool askSaveFiles(const QList<int> &tabs, const QString &heading);
    bool saveFiles(const QList<int> &tabs);
    void closeTabs(const QList<int> &tabs);
    bool maybeSaveAll(const QString &heading);
    void setLastEditorDirectory(const QString &fileName);
    // The folder the download dialogs start in becomes the file's.
    void setLastDownloadDirectory(const QString &fileName);

    void restoreEditorFiles();
    void checkAllViewsChangedOutside();
    void checkFilesChangedOutside();
    void reloadEditorTab(int tab);
    void keepMissingFile(int tab);
    void keepEditorVersion(int tab);
    void showSearchWindow(bool replace);
    void showInfoDebugView(bool show);
    void showSearchResultsView(bool show);
    void showQuickWatchView(bool show);
    void showWatchView(bool show);
    void showFlashSectorsView(bool show);
    void showFlashMemoryView(bool show);
    void showEvaluateStringView(bool show);
    void showCompileLog(bool show);
    void showBreakpointsView(bool show);
    void showProjectView(bool show);
    void showCodeNavigatorView(bool show);
    // After a file was written, under its name or a new one: the code navigator follows.
    void updateSavedFileInCodeNavigator(const QString &oldName, const QString &newName, const QString &text);
    const AutoIndenter &autoIndenter() const { return m_autoIndenter; }
    // The two editor views; tab indices always refer to the active one.
    EditorTabWidget *currentTabWidget();
    EditorTabWidget *otherTabWidget(EditorTabWidget *view) const;
    QList<EditorTabWidget *> editorTabWidgets() const;
    EditorTabWidget *tabWidgetOfEditor(OrvanEditor *editor) const;
    QList<OrvanEditor *> allEditors() const;
    OrvanEditor *findEditorIndex(const QString &name) const;
    bool activateFileTab(const QString &name);
    int findFileTab(const QString &name, int preferredIndex);
    // The editor of a file in either view, the tab hint tried first; its view becomes the active one.
    OrvanEditor *activateEditorOfFile(const QString &path, int tabHint);
    void moveTab(EditorTabWidget *from, int index, EditorTabWidget *to, int position);
    bool setActiveViewFromWidget(QWidget *widget);
    void applyEditorSettings(OrvanEditor *editor, bool force);
    void applySettingsToAllEditors();
    // The options take a new appearance over through this; the window, its editors and its views
    // follow at once.
    void setThemeName(const QString &name);
    void exportSettings();
    void importSettings();
    // The window handle the help viewer reported, 0 while it has not answered.
    quint32 helpWindowHandle() const;

    // The compile: true when the compile may go on after the question about unsaved files.
    bool saveOpenedFiles();
    // The compile itself; the caller has set the compile bit of the activity flags and the
    // program file. Ends with exactly one of signalCompileFinished and signalCompileFailed.
    void Compile(bool forConnectedModule);
    // The markers of the last compile on an editor, for a file opened or reloaded after it.
    void showCompileMarkers(OrvanEditor *editor);
    // The module's status, asked for the reason in the control state's requestReason; the
    // debugger's result. A refused request ends at once as a failed one.
    int requestOrvanInfo();
    // The link to the module: its state in the status bar and the actions, the ping that the
    // requests stop and start again.
    bool openComPort();
    void setOnlineStatus(int status, const QString &text);
    void stopPing();
    void startPing(bool detectNow);
    // The flash-sector view: filled from the last status answer, or told that it is outdated.
    void updateFlashSectorView();
    void markSectorStatesOutdated();
    // The debug session: its end, its start going on after a download, and the download it asks
    // for; a compile of a start that failed ends that start.
    void stopDebugSession();
    void continueDebugSessionStart();
    void startEraseOrDownload(bool forDebugSession);
    void slotCompileActionFailed();

    // Evaluation requests: the expressions of a watch view (the sender) queued for the module,
    // and the queue dropped before the program moves on.
    void refreshWatch(const QVector<QString> &expressions, QObject *sender);
    void clearVariableReadQueue();

    // Breakpoints. The transfer of the whole list to the module, during a session.
    void sendBreakpoints(DebugOperation operation);
    void restoreBreakpointMarkers(OrvanEditor *editor);
    // True when a breakpoint's line text changed; the breakpoint view shows the new texts.
    bool updateBreakpointLineTexts();
    // After a tab was written under another name: its breakpoints go with it.
    void moveBreakpointsToFile(const QString &oldName, const QString &newName, OrvanEditor *editor);
    // The pass count dialog: false when cancelled, else the chosen count (1 to 1000000).
    virtual bool askPassCount(int start, int &count);

    // Every question to the user goes through these, so that a test can answer them.
    virtual QMessageBox::StandardButton askUser(QMessageBox::Icon icon, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    virtual QString askSaveFileName(const QString &start);
    virtual QStringList askOpenFileNames(const QString &startFolder);
    // False when the user cancelled; otherwise the names to save are in chosen.
    virtual bool askFilesToSave(const QStringList &files, const QString &heading, QStringList &chosen);
    // The file of an export or import with the dialog's two check boxes; empty when cancelled.
    virtual QString askTransferFile(bool exporting, bool &windowsAndFiles, bool &connection);
    // True for "Restart now".
    virtual bool askRestartNow(const QString &title, const QString &text);
    virtual bool startProgramDetached(const QString &program, const QStringList &arguments);
    // The question about unsaved files before a compile: YesRole saves all, NoRole compiles
    // without saving, RejectRole cancels.
    virtual QMessageBox::ButtonRole askSaveBeforeCompile(const QStringList &files);
    // Asks one question of a check for files changed outside; the answer as ReloadFileDialog::exec.
    virtual int askReload(ReloadFileDialog *dialog, const QString &title, const QString &text, bool withoutCloseButton);
    // False when the user cancelled the print dialog.
    virtual bool askPrintSettings(QPrinter &printer, bool selectionAvailable);
    virtual void showFolder(const QString &folder);
    // The project view's "Add file" dialog: the chosen sources, empty when cancelled.
    virtual QStringList askProjectFiles(const QString &startFolder);
    virtual void runAboutDialog(AboutDialogIde &dialog);
    // The program file of a download, from the folder with the filters given; empty when cancelled.
    virtual QString askDownloadFileName(const QString &folder, const QString &filters, const QString &selectedFilter);
    // How much of the flash to erase: 1 complete, 2 used sectors only, 0 cancelled.
    virtual int askEraseMode();

signals:
    void signalBasicInstructionPointerDeleted();
    void signalAddFilesToProjectTree(QStringList files);
    void signalUpdateOrvFileInProjectView(QString file);
    void signalUpdateCurrentEditorFilenameInProjectView(QString filename);
    void signalUpdateFilePathInProjectView(QString filePath);
    void signalAddToCodeNavigator(const QString &fileName, const QString &text);
    void signalUpdateCodeNavigator(const QString &fileName, const QString &text);
    void signalRemoveFileFromCodeNavigator(QString fileName);
    // Answers to the options dialog's request for the connected module's sizes, and the port
    // in use after a new one could not be opened.
    void signalSetCompilerOptionsAutoValues(uint programFlashSize, uint dataFlashSize, uint ramSize, QChar orvanArtChar);
    void signalSetCompilerOptionsAutoError(const QString &error);
    void signalSetComPortInSettings(const QString &comPort);
    // The end of every compile: no errors, or anything else.
    void signalCompileFinished();
    void signalCompileFailed();
    // The editors' evaluation actions follow whether a debug session can evaluate.
    void signalAllowEvaluateExpression(bool active);
    // A communication error ended the debugger's queue.
    void signalDbgErrorCode(int error);

public slots:
    void slotInfoDebug(const QString &data);
    void slotSetInfoDebugWarning(const QString &message);
    void slotSetInfoDebugError(const QString &message);
    void slotPreprocInfo(const QString &fileName, int type);
    void slotExportSettings();
    void slotImportSettings();
    void slotApplyGlobalSettings();
    void slotStartOrvanStatusCompilerOptions();
    void on_actionOptions_triggered();

    void slotOpenOrGetFocusOfFile(const QString &file);

    void slotProjectViewPreprocessorError(const QString &msg, int type);
    void slotProjectViewPreprocessorFinished(const QString &file, int errCnt);
    void slotShowFileEditor(const QString &absoluteFilePath);
    void slotUpdateLastOpenedFile(const QString &filename);
    void slotAddAllOrvFilesToProjectView();
    void slotUpdateProjectViewForCurrentFile();
    void slotAddToCodeNavigatorFromProjectView(const QString &fileName);
    void slotAddFileToProjectView();
    void slotAddToCodeNavigatorRequest();
    void slotOpenFileInEditorFromCodeNavigator(QTreeWidgetItem *item);
    void on_actionUpdate_orv_file_in_project_view_triggered();
    void on_actionAdd_file_triggered();
    void on_actionAdd_currently_used_file_triggered();
    void on_actionAdd_all_opened_files_triggered();

    void slotActionInfoDebugViewToggled(bool checked);
    void slotActionCompileViewToggled(bool checked);
    void slotActionProjectViewToggled(bool checked);
    void slotActionQuickWatchViewToggled(bool checked);
    void slotActionWatchViewToggled(bool checked);
    void slotCodeNavigatorViewToggled(bool checked);
    void slotActionBreakpointsViewToggled(bool checked);
    void slotActionFlashMemoryViewToggled(bool checked);
    void slotActionEvaluateStringViewToggled(bool checked);
    void slotActionSearchResultsViewToggled(bool checked);
    void slotActionFlashSectorsViewToggled(bool checked);
    // Opens the flash memory view at a sector of the data flash, without reading.
    void slotFlashSectorClicked(uint offset, uint size);
    void on_actionCompile_Message_triggered();

    void slotFocusChanged(Qt::ApplicationState state);

    void on_actionFind_triggered();
    void on_actionReplace_triggered();
    void on_actionFind_Next_triggered();
    void on_actionFind_Previous_triggered();
    void slotSearchResultGoToHit(QString filename, int editorTabIndex, int line, int index, int length);

    // Build, download and debug control.
    void slotAllowInterruptsWhileDebuggingToggled(bool on);
    void on_actionConnect_triggered();
    void slotDisconnectComPort();
    void on_actionOrvan_status_triggered();
    void slotFlashSectorsRefresh();
    void on_actionDownload_program_triggered();
    void on_actionDownload_OVU_triggered();
    void on_actionErase_flash_triggered();
    void on_actionAbort_download_triggered();
    void on_actionCompile_triggered();
    void on_actionCompile_without_module_triggered();
    void on_actionAbort_compile_triggered();
    // A compile log row's file and line (counted from 0) brought into view.
    void slotCompileDoubleClick(const QString &filename, int lineNumber);
    void slotStepTakesLong();
    void on_actionStart_debug_session_triggered();
    void on_actionAttach_to_running_system_triggered();
    void on_actionStop_debug_session_triggered();
    void on_actionStep_triggered();
    void on_actionStep_over_triggered();
    void on_actionStep_in_task_triggered();
    void on_actionRun_triggered();
    void on_actionRun_to_cursor_triggered();
    void on_actionPause_triggered();
    void on_actionReset_triggered();
    void on_actionRestart_triggered();

    // Evaluation of expressions, strings and flash: from the editors, the menu and the views.
    void slotEvaluateExpression();
    void on_actionEvaluate_expression_triggered();
    void slotAddToWatch();
    void on_actionAdd_to_watch_triggered();
    void on_actionEvaluate_string_triggered();
    void slotUpdateEvaluateStringExpression(const QString &expression);
    void slotRefreshWatch(const QVector<QString> &expressions);
    void slotEvaluateString(const QString &expression, quint32 address, quint32 length, bool useMaxLength,
                            bool wholeString);
    void slotEvaluateFlash(quint32 addr, quint32 length);
    void slotAbortEvaluateFlashAndString();

    void on_actionToggle_breakpoint_triggered();
    void on_actionDelete_all_breakpoints_triggered();
    void on_actionEnable_all_breakpoints_triggered();
    void on_actionDisable_all_breakpoints_triggered();
    // From the editors, for a line counted from 0.
    void slotToggleBreakpoint(int line);
    void slotEnableDisableBreakpointLine(int line);
    void slotSetBreakpointCount(int line);
    // From the breakpoint view, with indices of the breakpoint list.
    void slotRemoveBreakpoints(const QList<int> &indices);
    void slotRemoveAllBreakpoints();
    void slotEnableDisableAllBreakpoints(bool setActive);
    void slotEnableDisableBreakpointIndices(const QList<int> &indices, bool setActive);
    void slotGoToBreakpoint(int index);
    void slotSetBreakpointCountIndices(const QList<int> &indices);
    void slotBreakpointsViewVisibilityChanged(bool visible);
    void on_actionQuit_triggered();

    void on_actionNew_file_triggered();
    void on_actionOpen_file_triggered();
    void on_actionSave_file_triggered();
    void on_actionSave_as_triggered();
    void on_actionSave_all_triggered();
    void on_actionClose_file_triggered();
    void on_actionClose_all_triggered();
    void slotOpenRecentFile(QAction *action);
    void slotCloseEditTab(int index);
    void slotEditorTabChanged(int index);
    void slotCurrentEditorAnnounced(OrvanEditor *editor);
    void slotUpdateEditorTabMarking();

    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionPaste_triggered();
    void on_actionDelete_triggered();
    void on_actionSelect_All_triggered();
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionAuto_Indent_triggered();
    void on_actionRemove_trailing_spaces_triggered();
    void slotTextSelected(bool selected);
    void slotEditorTextChanged();
    void slotClipboardDataChanged();
    void slotEditorCursorPositionChanged(int line, int index);
    void slotEditorSelectionChanged();

    void on_actionContextHelp_triggered();
    void on_actionORVAN_IDE_triggered();
    void slotSystemAppearanceChanged();
    void slotEditorTabMenuShow(const QPoint &position);
    void slotTabBarClicked(int index);
    void slotMoveToOtherView();
    void slotTabDropped(EditorTabBar *source, int fromIndex, int toIndex);
    void slotEditorLinesChanged();
    void slotEditorOverwriteModeChanged();
    void slotEditorViewportChanged();
    void slotGoToLine(qlonglong line);
    void on_actionGoTo_triggered();
    void slotCloseAllTabsExceptThis();
    void slotCloseAllTabsToTheLeft();
    void slotCloseAllTabsToTheRight();
    void slotReloadFile();
    void slotCopyFileNameToClipboard();
    void slotCopyFilePathToClipboard();
    void slotCopyFullFilePathToClipboard();
    void slotShowFileProperties();
    void slotOpenFileFolderInExplorer();
    void on_actionPrint_triggered();
    void on_actionWindows_triggered();
    void on_actionLinux_triggered();
    void on_actionMac_triggered();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBars();
    void connectActionHandlers();
    void disableActionsWithoutHandler();
    void setupEditorViews();
    void connectEditor(OrvanEditor *editor);

    // Build, download and debug control, reached from construction.
    void resolveSystemPaths();
    // The rooms of the module control told of each other's ends through the window.
    void connectModuleControl();
    void connectDebugControl();
    // The evaluation requests' room and what follows it.
    void connectEvaluation();

    Ui::OrvanIDE *ui;
    AutoIndenter m_autoIndenter;
    OrvanDebugger m_debugger{nullptr};
    SerialConnection m_serialConnection;
    IdeSettings m_settings;
    // The working copy the options dialog edits.
    IdeSettings m_dialogSettings;
    WorkspaceSettings m_workspace;
    ControlState m_control;
    InterProcessCommunication m_ipc;
    bool m_handedFileOver = false;
    EditorSetup m_editorSetup{m_settings};
    HelpViewerLink m_helpViewer{this};
    // Made at their step of the construction, after the form; a window that only hands its file
    // to the running instance makes none of them.
    std::unique_ptr<StatusIndicators> m_status;
    std::unique_ptr<HelpStartIndicator> m_helpStart;
    std::unique_ptr<DockViews> m_docks;
    std::unique_ptr<SearchController> m_search;
    std::unique_ptr<EditorTabMenu> m_tabMenu;
    std::unique_ptr<EditorViews> m_views;
    std::unique_ptr<RecentFiles> m_recentFiles;
    std::unique_ptr<EditorFiles> m_files;
    std::unique_ptr<EditorClosing> m_closing;
    std::unique_ptr<OpenEditors> m_openEditors;
    std::unique_ptr<OutsideChanges> m_outsideChanges;
    std::unique_ptr<SettingsFile> m_settingsFile;
    std::unique_ptr<EditActions> m_editActions;
    std::unique_ptr<WindowTheme> m_theme;
    std::unique_ptr<ProjectNavigation> m_projectNavigation;
    std::unique_ptr<AboutBox> m_aboutBox;
    std::unique_ptr<OptionsControl> m_options;
    std::unique_ptr<MakefileWriter> m_makefiles;
    std::unique_ptr<CompileControl> m_compile;
    std::unique_ptr<BreakpointControl> m_breakpoints;
    std::unique_ptr<BreakpointTransfer> m_breakpointTransfer;
    std::unique_ptr<ModuleConnection> m_connection;
    std::unique_ptr<ModuleStatusReport> m_statusReport;
    std::unique_ptr<DownloadControl> m_download;
    std::unique_ptr<RunControl> m_runControl;
    std::unique_ptr<DebugSession> m_session;
    std::unique_ptr<EvaluationLink> m_evaluationLink;
    std::unique_ptr<EvaluationRequests> m_evaluation;
    std::unique_ptr<EvaluationViews> m_evaluationViews;
};
