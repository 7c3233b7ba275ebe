#pragma once

#include "mainwindow/ActionIcons.h"

class DockViews;
class EditorSetup;
class EditorViews;
class OrvanIDE;
class StatusIndicators;
struct IdeSettings;

namespace Ui {
class OrvanIDE;
}

// The window's appearance: the theme named in the settings reaching the editors, the tab bars,
// the dock views and the icons of the actions, at the start and whenever it changes.
class WindowTheme
{
public:
    WindowTheme(OrvanIDE &window, Ui::OrvanIDE &ui, const IdeSettings &settings, const EditorSetup &editorSetup,
                EditorViews &views, StatusIndicators &status, DockViews &docks);

    // The icons of the form's actions, in both sizes, for the current theme.
    void setActionIcons();
    // Applies the theme named in the settings.
    void applyTheme();

private:
    void refreshThemedWidgets();

    OrvanIDE &m_window;
    const IdeSettings &m_settings;
    const EditorSetup &m_editorSetup;
    EditorViews &m_views;
    StatusIndicators &m_status;
    DockViews &m_docks;
    ActionIcons m_actionIcons;
};
