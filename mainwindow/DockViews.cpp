#include "mainwindow/DockViews.h"

#include "app/settings/WorkspaceSettings.h"
#include "editor/OrvanViewSearchResults.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/QCloseDockWidget.h"
#include "ui_OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

DockViews::DockViews(OrvanIDE &window, Ui::OrvanIDE &ui, const WorkspaceSettings &workspace)
    : m_window(window)
    , m_ui(ui)
    , m_workspace(workspace)
{
}

void DockViews::addDock(const QString &title, QCloseDockWidget *&dock, Qt::DockWidgetArea area)
{
    if (!dock)
        dock = new QCloseDockWidget(title, &m_window);
    QList<QDockWidget *> inArea;
    for (QDockWidget *other : m_window.findChildren<QDockWidget *>()) {
        if (other != dock && m_window.dockWidgetArea(other) == area && !other->isFloating()
            && other->parentWidget() == &m_window)
            inArea << other;
    }
    if (inArea.isEmpty())
        m_window.addDockWidget(area, dock);
    else
        m_window.tabifyDockWidget(inArea.last(), dock);
}

void DockViews::showInfoDebugView(bool show)
{
    if (!m_infoDebugDock)
        addDock(OrvanIDE::translatedText(6), m_infoDebugDock, Qt::BottomDockWidgetArea);
    if (!m_infoDebugView) {
        m_infoDebugView = new OrvanViewTextEdit;
        m_infoDebugView->setReadOnly(true);
        if (m_workspace.hasLogSavePath)
            m_infoDebugView->setSavePath(m_workspace.logSavePath);
        m_infoDebugDock->setWidget(m_infoDebugView);
        QObject::connect(m_infoDebugDock, &QCloseDockWidget::tabIsVisible, m_ui.actionInfoDebug_view,
                         &QAction::setChecked, Qt::QueuedConnection);
        m_infoDebugView->appendLine(OrvanIDE::tr("Orvan BASIC IDE started."), 0);
    }
    m_infoDebugDock->setVisible(show);
    m_ui.actionInfoDebug_view->setChecked(show);
}

void DockViews::infoDebugViewToggled(bool checked)
{
    if (!m_infoDebugDock || m_infoDebugDock->isVisible() != checked)
        showInfoDebugView(checked);
    if (checked)
        m_infoDebugDock->raise();
}

void DockViews::logInfo(const QString &message, bool raise, int type)
{
    showInfoDebugView(true);
    if (raise)
        m_infoDebugDock->raise();
    m_infoDebugView->appendLine(message, type);
}

void DockViews::viewNotAvailableYet(QAction *action, const QString &title, bool checked)
{
    if (!checked)
        return;
    logInfo(OrvanIDE::tr("The view \"%1\" is not available yet.").arg(title), false, 1);
    QSignalBlocker blocker(action);
    action->setChecked(false);
}

void DockViews::showSearchResultsView(bool show)
{
    if (!m_searchResultsDock)
        addDock(OrvanIDE::translatedText(8), m_searchResultsDock, Qt::BottomDockWidgetArea);
    if (!m_searchResultsView) {
        m_searchResultsView = new OrvanViewSearchResults;
        QObject::connect(m_searchResultsView, &OrvanViewSearchResults::signalGoToHit, &m_window,
                         &OrvanIDE::slotSearchResultGoToHit);
        m_searchResultsDock->setWidget(m_searchResultsView);
        QObject::connect(m_searchResultsDock, &QCloseDockWidget::tabIsVisible, m_ui.actionSearch_results_view,
                         &QAction::setChecked, Qt::QueuedConnection);
    }
    m_searchResultsDock->setVisible(show);
    if (show)
        m_searchResultsDock->raise();
    m_ui.actionSearch_results_view->setChecked(show);
}

void DockViews::searchResultsViewToggled(bool checked)
{
    if (!m_searchResultsDock || m_searchResultsDock->isVisible() != checked)
        showSearchResultsView(checked);
}

void DockViews::applyStyle()
{
    if (m_infoDebugView)
        m_infoDebugView->applyStyle();
}
