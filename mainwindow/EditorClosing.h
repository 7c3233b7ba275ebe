#pragma once

#include <QList>
#include <QString>

class EditorFiles;
class EditorViews;
class OrvanIDE;
class RecentFiles;
struct WorkspaceSettings;

// Closing editor tabs and asking about their unsaved changes. A tab whose save was cancelled or
// failed always stays open, so no typed text is lost on the way. Tab indices refer to the active
// view.
class EditorClosing
{
public:
    EditorClosing(OrvanIDE &window, EditorViews &views, EditorFiles &files, RecentFiles &recentFiles,
                  WorkspaceSettings &workspace);

    // True exactly when the tab stayed open.
    bool closeEditorTab(int tab);
    // True when the user cancelled.
    bool askSaveFiles(const QList<int> &tabs, const QString &heading);
    bool saveFiles(const QList<int> &tabs);
    void closeTabs(const QList<int> &tabs);
    void closeAllTabsExceptCurrent();
    void closeAllTabsToTheLeft();
    void closeAllTabsToTheRight();
    void closeAll();
    // The question over both views; true when the user cancelled.
    bool maybeSaveAll(const QString &heading);
    void saveAll();

private:
    void rememberClosedFile(int tab);

    OrvanIDE &m_window;
    EditorViews &m_views;
    EditorFiles &m_files;
    RecentFiles &m_recentFiles;
    WorkspaceSettings &m_workspace;
};
