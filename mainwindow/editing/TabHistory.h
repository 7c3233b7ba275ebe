#pragma once

#include <QList>

class QTabWidget;
class QWidget;

// The order in which the tabs of the active editor view were used, so that closing the current
// tab goes back to the tab used before it rather than to its neighbour.
class TabHistory
{
public:
    void addPage(QWidget *page);
    // A removed page; when it was the current one, the next activation goes back to the page used
    // before it instead.
    void removePage(QWidget *page, bool wasCurrent);
    // The tab at the index of the view became current.
    void noteTabActivated(QTabWidget *view, int index);

private:
    bool isTabHistoryInSync(QTabWidget *view) const;
    void rebuildTabHistory(QTabWidget *view);

    QList<QWidget *> m_pages;
    bool m_restorePreviousTab = false;
};
