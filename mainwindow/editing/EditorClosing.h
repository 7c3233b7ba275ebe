#pragma once

#include <QList>
#include <QString>

class EditorFiles;
class EditorTabWidget;
class EditorViews;
class OrvanIDE;
class RecentFiles;

// Closing editor tabs and asking about their unsaved changes. A tab whose save was cancelled or
// failed always stays open, so no typed text is lost on the way. Tab indices refer to the active
// view.
class EditorClosing
{
public:
    EditorClosing(OrvanIDE &window, EditorViews &views, EditorFiles &files, RecentFiles &recentFiles);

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
    // One question over the modified files of both views; true when the user cancelled or a
    // file chosen for saving could not be saved.
    bool maybeSaveAll(const QString &heading);
    void saveAll();

private:
    // Tabs of one view.
    struct ViewTabs
    {
        EditorTabWidget *view;
        QList<int> tabs;
    };

    bool askSaveFiles(const QList<ViewTabs> &sets, const QString &heading);
    // Saves the tabs, each in its view, and reports the failures together; false when any
    // failed or was left unsaved.
    bool saveFiles(const QList<ViewTabs> &sets);
    bool saveTab(int tab, QString &failures);
    void rememberClosedFile(int tab);

    OrvanIDE &m_window;
    EditorViews &m_views;
    EditorFiles &m_files;
    RecentFiles &m_recentFiles;
};
