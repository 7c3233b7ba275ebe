#include "mainwindow/OrvanIDE.h"

void OrvanIDE::on_actionContextHelp_triggered()
{
    m_helpViewer.showHelp(currentEditor());
}

quint32 OrvanIDE::helpWindowHandle() const
{
    return m_helpViewer.windowHandle();
}
