/*
 * Passes requests to show, toggle or write to the docked views on to m_docks. The show methods
 * take the wanted visibility from other code, while the Toggled slots take the checked state of an
 * action. Messages from the three info slots meet in logInfo(), which hands the text, the raise
 * flag and the type number to m_docks.
 */
#include "mainwindow/OrvanIDE.h"

#include "mainwindow/DockViews.h"
#include "ui_OrvanIDE.h"

void OrvanIDE::showInfoDebugView(bool show)
{
    m_docks->showInfoDebugView(show);
}

void OrvanIDE::showSearchResultsView(bool show)
{
    m_docks->showSearchResultsView(show);
}

void OrvanIDE::showQuickWatchView(bool show)
{
    m_docks->showQuickWatchView(show);
}

void OrvanIDE::showWatchView(bool show)
{
    m_docks->showWatchView(show);
}

void OrvanIDE::showFlashSectorsView(bool show)
{
    m_docks->showFlashSectorsView(show);
}

void OrvanIDE::showCompileLog(bool show)
{
    m_docks->showCompileLog(show);
}

void OrvanIDE::showBreakpointsView(bool show)
{
    m_docks->showBreakpointsView(show);
}

void OrvanIDE::logInfo(const QString &message, bool raise, int type)
{
    m_docks->logInfo(message, raise, type);
}

void OrvanIDE::slotInfoDebug(const QString &data)
{
    // Plain output uses type 0 and leaves raise off, so a stream of lines does not ask for the
    // view to come forward.
    logInfo(data, false, 0);
}

void OrvanIDE::slotSetInfoDebugWarning(const QString &message)
{
    // Warnings and errors both set raise and differ in the type, 1 here and 2 for an error.
    logInfo(message, true, 1);
}

void OrvanIDE::slotSetInfoDebugError(const QString &message)
{
    logInfo(message, true, 2);
}

void OrvanIDE::slotActionInfoDebugViewToggled(bool checked)
{
    m_docks->infoDebugViewToggled(checked);
}

void OrvanIDE::slotActionSearchResultsViewToggled(bool checked)
{
    m_docks->searchResultsViewToggled(checked);
}

void OrvanIDE::slotActionCompileViewToggled(bool checked)
{
    m_docks->compileViewToggled(checked);
}

void OrvanIDE::slotActionQuickWatchViewToggled(bool checked)
{
    m_docks->quickWatchViewToggled(checked);
}

void OrvanIDE::slotActionWatchViewToggled(bool checked)
{
    m_docks->watchViewToggled(checked);
}

void OrvanIDE::slotActionBreakpointsViewToggled(bool checked)
{
    m_docks->breakpointsViewToggled(checked);
}

void OrvanIDE::slotActionFlashMemoryViewToggled(bool checked)
{
    // There is no view to toggle yet, so the action itself goes along with a text and its new
    // state.
    m_docks->viewNotAvailableYet(ui->actionFlashMemory_view, translatedText(10), checked);
}

void OrvanIDE::slotActionEvaluateStringViewToggled(bool checked)
{
    m_docks->viewNotAvailableYet(ui->actionEvaluateString_view, translatedText(11), checked);
}

void OrvanIDE::slotActionFlashSectorsViewToggled(bool checked)
{
    m_docks->flashSectorsViewToggled(checked);
}
