/*
 * Opens the help for the current editor and the about box, which hands its dialog back to
 * runAboutDialog to be run modally.
 */
#include "mainwindow/OrvanIDE.h"

#include "dialogs/AboutDialogIde.h"
#include "mainwindow/AboutBox.h"

void OrvanIDE::on_actionContextHelp_triggered()
{
    m_helpViewer.showHelp(currentEditor());
}

quint32 OrvanIDE::helpWindowHandle() const
{
    return m_helpViewer.windowHandle();
}

void OrvanIDE::on_actionORVAN_IDE_triggered()
{
    m_aboutBox->show();
}

void OrvanIDE::runAboutDialog(AboutDialogIde &dialog)
{
    dialog.exec();
}
