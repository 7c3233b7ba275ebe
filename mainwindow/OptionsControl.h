#pragma once

#include <QString>

struct IdeSettings;
class AutoIndenter;
class DockViews;
class ModuleConnection;
class OrvanDebugger;
class OrvanIDE;
class SettingsFile;
class WindowTheme;

// The options dialog opened on a working copy of the settings, and the window taking the
// chosen options over: the module's runtime-error stop, the theme, the editors, the language
// (with a restart), the COM port, the indenter and the project view's include folders.
class OptionsControl
{
public:
    OptionsControl(OrvanIDE &window, IdeSettings &settings, IdeSettings &dialogSettings, ModuleConnection &connection,
                   OrvanDebugger &debugger, AutoIndenter &autoIndenter, WindowTheme &theme, SettingsFile &settingsFile,
                   DockViews &docks);

    // Runs the dialog on a copy of the settings; what it applies reaches applyGlobalSettings.
    void openOptionsDialog();
    // Takes the working copy over as the window's settings and brings the window up to date.
    void applyGlobalSettings();
    // The theme of the settings reaches the window when it is another than the previous one.
    void takeOverTheme(const QString &previous);

private:
    OrvanIDE &m_window;
    IdeSettings &m_settings;
    IdeSettings &m_dialogSettings;
    ModuleConnection &m_connection;
    OrvanDebugger &m_debugger;
    AutoIndenter &m_autoIndenter;
    WindowTheme &m_theme;
    SettingsFile &m_settingsFile;
    DockViews &m_docks;
};
