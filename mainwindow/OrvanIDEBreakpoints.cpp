/*
 * Forwards breakpoint requests to two helpers: m_breakpoints changes, marks and finds the
 * breakpoints, while m_breakpointTransfer takes the operation given to sendBreakpoints(). Some
 * slots name a line in an editor, others pass indices of breakpoints. The menu actions and the
 * slots for the same request end in the same helper call, so a change to that helper method
 * reaches both.
 */
#include "mainwindow/OrvanIDE.h"

#include "editor/OrvanEditor.h"
#include "mainwindow/debug/BreakpointControl.h"
#include "mainwindow/debug/BreakpointTransfer.h"

#include <QInputDialog>

// The breakpoints reached from the frame, the editors and the breakpoint view.

namespace {

// The editor that sent the signal being handled, else the current one.
OrvanEditor *senderEditor(QObject *sender, OrvanIDE &window)
{
    // The cast gives null for a call made outside any signal and for a sender of another class.
    // The result can still be null when no editor is open.
    auto *editor = qobject_cast<OrvanEditor *>(sender);
    return editor ? editor : window.currentEditor();
}

} // namespace

void OrvanIDE::sendBreakpoints(DebugOperation operation)
{
    m_breakpointTransfer->sendBreakpoints(operation);
}

void OrvanIDE::restoreBreakpointMarkers(OrvanEditor *editor)
{
    m_breakpoints->restoreBreakpointMarkers(editor);
}

bool OrvanIDE::updateBreakpointLineTexts()
{
    return m_breakpoints->updateBreakpointLineTexts();
}

void OrvanIDE::moveBreakpointsToFile(const QString &oldName, const QString &newName, OrvanEditor *editor)
{
    // The breakpoints take the new name first, so that the markers put back in the editor match
    // it.
    m_breakpoints->moveBreakpointsToFile(oldName, newName);
    m_breakpoints->restoreBreakpointMarkers(editor);
}

bool OrvanIDE::askPassCount(int start, int &count)
{
    bool ok = false;
    // count is written even on Cancel, when getInt() returns start unchanged, so callers must go
    // by the result. The box limits what it shows to 1 to 1000000: a start of 0 appears as 1, yet
    // Cancel hands back 0.
    count = QInputDialog::getInt(this, tr("Breakpoint pass count"),
                                 tr("Stop the program every ... times the line is passed:"), start, 1, 1000000, 1, &ok);
    return ok;
}

void OrvanIDE::on_actionToggle_breakpoint_triggered()
{
    // -1 stands where a line number would, as the action brings none.
    m_breakpoints->toggleInCurrentEditor(-1);
}

void OrvanIDE::slotToggleBreakpoint(int line)
{
    m_breakpoints->toggleInCurrentEditor(line);
}

void OrvanIDE::slotEnableDisableBreakpointLine(int line)
{
    m_breakpoints->enableDisableBreakpointLine(senderEditor(sender(), *this), line);
}

void OrvanIDE::slotSetBreakpointCount(int line)
{
    m_breakpoints->setBreakpointCount(senderEditor(sender(), *this), line);
}

void OrvanIDE::on_actionDelete_all_breakpoints_triggered()
{
    m_breakpoints->removeAllBreakpoints();
}

void OrvanIDE::slotRemoveAllBreakpoints()
{
    m_breakpoints->removeAllBreakpoints();
}

void OrvanIDE::on_actionEnable_all_breakpoints_triggered()
{
    m_breakpoints->enableDisableAllBreakpoints(true);
}

void OrvanIDE::on_actionDisable_all_breakpoints_triggered()
{
    m_breakpoints->enableDisableAllBreakpoints(false);
}

void OrvanIDE::slotEnableDisableAllBreakpoints(bool setActive)
{
    m_breakpoints->enableDisableAllBreakpoints(setActive);
}

void OrvanIDE::slotRemoveBreakpoints(const QList<int> &indices)
{
    m_breakpoints->removeBreakpoints(indices);
}

void OrvanIDE::slotEnableDisableBreakpointIndices(const QList<int> &indices, bool setActive)
{
    m_breakpoints->enableDisableBreakpointIndices(indices, setActive);
}

void OrvanIDE::slotGoToBreakpoint(int index)
{
    m_breakpoints->goToBreakpoint(index);
}

void OrvanIDE::slotSetBreakpointCountIndices(const QList<int> &indices)
{
    m_breakpoints->setBreakpointCountIndices(indices);
}

void OrvanIDE::slotBreakpointsViewVisibilityChanged(bool visible)
{
    m_breakpoints->breakpointsViewVisibilityChanged(visible);
}
