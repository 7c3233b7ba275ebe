#pragma once

#include "app/InterProcessCommunication.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/WorkspaceSettings.h"
#include "editor/AutoIndenter.h"
#include "editor/SearchOptions.h"
#include "editor/SearchRequest.h"
#include "editor/SearchResultSet.h"
#include "module/Breakpoint.h"
#include "module/OrvanDebugger.h"
#include "module/SerialConnection.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

class EditorTabBar;
class EditorTabWidget;
class GoToWindow;
class OrvanEditor;
class OrvanViewSearchResults;
class OrvanViewTextEdit;
class ReloadFileDialog;
class SearchEngine;
class SearchWindow;
class QCloseDockWidget;
class QLabel;
class QAction;
class QMenu;
class QPrinter;
class QProgressBar;
class QTextStream;
class QSplitter;
namespace Ui {
class OrvanIDE;
}

// The environment's workspace: menus, tool bars, status bar, dock views and the editor views,
// with the link to the module and the settings file.
class OrvanIDE : public QMainWindow
{
    Q_OBJECT
public:
    explicit OrvanIDE(const QString &file, QWidget *parent = nullptr);
    ~OrvanIDE() override;

    bool isIpcServerListening() const;
    static void initTranslatedTexts();
    // The window's table of translated texts, numbered from 1.
    static QString translatedText(int number);

    // Information log: type 0 information, 1 warning, 2 error.
    void logInfo(const QString &message, bool raise, int type);
    void showStatusInfo(const QString &text);
    void setEraseBarRunning(bool running);
    void setStatusIcon();
    void validateSettings();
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

    void restoreEditorFiles();
    void checkAllViewsChangedOutside();
    void checkFilesChangedOutside();
    void reloadEditorTab(int tab);
    void keepMissingFile(int tab);
    void keepEditorVersion(int tab);
    void showSearchWindow(bool replace);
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
    void moveTab(EditorTabWidget *from, int index, EditorTabWidget *to, int position);
    void applySettingsToAllEditors();
    // The options take a new appearance over through this; the window, its editors and its views
    // follow at once.
    void setThemeName(const QString &name);
    void exportSettings();
    void importSettings();
    // The window handle the help viewer reported, 0 while it has not answered.
    quint32 helpWindowHandle() const;

signals:
    void signalBasicInstructionPointerDeleted();
    void signalStartSearchEngine(SearchRequest request);

public slots:
    void slotInfoDebug(const QString &data);
    void slotSetInfoDebugWarning(const QString &message);
    void slotSetInfoDebugError(const QString &message);
    void slotPreprocInfo(const QString &fileName, int type);
    void slotExportSettings();
    void slotImportSettings();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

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
    // Asks one question of a check for files changed outside; the answer as ReloadFileDialog::exec.
    virtual int askReload(ReloadFileDialog *dialog, const QString &title, const QString &text, bool withoutCloseButton);
    // False when the user cancelled the print dialog.
    virtual bool askPrintSettings(QPrinter &printer, bool selectionAvailable);
    virtual void showFolder(const QString &folder);
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void slotEraseBar();
    void slotProgressBar();
    void slotHideStatusBarInfoLabel();
    void slotOpenOrGetFocusOfFile(const QString &file);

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

    void slotFocusChanged(Qt::ApplicationState state);

    void on_actionFind_triggered();
    void on_actionReplace_triggered();
    void on_actionFind_Next_triggered();
    void on_actionFind_Previous_triggered();
    void slotApplySearchSettings(bool hide);
    void slotStartEditorSearch(bool forward, QString expression);
    void slotStartEditorSearchCount(QString expression);
    void slotStartEditorSearchAll(QString expression, int scope);
    void slotCancelEditorSearchAll();
    void slotlStartReplace(bool forward, QString expression, QString replaceWith, bool replaceAll, bool inSelection);
    void slotSearchAllProgress(qulonglong runId, int percent);
    void slotSearchAllFinished(SearchResultSet results);
    void slotSearchResultGoToHit(QString filename, int editorTabIndex, int line, int index, int length);

    // Build, download and debug control: the frame wires these; they report that they are not
    // available yet until that control exists.
    void slotAllowInterruptsWhileDebuggingToggled(bool on);
    void slotStepTakesLong();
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
    void slotHelpReadyRead();
    void slotHelpClosed(int exitCode);
    void slotHelpError(QProcess::ProcessError error);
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

private:
    void buildToolBars();
    void setActionIcons();
    void buildTabContextMenu();
    void createStatusBarWidgets();
    void setupStatusBar();
    void updateLinesLabel(OrvanEditor *editor);
    void updateCursorLabel(OrvanEditor *editor);
    void updateSelectionLabel(OrvanEditor *editor);
    void updateModeLabel(OrvanEditor *editor);
    void readKeywordLists();
    void readKeywordTable();
    void fitGeometry(const WindowGeometry &stored);
    EditorFilesState editorFilesState();
    void applyTheme();
    void refreshThemedWidgets();
    QVector<QIcon> setEditorActionIcons();
    void forgetHelpViewer();
    void stopHelpViewer();
    void restart();
    bool setActiveViewFromWidget(QWidget *widget);
    void setupEditorViews();
    void updateViewSplit();
    EditorTabWidget *tabWidgetOfTabBar(QTabBar *bar) const;
    EditorTabWidget *senderTabWidget();
    void activateSenderView();
    void noteTabActivated(int index);
    void rebuildTabHistory(EditorTabWidget *view);
    bool isTabHistoryInSync(EditorTabWidget *view) const;
    void updateGoToWindow();
    void setLineEnds(int eolMode);
    void notAvailableYet(const QString &what);

