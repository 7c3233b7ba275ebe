/*
 * Freezes the window's debug actions and views while a string or flash read runs, thaws them
 * afterwards, and hands progress and flash bytes on to the status bar and the memory view. The
 * lock slots work as a pair through m_held: slotLockStarted records what was enabled,
 * slotLockEnded puts it back. Views are fetched from DockViews at each use and skipped when null.
 * expressionAtCursor stands apart and uses none of the lock's state.
 */
#include "mainwindow/evaluation/EvaluationViews.h"

#include "editor/OrvanEditor.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/StatusIndicators.h"
#include "mainwindow/evaluation/EvaluationLink.h"
#include "ui_OrvanIDE.h"
#include "views/OrvanViewMemory.h"
#include "views/OrvanViewString.h"
#include "views/OrvanViewVariableWatch.h"

EvaluationViews::EvaluationViews(Ui::OrvanIDE &ui, DockViews &docks, StatusIndicators &status,
                                 ControlState &control, EvaluationLink &link)
    : m_ui(ui)
    , m_docks(docks)
    , m_status(status)
    , m_control(control)
    , m_link(link)
{ }

QString EvaluationViews::expressionAtCursor(OrvanEditor *editor)
{
    if (!editor)
        return QString();
    // A selection wins over the word and is returned as it stands, so selecting `a[i]` asks for
    // the element even if the cursor's word is just `a`.
    if (const QString selected = editor->selectedText(); !selected.isEmpty())
        return selected;
    if (const QString word = editor->wordAtCursor(); !word.isEmpty())
        return word;
    emit signalLogInfo(OrvanIDE::tr("Evaluate expression: Could not find variable at the current cursor position."),
                       true, 1);
    return QString();
}

QList<QAction *> EvaluationViews::heldActions(bool flash) const
{
    QList<QAction *> actions{m_ui.actionRun,
                             m_ui.actionStep_in_task,
                             m_ui.actionStep_over,
                             m_ui.actionStep,
                             m_ui.actionPause,
                             m_ui.actionReset,
                             m_ui.actionRestart,
                             m_ui.actionEvaluate_expression,
                             m_ui.actionAdd_to_watch,
                             m_ui.actionEvaluate_string,
                             m_ui.actionToggle_breakpoint};
    // A string read leaves "Run to cursor" as it is; a flash read holds it too.
    if (flash)
        actions << m_ui.actionRun_to_cursor;
    return actions;
}

void EvaluationViews::slotLockStarted(EvaluationRequests::Lock lock)
{
    const bool flash = lock == EvaluationRequests::Lock::Flash;
    // Pairs left from an earlier lock would otherwise be restored along with the new ones.
    m_held.clear();
    for (QAction *action : heldActions(flash)) {
        // Read before the action is disabled; the other way round each action would be recorded as
        // disabled and stay so after the read.
        m_held.append({action, action->isEnabled()});
        action->setEnabled(false);
    }
    emit signalAllowEvaluateExpression(false);
    for (OrvanViewVariableWatch *watch : {m_docks.quickWatchView(), m_docks.watchView()}) {
        if (watch)
            watch->setRefreshEnabled(false);
    }
    if (flash && m_docks.flashMemoryView())
        m_docks.flashMemoryView()->setBusy(true);
    if (!flash && m_docks.stringView())
        m_docks.stringView()->setBusy(true);
    // The bar stays while the read runs.
    m_control.hideProgressOnInput = false;
    m_status.stopProgressHideTimer();
}

void EvaluationViews::slotLockEnded()
{
    // The signal does not say which lock ended, so both views are released.
    if (m_docks.flashMemoryView())
        m_docks.flashMemoryView()->setBusy(false);
    if (m_docks.stringView())
        m_docks.stringView()->setBusy(false);
    m_control.hideProgressOnInput = true;
    // The views and the bar are released whatever the session's state; actions, watch views and
    // editors come back only with valid debug tables.
    if (!m_link.isDebugInfoValid())
        return;
    // What the session allowed before the read, until run control says otherwise.
    for (const auto &held : qAsConst(m_held))
        held.first->setEnabled(held.second);
    m_held.clear();
    for (OrvanViewVariableWatch *watch : {m_docks.quickWatchView(), m_docks.watchView()}) {
        if (watch)
            watch->setRefreshEnabled(true);
    }
    emit signalAllowEvaluateExpression(true);
    // With a negative line, what the views show is marked obsolete at once, after they have left
    // their busy state.
    if (m_control.instructionPointerLine < 0) {
        if (m_docks.flashMemoryView())
            m_docks.flashMemoryView()->slotSetObsolete();
        if (m_docks.stringView())
            m_docks.stringView()->slotSetObsolete();
    }
}

void EvaluationViews::slotProgress(int percent)
{
    m_status.setProgressValue(percent);
}

void EvaluationViews::slotProgressFormat(const QString &format)
{
    m_status.setProgressFormat(format);
}

void EvaluationViews::slotFlashData(quint32 offset, const QByteArray &data)
{
    if (m_docks.flashMemoryView())
        m_docks.flashMemoryView()->setMemoryData(offset, data);
}
