/*
 * Passes status bar requests on to m_status. Only setStatusIcon accepts a null m_status; the
 * others need it to exist. Preprocessor information other than type 3 is dropped.
 */
#include "mainwindow/OrvanIDE.h"

#include "mainwindow/StatusIndicators.h"

void OrvanIDE::showStatusInfo(const QString &text)
{
    m_status->showStatusInfo(text);
}

void OrvanIDE::slotPreprocInfo(const QString &fileName, int type)
{
    if (type == 3)
        showStatusInfo(tr("Updating project view: %1").arg(fileName));
}

void OrvanIDE::setEraseBarRunning(bool running)
{
    m_status->setEraseBarRunning(running);
}

void OrvanIDE::setStatusIcon()
{
    if (m_status)
        m_status->setStatusIcon();
}
