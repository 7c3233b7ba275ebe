/*
 * Looks for changes made to the open files by other programs when the application becomes active,
 * and asks about reloading. m_outsideChanges does the checks; afterwards the window announces the
 * editor that is now current and adjusts its actions.
 */
#include "mainwindow/OrvanIDE.h"

#include "dialogs/ReloadFileDialog.h"
#include "mainwindow/editing/EditActions.h"
#include "mainwindow/editing/EditorViews.h"
#include "mainwindow/editing/OutsideChanges.h"

int OrvanIDE::askReload(ReloadFileDialog *dialog, const QString &title, const QString &text, bool withoutCloseButton)
{
    // CustomizeWindowHint switches off the default title bar buttons, so the close button appears
    // just when its flag is added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!withoutCloseButton)
        flags |= Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setWindowTitle(title);
    dialog->setInfoText(text);
    return dialog->exec();
}

void OrvanIDE::slotFocusChanged(Qt::ApplicationState state)
{
    // Losing the focus or being hidden also changes the state; the files are checked on activation
    // alone.
    if (state != Qt::ApplicationActive)
        return;
    checkAllViewsChangedOutside();
    m_ipc.sendPid();
}

void OrvanIDE::checkAllViewsChangedOutside()
{
    m_outsideChanges->checkAllViewsChangedOutside();
    // A vanished file the user did not keep has taken its tab with it.
    m_views->announceCurrentEditor();
    // Comes last, because the check may have closed the last tab and left the edit actions without
    // an editor.
    m_editActions->disableWithoutTabs();
}

void OrvanIDE::checkFilesChangedOutside()
{
    m_outsideChanges->checkFilesChangedOutside();
}

void OrvanIDE::reloadEditorTab(int tab)
{
    m_outsideChanges->reloadEditorTab(tab);
}

void OrvanIDE::keepMissingFile(int tab)
{
    m_outsideChanges->keepMissingFile(tab);
}

void OrvanIDE::keepEditorVersion(int tab)
{
    m_outsideChanges->keepEditorVersion(tab);
}
