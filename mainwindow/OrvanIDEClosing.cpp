/*
 * Closes editor tabs and asks which files to save. The work on tabs and files is delegated to
 * m_closing, and askFilesToSave() supplies the dialog. Closing one tab or all of them from the
 * menu ends with the same two steps: announce the editor that is now current, then let
 * m_editActions adjust to a window that may have no tabs left.
 */
#include "mainwindow/OrvanIDE.h"

#include "dialogs/SaveFilesOnCloseDialog.h"
#include "editor/EditorTabWidget.h"
#include "mainwindow/editing/EditActions.h"
#include "mainwindow/editing/EditorClosing.h"
#include "mainwindow/editing/EditorViews.h"
#include "ui_OrvanIDE.h"

bool OrvanIDE::askFilesToSave(const QStringList &files, const QString &heading, QStringList &chosen)
{
    SaveFilesOnCloseDialog dialog(this, files, heading);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // On Cancel chosen keeps its old content, so false must not be read as an empty choice.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen = dialog.selectedFiles();
    return true;
}

bool OrvanIDE::closeEditorTab(int tab)
{
    return m_closing->closeEditorTab(tab);
}

void OrvanIDE::slotCloseEditTab(int index)
{
    // index counts within the tab widget that sent the signal, so that view has to become the
    // active one before the tab is closed.
    m_views->activateSenderView(sender());
    if (index >= 0)
        closeEditorTab(index);
    m_views->announceCurrentEditor();
    m_editActions->disableWithoutTabs();
}

void OrvanIDE::on_actionClose_file_triggered()
{
    // Without tabs currentIndex() is -1, and the slot then closes nothing but still runs its two
    // closing steps.
    slotCloseEditTab(currentTabWidget()->currentIndex());
}

bool OrvanIDE::askSaveFiles(const QList<int> &tabs, const QString &heading)
{
    return m_closing->askSaveFiles(tabs, heading);
}

bool OrvanIDE::saveFiles(const QList<int> &tabs)
{
    return m_closing->saveFiles(tabs);
}

void OrvanIDE::closeTabs(const QList<int> &tabs)
{
    m_closing->closeTabs(tabs);
}

void OrvanIDE::slotCloseAllTabsExceptThis()
{
    m_closing->closeAllTabsExceptCurrent();
}

void OrvanIDE::slotCloseAllTabsToTheLeft()
{
    m_closing->closeAllTabsToTheLeft();
}

void OrvanIDE::slotCloseAllTabsToTheRight()
{
    m_closing->closeAllTabsToTheRight();
}

void OrvanIDE::on_actionClose_all_triggered()
{
    m_closing->closeAll();
    m_views->announceCurrentEditor();
    m_editActions->disableWithoutTabs();
}

bool OrvanIDE::maybeSaveAll(const QString &heading)
{
    return m_closing->maybeSaveAll(heading);
}

void OrvanIDE::on_actionSave_all_triggered()
{
    m_closing->saveAll();
}
