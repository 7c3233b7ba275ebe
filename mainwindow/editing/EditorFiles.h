#pragma once

#include <QString>

class EditorViews;
class OrvanEditor;
class OrvanIDE;
class RecentFiles;
class QAction;
struct WorkspaceSettings;

// Reading files into editor tabs and writing them back: the encoding of a file, what the editor
// cannot keep, the file names of the tabs, reloading, and printing.
class EditorFiles
{
public:
    EditorFiles(OrvanIDE &window, EditorViews &views, RecentFiles &recentFiles, WorkspaceSettings &workspace);

    // Reads a file into a new tab of the active view; false, with lastFileError, when it cannot.
    bool loadFile(const QString &name, int firstLine);
    // The tab that shows the file becomes the current one; otherwise the file is opened. False,
    // after the user was told why, when it cannot be loaded.
    bool openOrGetFocusOfFile(const QString &file);
    void openFiles();
    void openRecentFile(QAction *action);
    bool writeEditorFile(int tab);
    bool saveEditorAs(int tab, const QString &name);
    // Saves a tab to its file, asking for a name when it has none yet; warns when it fails.
    bool saveTab(int tab);
    // The same without a word: name is the file the tab went to, or was to go to; a cancelled
    // question leaves it empty. lastFileError() says why a write failed.
    bool saveTabQuietly(int tab, QString &name);
    void saveCurrentAs();
    void reloadCurrentFile();
    void printCurrentEditor();
    // Where the dialog for saving a new file starts.
    QString newFileFolder() const;
    // Why the last read or write failed; empty when it did not, or when the user cancelled.
    QString lastFileError() const { return m_lastFileError; }

private:
    enum class WriteResult {
        Written,
        Failed,
        Cancelled
    };
    WriteResult writeEditorText(OrvanEditor *editor, const QString &path);
    void bindTabToFile(int tab, OrvanEditor *editor, const QString &name);
    void warnSaveFailed(const QString &name);
    void warnLoadFailed(const QString &name);

    OrvanIDE &m_window;
    EditorViews &m_views;
    RecentFiles &m_recentFiles;
    WorkspaceSettings &m_workspace;
    QString m_lastFileError;
};
