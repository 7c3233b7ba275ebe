/*
 * Follows the link's start and end signals, with m_shown pairing every cursor override with
 * exactly one restore.
 */
#include "mainwindow/HelpStartIndicator.h"

#include "mainwindow/HelpViewerLink.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/StatusIndicators.h"

#include <QGuiApplication>

HelpStartIndicator::HelpStartIndicator(HelpViewerLink &viewer, StatusIndicators &status)
    : m_status(status)
{
    connect(&viewer, &HelpViewerLink::signalStarting, this, &HelpStartIndicator::slotStarting);
    connect(&viewer, &HelpViewerLink::signalStartEnded, this, &HelpStartIndicator::slotStartEnded);
}

HelpStartIndicator::~HelpStartIndicator()
{
    // The override cursor belongs to the whole application and would outlast this object.
    slotStartEnded();
}

void HelpStartIndicator::slotStarting()
{
    if (m_shown)
        return;
    m_shown = true;
    // A busy cursor, not a wait cursor: the editor stays usable while the viewer starts.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_status.showStatusInfo(OrvanIDE::tr("Starting the help viewer..."));
}

void HelpStartIndicator::slotStartEnded()
{
    // One start can end twice, at the viewer's answer and again when its process closes; a second
    // restore would remove someone else's cursor.
    if (!m_shown)
        return;
    m_shown = false;
    QGuiApplication::restoreOverrideCursor();
    // A status text that replaced this one meanwhile stays visible.
    if (m_status.statusInfo() == OrvanIDE::tr("Starting the help viewer..."))
        m_status.slotHideStatusBarInfoLabel();
}
