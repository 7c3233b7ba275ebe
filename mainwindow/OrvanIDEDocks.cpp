#include "mainwindow/OrvanIDE.h"

#include "editor/OrvanViewSearchResults.h"
#include "mainwindow/QCloseDockWidget.h"
#include "ui_OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

void OrvanIDE::addDock(const QString &title, QCloseDockWidget *&dock, Qt::DockWidgetArea area)
{
    if (!dock)
        dock = new QCloseDockWidget(title, this);
    QList<QDockWidget *> inArea;
    for (QDockWidget *other : findChildren<QDockWidget *>()) {
        if (other != dock && dockWidgetArea(other) == area && !other->isFloating() && other->parentWidget() == this)
            inArea << other;
    }
    if (inArea.isEmpty())
        addDockWidget(area, dock);
    else
        tabifyDockWidget(inArea.last(), dock);
}

void OrvanIDE::showInfoDebugView(bool show)
{
    if (!m_infoDebugDock)
        addDock(translatedText(6), m_infoDebugDock, Qt::BottomDockWidgetArea);
    if (!m_infoDebugView) {
        m_infoDebugView = new OrvanViewTextEdit;
        m_infoDebugView->setReadOnly(true);
        if (m_workspace.hasLogSavePath)
            m_infoDebugView->setSavePath(m_workspace.logSavePath);
        m_infoDebugDock->setWidget(m_infoDebugView);
        connect(m_infoDebugDock, &QCloseDockWidget::tabIsVisible, ui->actionInfoDebug_view, &QAction::setChecked,
                Qt::QueuedConnection);
        m_infoDebugView->appendLine(tr("Orvan BASIC IDE started."), 0);
    }
    m_infoDebugDock->setVisible(show);
    ui->actionInfoDebug_view->setChecked(show);
}

void OrvanIDE::slotActionInfoDebugViewToggled(bool checked)
{
    if (!m_infoDebugDock || m_infoDebugDock->isVisible() != checked)
        showInfoDebugView(checked);
    if (checked)
        m_infoDebugDock->raise();
}

void OrvanIDE::logInfo(const QString &message, bool raise, int type)
{
    showInfoDebugView(true);
    if (raise)
        m_infoDebugDock->raise();
    m_infoDebugView->appendLine(message, type);
}

void OrvanIDE::slotInfoDebug(const QString &data)
{
    logInfo(data, false, 0);
}

void OrvanIDE::slotSetInfoDebugWarning(const QString &message)
{
    logInfo(message, true, 1);
}

void OrvanIDE::slotSetInfoDebugError(const QString &message)
{
    logInfo(message, true, 2);
}

// The other tool views come with their own subsystem; until then their View actions say so
// and stay unchecked.
void OrvanIDE::viewNotAvailableYet(QAction *action, const QString &title, bool checked)
{
    if (!checked)
        return;
    logInfo(tr("The view \"%1\" is not available yet.").arg(title), false, 1);
    QSignalBlocker blocker(action);
    action->setChecked(false);
}

void OrvanIDE::slotActionCompileViewToggled(bool checked)
{
    viewNotAvailableYet(ui->actionCompile_view, translatedText(7), checked);
}

void OrvanIDE::slotActionProjectViewToggled(bool checked)
{
    viewNotAvailableYet(ui->actionProject_view, translatedText(4), checked);
}

void OrvanIDE::slotActionQuickWatchViewToggled(bool checked)
{
    viewNotAvailableYet(ui->actionQuick_watch_view, translatedText(1), checked);
}

void OrvanIDE::slotActionWatchViewToggled(bool checked)
{
    viewNotAvailableYet(ui->actionWatch_view, translatedText(2), checked);
}

void OrvanIDE::slotCodeNavigatorViewToggled(bool checked)
{
    viewNotAvailableYet(ui->actionCode_Navigator, translatedText(3), checked);
}

void OrvanIDE::slotActionBreakpointsViewToggled(bool checked)
{
    viewNotAvailableYet(ui->actionBreakpoints_view, translatedText(5), checked);
}

void OrvanIDE::slotActionFlashMemoryViewToggled(bool checked)
{
    viewNotAvailableYet(ui->actionFlashMemory_view, translatedText(10), checked);
}

void OrvanIDE::slotActionEvaluateStringViewToggled(bool checked)
{
    viewNotAvailableYet(ui->actionEvaluateString_view, translatedText(11), checked);
}

void OrvanIDE::showSearchResultsView(bool show)
{
    if (!m_searchResultsDock)
        addDock(translatedText(8), m_searchResultsDock, Qt::BottomDockWidgetArea);
    if (!m_searchResultsView) {
        m_searchResultsView = new OrvanViewSearchResults;
        connect(m_searchResultsView, &OrvanViewSearchResults::signalGoToHit, this, &OrvanIDE::slotSearchResultGoToHit);
        m_searchResultsDock->setWidget(m_searchResultsView);
        connect(m_searchResultsDock, &QCloseDockWidget::tabIsVisible, ui->actionSearch_results_view,
                &QAction::setChecked, Qt::QueuedConnection);
    }
    m_searchResultsDock->setVisible(show);
    if (show)
        m_searchResultsDock->raise();
    ui->actionSearch_results_view->setChecked(show);
}

void OrvanIDE::slotActionSearchResultsViewToggled(bool checked)
{
    if (!m_searchResultsDock || m_searchResultsDock->isVisible() != checked)
        showSearchResultsView(checked);
}

void OrvanIDE::slotActionFlashSectorsViewToggled(bool checked)
{
    viewNotAvailableYet(ui->actionFlashSectors_view, translatedText(9), checked);
}
