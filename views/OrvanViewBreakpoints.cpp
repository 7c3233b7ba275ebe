/*
 * Shows breakpoints as table rows and turns clicks, shortcuts and menu choices into signals; it
 * does not change the breakpoints themselves. setBreakpoints and addBreakpointRow fill the rows
 * through appendRow, which keeps m_listIndices and m_shown in step with them, one entry per row. A
 * row number is not a position in the caller's list, so rows are translated through m_listIndices
 * before a signal carries them. updateCheckStates refreshes the boxes later without rebuilding the
 * table.
 */
#include "views/OrvanViewBreakpoints.h"

#include "app/theme/LiteralText.h"
#include "app/theme/Theme.h"
#include "platform/ExactCaseFileInfo.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <algorithm>

namespace {

// The order must match the header labels and the widths in the constructor; ColumnCount stays
// last, since it gives the number of columns.
enum Column {
    CheckColumn,
    LocationColumn,
    SourceColumn,
    PassCountColumn,
    ColumnCount
};

// The parent owns the action; an empty icon path gives one with text only.
QAction *newAction(const QString &icon, const QString &text, QObject *parent)
{
    if (icon.isEmpty())
        return new QAction(text, parent);
    return new QAction(Theme::icon(icon, QString()), text, parent);
}

} // namespace

OrvanViewBreakpoints::OrvanViewBreakpoints(QWidget *parent)
    : QTableWidget(parent)
{
    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels({QString(), tr("Location"), tr("Source"), tr("Pass count")});
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[ColumnCount] = {20, 200, 400, 80};
    for (int column = 0; column < ColumnCount; ++column)
        setColumnWidth(column, widths[column]);
    verticalHeader()->hide();
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stops the texts from being edited in place; the check boxes still react to clicks, being
    // user-checkable items.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_deleteAction = newAction(QStringLiteral(":icons/16x16/deleteBreakpoint.png"), tr("Delete breakpoint"), this);
    m_deleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
    m_deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut needs the action on the widget itself; the context menu would not do, since it
    // is built anew for each use.
    addAction(m_deleteAction);
    m_deleteAllAction =
        newAction(QStringLiteral(":icons/16x16/deleteAllBreakpoints.png"), tr("Delete all breakpoints"), this);
    m_enableDisableAction = newAction(QString(), tr("Enable breakpoint"), this);
    m_goToAction = newAction(QStringLiteral(":icons/16x16/showBreakpointInEditor.png"), tr("Show in editor"), this);
    m_enableAllAction =
        newAction(QStringLiteral(":icons/16x16/enableAllBreakpoints.png"), tr("Enable all breakpoints"), this);
    m_disableAllAction =
        newAction(QStringLiteral(":icons/16x16/disableAllBreakpoints.png"), tr("Disable all breakpoints"), this);
    m_passCountAction = newAction(QString(), tr("Set pass count..."), this);

    connect(m_deleteAction, &QAction::triggered, this, &OrvanViewBreakpoints::slotDeleteBreakpoints);
    connect(m_deleteAllAction, &QAction::triggered, this, &OrvanViewBreakpoints::slotDeleteAllBreakpoints);
    connect(m_enableDisableAction, &QAction::triggered, this, &OrvanViewBreakpoints::slotEnableDisableBreakpoint);
    connect(m_goToAction, &QAction::triggered, this, &OrvanViewBreakpoints::slotGoToBreakpoint);
    connect(m_enableAllAction, &QAction::triggered, this, &OrvanViewBreakpoints::slotEnableAllBreakpoints);
    connect(m_disableAllAction, &QAction::triggered, this, &OrvanViewBreakpoints::slotDisableAllBreakpoints);
    connect(m_passCountAction, &QAction::triggered, this, &OrvanViewBreakpoints::slotSetBreakpointCount);
    connect(this, &QWidget::customContextMenuRequested, this, &OrvanViewBreakpoints::slotCustomMenuRequested);
    connect(this, &QTableWidget::cellClicked, this, &OrvanViewBreakpoints::slotCellClicked);
    connect(this, &QTableWidget::cellDoubleClicked, this, &OrvanViewBreakpoints::slotCellDoubleClicked);
}

