#pragma once

#include <QString>

struct ControlState;
struct IdeSettings;
struct WindowGeometry;
struct WorkspaceSettings;
class AutoIndenter;
class DockViews;
class OpenEditors;
class OrvanIDE;

// The window's settings file: read once while the window is built, written when it closes, and
// carried to another machine by export and import.
class SettingsFile
{
public:
    SettingsFile(OrvanIDE &window, IdeSettings &settings, WorkspaceSettings &workspace, ControlState &control,
                 QString &currentComPort, AutoIndenter &autoIndenter, DockViews &docks, OpenEditors &openEditors);

    // Reads the settings, places the window, hands the indenter its options and keyword table,
    // and restores the breakpoints. A missing or unreadable file leaves the defaults.
    void loadSettings();
    // Whether the settings read named a COM port, which then holds instead of the default.
    bool namedComPort() const { return m_namedComPort; }
    // False, with the reason in lastError and in the log, when the file could not be written.
    bool saveSettings();
    QString lastError() const { return m_settingsError; }
    void exportSettings();
    void importSettings();
    // Starts the program again once unsaved files are dealt with and the settings are written.
    void restart();

private:
    void fitGeometry(const WindowGeometry &stored);
    void keepDamagedFile(const QString &path, QString problem);
    void readKeywordTable();

    OrvanIDE &m_window;
    IdeSettings &m_settings;
    WorkspaceSettings &m_workspace;
    ControlState &m_control;
    QString &m_currentComPort;
    AutoIndenter &m_autoIndenter;
    DockViews &m_docks;
    OpenEditors &m_openEditors;
    QString m_settingsError;
    bool m_namedComPort = false;
};
