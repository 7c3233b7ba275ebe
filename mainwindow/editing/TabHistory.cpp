/*
 * Keeps the pages in order of use, the latest at the end, and steers the view back to that one
 * after the current page closes. Each activation first compares the list with the view's pages and
 * rebuilds it if they differ. Call removePage before the view drops the page, or the activation
 * this causes finds no request to go back.
 */
#include "mainwindow/editing/TabHistory.h"

#include <QTabWidget>

void TabHistory::addPage(QWidget *page)
{
    m_pages << page;
}

void TabHistory::removePage(QWidget *page, bool wasCurrent)
{
    m_pages.removeAll(page);
    m_restorePreviousTab = wasCurrent && !m_pages.isEmpty();
}

bool TabHistory::isTabHistoryInSync(QTabWidget *view) const
{
    if (m_pages.size() != view->count())
        return false;
    for (int i = 0; i < view->count(); ++i) {
        if (!m_pages.contains(view->widget(i)))
            return false;
    }
    return true;
}

void TabHistory::rebuildTabHistory(QTabWidget *view)
{
    m_pages.clear();
    for (int i = 0; i < view->count(); ++i) {
        if (i != view->currentIndex())
            m_pages << view->widget(i);
    }
    if (QWidget *current = view->currentWidget())
        m_pages << current;
}

void TabHistory::noteTabActivated(QTabWidget *view, int index)
{
    if (!isTabHistoryInSync(view)) {
        rebuildTabHistory(view);
        return;
    }
    if (m_pages.isEmpty())
        return;
    if (m_restorePreviousTab) {
        // Cleared before the index is set, because that can activate a tab and enter this method
        // again; the inner call must then record the page normally.
        m_restorePreviousTab = false;
        const int previous = view->indexOf(m_pages.last());
        if (previous >= 0)
            view->setCurrentIndex(previous);
        return;
    }
    if (QWidget *page = view->widget(index)) {
        m_pages.removeAll(page);
        m_pages << page;
    }
}
