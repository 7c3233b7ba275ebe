/*
 * Hands the window's settings work to its settings file, its options and its open editors. The
 * files to reopen come from m_workspace, so restoreEditorFiles belongs after loadSettings.
 */
#include "mainwindow/OrvanIDE.h"

#include "mainwindow/OptionsControl.h"
#include "mainwindow/SettingsFile.h"
#include "mainwindow/editing/OpenEditors.h"

void OrvanIDE::loadSettings()
{
    m_settingsFile->loadSettings();
}

bool OrvanIDE::saveSettings()
{
    return m_settingsFile->saveSettings();
}

void OrvanIDE::restoreEditorFiles()
{
    m_openEditors->restoreEditorFiles(m_workspace.editorFiles);
}

void OrvanIDE::on_actionOptions_triggered()
{
    m_options->openOptionsDialog();
}

void OrvanIDE::slotApplyGlobalSettings()
{
    m_options->applyGlobalSettings();
}