    enum class WriteResult {
        Written,
        Failed,
        Cancelled
    };
    WriteResult writeEditorText(OrvanEditor *editor, const QString &path);
    bool saveTab(int tab);
    void warnSaveFailed(const QString &name);
    void warnLoadFailed(const QString &name);
    void markTab(OrvanEditor *editor);
    void bindTabToFile(int tab, OrvanEditor *editor, const QString &name);
    void applyEditorSettings(OrvanEditor *editor, bool force);
    void removeTabAt(int index);
    static QList<int> tabIndices(EditorTabWidget *view);
    void setLastEditorDirectory(const QString &fileName);
    void addRecentFile(const QString &name);
    void removeRecentFile(const QString &name);
    void rebuildRecentFilesMenu();

    void addDock(const QString &title, QCloseDockWidget *&dock, Qt::DockWidgetArea area);
    void showInfoDebugView(bool show);
    void showSearchResultsView(bool show);
    void viewNotAvailableYet(QAction *action, const QString &title, bool checked);

    SearchOptions searchOptions() const;
    bool findInEditor(bool forward, const QString &expression, OrvanEditor *editor);
    bool startSearchRun(const QString &expression, int scope, int mode, bool forward);
    QVector<SearchFile> buildSearchFileList(int scope);
    // The editor of a file in either view, the tab hint tried first; its view becomes the active one.
    OrvanEditor *activateEditorOfFile(const QString &path, int tabHint);
    OrvanEditor *openHitFile(const QString &path);
    void replaceAllInFiles(const SearchResultSet &results);
    int replaceAllInEditor(OrvanEditor *editor, const QString &expression, const QString &replaceWith,
                           bool caseSensitive, bool wholeWords);
    void replaceInEditor(OrvanEditor *editor, bool forward, const QString &expression, const QString &replaceWith,
                         bool replaceAll, bool inSelection);
    bool selectionMatches(OrvanEditor *editor, const QString &expression) const;
    void showSearchMessage(const QString &text, int kind);

    // Build, download and debug control, reached from construction.
    void resolveSystemPaths();
    void openComPort();

    Ui::OrvanIDE *ui;
    AutoIndenter m_autoIndenter;
    OrvanDebugger m_debugger{nullptr};
    SerialConnection m_serialConnection;
    QTimer m_busyBarTimer;
    QTimer m_progressHideTimer;
    QTimer m_infoHideTimer;
    QString m_baseTitle;
    QString m_currentComPort;
    IdeSettings m_settings;
    WorkspaceSettings m_workspace;
    QList<Breakpoint> m_breakpoints;
    InterProcessCommunication m_ipc;
    QStringList m_functionKeywords;
    QStringList m_instructionKeywords;
    QThread m_searchThread;
    SearchEngine *m_searchEngine = nullptr;
    quint64 m_currentSearchRunId = 0;
    SearchWindow *m_searchWindow = nullptr;
    QRect m_searchWindowGeometry;
    bool m_searchRunActive = false;
    int m_searchRunMode = 0;
    bool m_replaceAllPending = false;
    QString m_replaceAllText;
    ReloadFileDialog *m_reloadDialog = nullptr;
    QTimer m_stepWatchdog;
    QString m_lastFileError;
    QString m_settingsError;
    QAction *m_clearRecentFilesAction = nullptr;

    QLabel *m_programStateLabel = nullptr;
    QLabel *m_linesLabel = nullptr;
    QLabel *m_cursorLabel = nullptr;
    QLabel *m_selectionLabel = nullptr;
    QLabel *m_modeLabel = nullptr;
    QLabel *m_comPortLabel = nullptr;
    QLabel *m_connectionIconLabel = nullptr;
    QPixmap *m_onlinePixmap = nullptr;
    QPixmap *m_offlinePixmap = nullptr;
    QPixmap *m_busyPixmap = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_infoLabel = nullptr;
    int m_connectionState = 3;
    bool m_progressHidePending = false;
    bool m_infoHidePending = false;

    QMenu *m_tabContextMenu = nullptr;
    QAction *m_moveToOtherViewAction = nullptr;
    QAction *m_addToProjectViewAction = nullptr;
    QAction *m_addToCodeNavigatorAction = nullptr;
    EditorTabWidget *m_activeTabWidget = nullptr;
    EditorTabWidget *m_secondTabWidget = nullptr;
    QSplitter *m_viewSplitter = nullptr;
    QList<QWidget *> m_tabHistory;
    bool m_restorePreviousTab = false;
    GoToWindow *m_goToWindow = nullptr;

    QProcess *m_helpProcess = nullptr;
    QTextStream *m_helpInput = nullptr;
    quint32 m_helpWindowHandle = 0;
    QByteArray m_helpAnswer;
    bool m_helpAnswerPending = false;

    QCloseDockWidget *m_infoDebugDock = nullptr;
    OrvanViewTextEdit *m_infoDebugView = nullptr;
    QCloseDockWidget *m_searchResultsDock = nullptr;
    OrvanViewSearchResults *m_searchResultsView = nullptr;
};
