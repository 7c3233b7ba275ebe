#pragma once

class EditorViews;
class OrvanIDE;
class QAction;
class ReloadFileDialog;

// Files changed or removed on disk by another program, noticed when the application comes to the
// front again: the user decides per file what the editor keeps. Tab indices refer to the active
// view.
class OutsideChanges
{
public:
    OutsideChanges(OrvanIDE &window, EditorViews &views, QAction *undo);

    void checkAllViewsChangedOutside();
    void checkFilesChangedOutside();
    void reloadEditorTab(int tab);
    void keepMissingFile(int tab);
    void keepEditorVersion(int tab);

private:
    OrvanIDE &m_window;
    EditorViews &m_views;
    QAction *m_undo;
    // The dialog of the check under way; a second check waits for the next activation.
    ReloadFileDialog *m_reloadDialog = nullptr;
};
