#pragma once

#include "module/Breakpoint.h"

#include <QList>
#include <QTableWidget>
#include <QVector>

class QAction;

// The table of the user's breakpoints. It shows a copy of the main window's list and turns
// clicks, keys and menu choices into signals that carry indices of that list; it never changes
// the list itself. Each row remembers the list index it shows, so that a temporary run-to-cursor
// entry, which has no row, cannot shift the rows after it.
class OrvanViewBreakpoints : public QTableWidget
{
    Q_OBJECT
public:
    explicit OrvanViewBreakpoints(QWidget *parent = nullptr);

    // Shows every entry of the list that is not a run-to-cursor breakpoint, in list order.
    void setBreakpoints(const QList<Breakpoint> &breakpoints);
    // Appends the row of the breakpoint that stands at listIndex in the main window's list.
    void addBreakpointRow(const Breakpoint &breakpoint, int listIndex);
    // Sets each row's check box from the entry it shows; a row whose entry has moved or gone
    // keeps its box.
    void updateCheckStates(const QList<Breakpoint> &breakpoints);

signals:
    void signalDeleteBreakpoints(QList<int> indices);
    void signalDeleteAllBreakpoints();
    void signalEnableDisableBreakpoints(QList<int> indices, bool active);
    void signalGoToBreakpoint(int index);
    void signalEnableDisableAllBreakpoints(bool setActive);
    void signalSetBreakpointCount(QList<int> indices);

public slots:
    void slotDeleteBreakpoints();
    void slotDeleteAllBreakpoints();
    void slotCustomMenuRequested(const QPoint &pos);
    void slotEnableDisableBreakpoint();
    void slotCellClicked(int row, int column);
    void slotCellDoubleClicked(int row, int column);
    void slotGoToBreakpoint();
    void slotEnableAllBreakpoints();
    void slotDisableAllBreakpoints();
    void slotSetBreakpointCount();

private:
    void appendRow(const Breakpoint &breakpoint, int listIndex);
    // The selected rows, highest first; firstChecked tells whether the row of the first
    // selected cell has its box checked.
    QList<int> selectedRows(bool *firstChecked = nullptr) const;
    // The list indices of the selected rows, highest first, so that removing them one after
    // the other leaves the lower ones valid.
    QList<int> selectedIndices(bool *firstChecked = nullptr) const;

    QVector<int> m_listIndices;
    QVector<Breakpoint> m_shown;
    QAction *m_deleteAction = nullptr;
    QAction *m_deleteAllAction = nullptr;
    QAction *m_enableDisableAction = nullptr;
    QAction *m_goToAction = nullptr;
    QAction *m_enableAllAction = nullptr;
    QAction *m_disableAllAction = nullptr;
    QAction *m_passCountAction = nullptr;
};