// Rebuilds all rows. With a run-to-cursor entry at position 1 of three, rows 0 and 1 stand for
// list positions 0 and 2.
void OrvanViewBreakpoints::setBreakpoints(const QList<Breakpoint> &breakpoints)
{
    setRowCount(0);
    m_listIndices.clear();
    m_shown.clear();
    for (int index = 0; index < breakpoints.size(); ++index) {
        if (!breakpoints.at(index).isRunToCursor())
            appendRow(breakpoints.at(index), index);
    }
    resizeRowsToContents();
}

// Adds one row without touching the others, so it suits an entry whose arrival leaves the earlier
// list positions as they were.
void OrvanViewBreakpoints::addBreakpointRow(const Breakpoint &breakpoint, int listIndex)
{
    appendRow(breakpoint, listIndex);
    resizeRowsToContents();
}

void OrvanViewBreakpoints::appendRow(const Breakpoint &breakpoint, int listIndex)
{
    const int row = rowCount();
    insertRow(row);
    m_listIndices.append(listIndex);
    m_shown.append(breakpoint);

    auto *check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    check->setCheckState(breakpoint.isEnabled() ? Qt::Checked : Qt::Unchecked);
    setItem(row, CheckColumn, check);

    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const QFileInfo file = breakpoint.file();
    // The line is counted from 0 and shown from 1, so 9 appears as 10.
    auto *location = new QTableWidgetItem(QStringLiteral("%1:%2").arg(file.fileName()).arg(breakpoint.line() + 1));
    location->setFlags(plain);
    // A file name or a source line that looks like markup is shown as written.
    location->setToolTip(LiteralText::forAutoText(nativeFilePath(file)));
    setItem(row, LocationColumn, location);

    // Drops the indentation and turns inner runs of white space into single blanks.
    const QString text = breakpoint.lineText().simplified();
    auto *source = new QTableWidgetItem(text);
    source->setFlags(plain);
    if (!text.isEmpty())
        source->setToolTip(LiteralText::forAutoText(text));
    setItem(row, SourceColumn, source);

    auto *count = new QTableWidgetItem(QString::number(breakpoint.passCount()));
    count->setFlags(plain);
    count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (breakpoint.passCount() > 1)
        count->setToolTip(tr("The program stops every %1 times this line is passed.").arg(breakpoint.passCount()));
    setItem(row, PassCountColumn, count);
}

