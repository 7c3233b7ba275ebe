/*
 * Lets the user edit a working copy of the settings in a modal dialog and carries the result over
 * into the settings the window runs with. openOptionsDialog fills the copy and wires the dialog to
 * the window; the dialog's apply signal comes back through the window to applyGlobalSettings. That
 * method notes the old values, replaces the settings and then updates the parts that depend on
 * them. Both settings objects belong to the window, so the two methods and the dialog work on
 * shared state.
 */
#include "mainwindow/OptionsControl.h"

#include "app/settings/ConfiguredPaths.h"
#include "app/settings/IdeSettings.h"
#include "dialogs/GlobalSettingsDialog.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/SettingsFile.h"
#include "mainwindow/WindowTheme.h"
#include "mainwindow/editing/EditorSetup.h"
#include "mainwindow/modulecontrol/ModuleConnection.h"
#include "module/OrvanDebugger.h"
#include "views/OrvanViewProject.h"

// Keeps references only and owns nothing, so the objects passed in must outlive this one.
OptionsControl::OptionsControl(OrvanIDE &window, IdeSettings &settings, IdeSettings &dialogSettings,
                               ModuleConnection &connection, OrvanDebugger &debugger, AutoIndenter &autoIndenter,
                               WindowTheme &theme, SettingsFile &settingsFile, DockViews &docks)
    : m_window(window)
    , m_settings(settings)
    , m_dialogSettings(dialogSettings)
    , m_connection(connection)
    , m_debugger(debugger)
    , m_autoIndenter(autoIndenter)
    , m_theme(theme)
    , m_settingsFile(settingsFile)
    , m_docks(docks)
{
}

void OptionsControl::openOptionsDialog()
{
    // A fresh copy for every dialog, so edits left in it by a cancelled one do not return.
    m_dialogSettings = m_settings;
    // The connection knows the port in use; the stored setting need not match it.
    m_dialogSettings.comPort = m_connection.comPortName();
    GlobalSettingsDialog dialog(&m_window, &m_dialogSettings);
    QObject::connect(&dialog, &GlobalSettingsDialog::signalStartOrvanStatus, &m_window,
                     &OrvanIDE::slotStartOrvanStatusCompilerOptions);
    QObject::connect(&dialog, &GlobalSettingsDialog::signalDirectoryError, &m_window, &OrvanIDE::slotSetInfoDebugWarning);
    QObject::connect(&dialog, &GlobalSettingsDialog::signalApplyGlobalSettings, &m_window,
                     &OrvanIDE::slotApplyGlobalSettings);
    QObject::connect(&m_window, &OrvanIDE::signalSetCompilerOptionsAutoValues, &dialog,
                     &GlobalSettingsDialog::slotSetCompilerOptionsAutoValues);
    QObject::connect(&m_window, &OrvanIDE::signalSetCompilerOptionsAutoError, &dialog,
                     &GlobalSettingsDialog::slotSetCompilerOptionsAutoError);
    QObject::connect(&m_window, &OrvanIDE::signalSetComPortInSettings, &dialog, &GlobalSettingsDialog::slotSetComPort);
    QObject::connect(&dialog, &GlobalSettingsDialog::signalExportSettings, &m_window, &OrvanIDE::slotExportSettings);
    QObject::connect(&dialog, &GlobalSettingsDialog::signalImportSettings, &m_window, &OrvanIDE::slotImportSettings);
    dialog.setModal(true);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Blocks in an event loop of its own, so the window's signals about module sizes and the port
    // can still reach the open dialog. The connections end with the dialog on return.
    dialog.exec();
}

void OptionsControl::applyGlobalSettings()
{
    // The old values must be read before the assignment to m_settings below; afterwards nothing is
    // left to compare with.
    const QString language = m_dialogSettings.language;
    const QString previousLanguage = m_settings.language;
    const QString previousComPort = m_connection.comPortName();
    const QString previousTheme = m_settings.theme;

    // The module is told first, because it can refuse. With the option off before and on in the
    // dialog, a nonzero result of setBreakOnRuntimeError puts the working copy back to off, so the
    // assignment below keeps the old value while the other options still go through.
    if (m_debugger.isDebugInfoValid() && m_dialogSettings.stopOnRuntimeError != m_settings.stopOnRuntimeError) {
        const int refused = m_dialogSettings.stopOnRuntimeError ? m_debugger.setBreakOnRuntimeError()
                                                                : m_debugger.clearBreakOnRuntimeError();
        if (refused != 0) {
            m_dialogSettings.stopOnRuntimeError = m_settings.stopOnRuntimeError;
            m_window.logInfo(OrvanIDE::tr("Could not set \"Stop program on runtime errors\" option. Please try again."),
                             true, 2);
        }
    }
    m_settings = m_dialogSettings;
    if (OrvanViewProject *project = m_docks.projectView())
        project->setIncludePaths(ConfiguredPaths::resolvePathList(m_settings.includePaths));
    // Needs the new settings in place, as it compares m_settings.theme with the name passed in.
    takeOverTheme(previousTheme);
    m_window.applySettingsToAllEditors();

    // With the connection closed a new port is only taken over; opening it is the user's
    // choice. It is taken over before a restart, which writes the port in use.
    if (m_settings.comPort != previousComPort)
        m_settings.comPort = m_connection.changeComPort(m_settings.comPort);
    if (language != previousLanguage
        && m_window.askRestartNow(OrvanIDE::tr("Change language"),
                                  OrvanIDE::tr("Language was changed.\nTo switch to the new language, a program "
                                               "restart is needed.")))
        m_settingsFile.restart();

    EditorSetup::applyIndenterOptions(m_autoIndenter, m_settings);
    m_window.logInfo(OrvanIDE::tr("Options saved."), true, 0);
}

void OptionsControl::takeOverTheme(const QString &previous)
{
    // An unchanged theme costs no repaint and logs no message.
    if (m_settings.theme == previous)
        return;
    m_theme.applyTheme();
    m_window.logInfo(OrvanIDE::tr("The appearance was changed. Windows which are open at the moment keep their colours "
                                  "until they are opened again."),
                     false, 0);
}
