#pragma once

struct EditorFilesState;
class EditorViews;
class OrvanIDE;

// The editors open when the window was last closed: what the settings keep of them (files,
// views, cursor, selection, scroll positions, the split) and how they come back at the start.
class OpenEditors
{
public:
    OpenEditors(OrvanIDE &window, EditorViews &views);

    EditorFilesState editorFilesState() const;
    void restoreEditorFiles(const EditorFilesState &state);

private:
    OrvanIDE &m_window;
    EditorViews &m_views;
};