// Copies the enabled states into the boxes. A row whose list position no longer exists, or now
// holds a different breakpoint, keeps its box as it is. Setting a state here sends no signal,
// because the view listens to clicks and not to item changes.
void OrvanViewBreakpoints::updateCheckStates(const QList<Breakpoint> &breakpoints)
{
    for (int row = 0; row < rowCount(); ++row) {
        const int index = m_listIndices.at(row);
        if (index < 0 || index >= breakpoints.size())
            continue;
        const Breakpoint &entry = breakpoints.at(index);
        if (entry.isRunToCursor() || entry != m_shown.at(row))
            continue;
        item(row, CheckColumn)->setCheckState(entry.isEnabled() ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns each selected row once, highest first. firstChecked takes the box of the first index the
// selection reports, not necessarily the top row, and is left alone when nothing is selected, so
// callers must initialise it.
QList<int> OrvanViewBreakpoints::selectedRows(bool *firstChecked) const
{
    const QModelIndexList cells = selectedIndexes();
    QList<int> rows;
    for (const QModelIndex &cell : cells) {
        // Whole rows are selected, so a row turns up once per column.
        if (!rows.contains(cell.row()))
            rows.append(cell.row());
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    if (firstChecked && !cells.isEmpty())
        *firstChecked = item(cells.first().row(), CheckColumn)->checkState() == Qt::Checked;
    return rows;
}

QList<int> OrvanViewBreakpoints::selectedIndices(bool *firstChecked) const
{
    QList<int> indices;
    for (int row : selectedRows(firstChecked))
        indices.append(m_listIndices.at(row));
    // Highest first, so that removing entries one by one does not shift the positions still to
    // come: {5, 2}, not {2, 5}.
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    return indices;
}

void OrvanViewBreakpoints::slotDeleteBreakpoints()
{
    emit signalDeleteBreakpoints(selectedIndices());
}

void OrvanViewBreakpoints::slotDeleteAllBreakpoints()
{
    emit signalDeleteAllBreakpoints();
}

// One box decides for all: if it is checked, the signal asks to disable the whole selection, so a
// mixed one gets a common state.
void OrvanViewBreakpoints::slotEnableDisableBreakpoint()
{
    bool firstChecked = false;
    const QList<int> indices = selectedIndices(&firstChecked);
    emit signalEnableDisableBreakpoints(indices, !firstChecked);
}

void OrvanViewBreakpoints::slotCellClicked(int row, int column)
{
    if (column != CheckColumn || row < 0 || row >= rowCount())
        return;
    // The click has already switched the box, so its state is the wanted one and is not inverted
    // as in slotEnableDisableBreakpoint.
    emit signalEnableDisableBreakpoints({m_listIndices.at(row)}, item(row, CheckColumn)->checkState() == Qt::Checked);
}

void OrvanViewBreakpoints::slotCellDoubleClicked(int row, int column)
{
    // Two quick clicks on the box must not jump to the editor.
    if (column != CheckColumn && row >= 0 && row < rowCount())
        emit signalGoToBreakpoint(m_listIndices.at(row));
}

void OrvanViewBreakpoints::slotGoToBreakpoint()
{
    const QList<int> indices = selectedIndices();
    if (indices.size() == 1)
        emit signalGoToBreakpoint(indices.first());
}

void OrvanViewBreakpoints::slotEnableAllBreakpoints()
{
    emit signalEnableDisableAllBreakpoints(true);
}

void OrvanViewBreakpoints::slotDisableAllBreakpoints()
{
    emit signalEnableDisableAllBreakpoints(false);
}

void OrvanViewBreakpoints::slotSetBreakpointCount()
{
    const QList<int> indices = selectedIndices();
    if (!indices.isEmpty())
        emit signalSetBreakpointCount(indices);
}

void OrvanViewBreakpoints::slotCustomMenuRequested(const QPoint &pos)
{
    Q_UNUSED(pos)
    bool firstChecked = false;
    const int selected = selectedRows(&firstChecked).size();
    m_goToAction->setEnabled(selected == 1);
    m_passCountAction->setEnabled(selected >= 1);
    // Nothing selected counts as the singular case; firstChecked is then still false and the menu
    // offers to enable.
    if (selected < 2) {
        m_deleteAction->setText(tr("Delete breakpoint"));
        m_enableDisableAction->setText(firstChecked ? tr("Disable breakpoint") : tr("Enable breakpoint"));
    } else {
        m_deleteAction->setText(tr("Delete selected breakpoints"));
        m_enableDisableAction->setText(firstChecked ? tr("Disable selected breakpoints")
                                                    : tr("Enable selected breakpoints"));
    }
    auto *menu = new QMenu(this);
    menu->addAction(m_goToAction);
    menu->addSeparator();
    menu->addAction(m_passCountAction);
    menu->addSeparator();
    menu->addAction(m_deleteAction);
    menu->addAction(m_deleteAllAction);
    menu->addSeparator();
    menu->addAction(m_enableDisableAction);
    menu->addSeparator();
    menu->addAction(m_enableAllAction);
    menu->addAction(m_disableAllAction);
    menu->exec(QCursor::pos());
    // As a child of the view, the menu would otherwise stay until the view goes; the actions
    // belong to the view and remain.
    menu->deleteLater();
}
