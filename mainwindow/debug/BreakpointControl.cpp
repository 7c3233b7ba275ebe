/*
 * Keeps four things in step: the breakpoint list in the control state, the editors' margin
 * markers, the breakpoint view and, during a session, the module. A user's change first passes the
 * busy check, then alters the list and markers, then updates the view, and resends the list last
 * if the program is concerned. Clearing everything during a session is asynchronous: the list is
 * emptied only when the debugger's answer reaches slotAllBreakpointsCleared. Marker handles are
 * stored in the list entries, so a marker must be deleted before its entry is dropped.
 */
#include "mainwindow/debug/BreakpointControl.h"

#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/debug/BreakpointLineTexts.h"
#include "mainwindow/debug/DebugBusyCheck.h"
#include "module/ErrorCodes.h"
#include "module/OrvanDebugger.h"
#include "platform/ExactCaseFileInfo.h"
#include "views/OrvanViewBreakpoints.h"

#include <algorithm>
#include <climits>

namespace {

int markerFor(const Breakpoint &breakpoint)
{
    // The marker follows the enabled state, so a change of that state needs a new marker, not just
    // a new flag.
    return breakpoint.isEnabled() ? OrvanEditor::BreakpointMarker : OrvanEditor::DisabledBreakpointMarker;
}

} // namespace

BreakpointControl::BreakpointControl(OrvanIDE &window, ControlState &control, DockViews &docks,
                                     OrvanDebugger &debugger)
    : m_window(window)
    , m_control(control)
    , m_docks(docks)
    , m_debugger(debugger)
{
}

bool BreakpointControl::sessionActive() const
{
    return m_debugger.isDebugInfoValid();
}

bool BreakpointControl::refusedAsBusy()
{
    return DebugBusyCheck::refused(m_window, m_control, m_debugger, false);
}

void BreakpointControl::resendWhen(bool concernsProgram)
{
    // Outside a session the change simply stays in the list.
    if (concernsProgram && sessionActive())
        m_window.sendBreakpoints(DebugOperation::BreakpointUpdate);
}

void BreakpointControl::refillView()
{
    // The view is looked up on each call and may be null; the list stays the source from which it
    // is filled.
    if (OrvanViewBreakpoints *view = m_docks.breakpointsView())
        view->setBreakpoints(m_control.breakpoints);
}

void BreakpointControl::updateViewCheckStates()
{
    if (OrvanViewBreakpoints *view = m_docks.breakpointsView())
        view->updateCheckStates(m_control.breakpoints);
}

OrvanEditor *BreakpointControl::editorOfFile(const QFileInfo &file) const
{
    // Callers take null to mean that the file is not open and that there is no marker to handle.
    return m_window.findEditorIndex(nativeFilePath(file));
}

void BreakpointControl::toggleBreakpointAt(OrvanEditor *editor, int line, const ExactCaseFileInfo &file,
                                           quint32 passCount)
{
    if (refusedAsBusy())
        return;
    // The probe holds just file and line, which is what the search goes by; it also serves as the
    // base of a new entry.
    const Breakpoint probe(file, line);
    const int found = m_control.breakpoints.indexOf(probe);
    if (found < 0) {
        Breakpoint breakpoint = probe;
        breakpoint.setLineText(BreakpointLineTexts::lineText(editor, line));
        // A pass count of 0 is stored as 1.
        breakpoint.setPassCount(passCount == 0 ? 1 : passCount);
        if (sessionActive()) {
            m_debugger.resolveLocation(breakpoint);
            // A line without code would be sent with address 0; it waits inactive instead.
            if (!breakpoint.hasAddress()) {
                breakpoint.setEnabled(false);
                m_window.logInfo(OrvanIDE::tr("Breakpoint cannot be set and changed to inactive state."), true, 1);
            }
        }
        // Comes after the address check, because markerFor must see the final enabled state.
        // Without an editor the entry is kept, but gets no marker handle.
        if (editor)
            breakpoint.setMarkerHandle(editor->addMarker(line, markerFor(breakpoint), 0));
        // Appended before the view is told, as the row number passed on is the entry's index in
        // the list: the fourth breakpoint is row 3.
        m_control.breakpoints.append(breakpoint);
        if (OrvanViewBreakpoints *view = m_docks.breakpointsView())
            view->addBreakpointRow(breakpoint, m_control.breakpoints.size() - 1);
        // A new breakpoint that is inactive or unresolved changes nothing for the module, so it
        // causes no transfer.
        resendWhen(breakpoint.isResolved() && breakpoint.isEnabled());
        return;
    }
    // A copy, since it is still needed after the list has dropped the entry.
    const Breakpoint removed = m_control.breakpoints.at(found);
    if (editor) {
        // Every equal entry loses its marker, because removeAll below takes all of them out and
        // their handles with them.
        for (const Breakpoint &entry : qAsConst(m_control.breakpoints)) {
            if (entry == removed && entry.markerHandle() >= 0)
                editor->markerDeleteHandle(entry.markerHandle());
        }
    }
    m_control.breakpoints.removeAll(removed);
    refillView();
    resendWhen(removed.isResolved());
}

void BreakpointControl::toggleInCurrentEditor(int line)
{
    OrvanEditor *editor = m_window.currentEditor();
    if (!editor)
        return;
    // A negative line stands for the cursor's line; the column is fetched only because the call
    // delivers both.
    if (line < 0) {
        int index;
        editor->getCursorPosition(&line, &index);
    }
    toggleBreakpointAt(editor, line, ExactCaseFileInfo(editor->fileName()), 1);
}

int BreakpointControl::findBreakpoint(const QFileInfo &file, int line) const
{
    // Temporary run-to-cursor entries are passed over, so the callers cannot change one in place
    // of the user's own breakpoint. The first match wins; -1 means none.
    for (int i = 0; i < m_control.breakpoints.size(); ++i) {
        const Breakpoint &entry = m_control.breakpoints.at(i);
        if (!entry.isRunToCursor() && entry.line() == line && entry.file() == file)
            return i;
    }
    return -1;
}

void BreakpointControl::setBreakpointCount(OrvanEditor *editor, int line)
{
    if (!editor || refusedAsBusy())
        return;
    const ExactCaseFileInfo file(editor->fileName());
    const int index = findBreakpoint(file, line);
    // A line without a breakpoint starts the question at 1.
    const quint32 current = index >= 0 ? m_control.breakpoints.at(index).passCount() : 1;
    int count = 0;
    // The question works with int, so a larger stored count is capped: 4294967295 is offered as
    // 2147483647 instead of turning negative in the cast. If the question is declined, nothing
    // changes.
    if (!m_window.askPassCount(static_cast<int>(qMin<quint32>(current, INT_MAX)), count))
        return;
    if (index < 0)
        toggleBreakpointAt(editor, line, file, static_cast<quint32>(count));
    else
        setBreakpointPassCounts({index}, static_cast<quint32>(count));
}

void BreakpointControl::setBreakpointCountIndices(const QList<int> &indices)
{
    if (refusedAsBusy())
        return;
    // Indices out of range and temporary entries are dropped first, so that the user is not asked
    // when there is nothing to set.
    QList<int> counted;
    for (int index : indices) {
        if (index >= 0 && index < m_control.breakpoints.size() && !m_control.breakpoints.at(index).isRunToCursor())
            counted << index;
    }
    if (counted.isEmpty())
        return;
    // The count offered is that of the entry standing first in the list, not the first one
    // selected: for indices 5 and 2 it is the count of entry 2.
    const int lowest = *std::min_element(counted.cbegin(), counted.cend());
    int count = 0;
    if (m_window.askPassCount(static_cast<int>(qMin<quint32>(m_control.breakpoints.at(lowest).passCount(), INT_MAX)),
                              count))
        setBreakpointPassCounts(counted, static_cast<quint32>(count));
}

// Does no busy check of its own; the callers in this class do it before they ask for the count.
void BreakpointControl::setBreakpointPassCounts(const QList<int> &indices, quint32 count)
{
    bool changed = false;
    bool concernsProgram = false;
    for (int index : indices) {
        if (index < 0 || index >= m_control.breakpoints.size())
            continue;
        Breakpoint &entry = m_control.breakpoints[index];
        // An entry that already has the count is not a change, so setting the same value again
        // neither refills the view nor starts a transfer.
        if (entry.isRunToCursor() || entry.passCount() == count)
            continue;
        entry.setPassCount(count);
        changed = true;
        // One active, resolved entry is enough for a resend; later entries cannot reset the flag.
        concernsProgram = concernsProgram || (entry.isResolved() && entry.isEnabled());
    }
    if (!changed)
        return;
    refillView();
    resendWhen(concernsProgram);
}

// Expects an index within the list and an editor that is not null; the callers check both. The
// result tells them whether the entry is resolved, so that they can resend once after all their
// changes.
bool BreakpointControl::setBreakpointActive(OrvanEditor *editor, int index, bool active)
{
    Breakpoint &entry = m_control.breakpoints[index];
    entry.setEnabled(active);
    // The old marker goes first, since its handle is overwritten by that of the new one.
    if (entry.markerHandle() >= 0)
        editor->markerDeleteHandle(entry.markerHandle());
    entry.setMarkerHandle(editor->addMarker(entry.line(), markerFor(entry), 0));
    return entry.isResolved();
}

void BreakpointControl::enableDisableBreakpointLine(OrvanEditor *editor, int line)
{
    // While a transfer runs the change could not be sent: the module would keep stopping at a
    // breakpoint shown as inactive.
    if (!editor || refusedAsBusy()) {
        // Sets the boxes back to what the list says, in case the user's click already changed one.
        updateViewCheckStates();
        return;
    }
    const int index = findBreakpoint(ExactCaseFileInfo(editor->fileName()), line);
    // The index test stands first, so a line without a breakpoint never reaches
    // setBreakpointActive.
    const bool resolved = index >= 0 && setBreakpointActive(editor, index, !m_control.breakpoints.at(index).isEnabled());
    updateViewCheckStates();
    resendWhen(resolved);
}

void BreakpointControl::enableDisableBreakpointIndices(const QList<int> &indices, bool setActive)
{
    if (refusedAsBusy()) {
        updateViewCheckStates();
        return;
    }
    bool concernsProgram = false;
    for (int index : indices) {
        if (index < 0 || index >= m_control.breakpoints.size())
            continue;
        const Breakpoint &entry = m_control.breakpoints.at(index);
        // A breakpoint of a closed file keeps its state: it has no marker to show another one.
        OrvanEditor *editor = entry.isRunToCursor() ? nullptr : editorOfFile(entry.file());
        // Entries already in the wanted state are skipped, so they keep their marker and cause no
        // resend.
        if (!editor || entry.isEnabled() == setActive)
            continue;
        // The call stands left of the "||" on purpose: the other way round, the first resolved
        // entry would short-circuit the call for all later ones and leave them unchanged.
        concernsProgram = setBreakpointActive(editor, index, setActive) || concernsProgram;
    }
    updateViewCheckStates();
    resendWhen(concernsProgram);
}

void BreakpointControl::enableDisableAllBreakpoints(bool setActive)
{
    // Temporary entries are listed too; the method called below skips them.
    QList<int> all;
    for (int i = 0; i < m_control.breakpoints.size(); ++i)
        all << i;
    enableDisableBreakpointIndices(all, setActive);
}

void BreakpointControl::removeBreakpoints(const QList<int> &indices)
{
    if (refusedAsBusy())
        return;
    // Taken out by value first: a second entry of the same line would otherwise shift the
    // indices still to come.
    QList<Breakpoint> removed;
    for (int index : indices) {
        if (index >= 0 && index < m_control.breakpoints.size())
            removed << m_control.breakpoints.at(index);
    }
    bool concernsProgram = false;
    for (const Breakpoint &gone : qAsConst(removed)) {
        if (OrvanEditor *editor = editorOfFile(gone.file())) {
            for (const Breakpoint &entry : qAsConst(m_control.breakpoints)) {
                if (entry == gone && entry.markerHandle() >= 0)
                    editor->markerDeleteHandle(entry.markerHandle());
            }
        }
        // Removes every equal entry at once. If two of them were selected, the second pass finds
        // nothing left and does no harm.
        m_control.breakpoints.removeAll(gone);
        // An inactive entry counts as well, as long as it is resolved.
        concernsProgram = concernsProgram || gone.isResolved();
    }
    refillView();
    resendWhen(concernsProgram);
}

void BreakpointControl::removeAllBreakpoints()
{
    // With no session there is no answer to wait for, so the slot is called directly with success
    // and clears the list at once.
    if (!sessionActive()) {
        slotAllBreakpointsCleared(0);
        return;
    }
    // The clear's answer would also reach a running transfer's slots.
    if (refusedAsBusy())
        return;
    // Connected before the command is given, so that its answer cannot be missed.
    connect(&m_debugger, &OrvanDebugger::signalCommandReady, this, &BreakpointControl::slotAllBreakpointsCleared);
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &BreakpointControl::slotClearAllBreakpointsTimeout);
    const int result = m_debugger.clearAllBreakpoints();
    // The command was not accepted. The connections are taken back at once, or the answer to some
    // later command would empty the list.
    if (result != 0) {
        disconnectClear();
        m_window.logInfo(ErrorCodes::errorText(result), true, 1);
    }
}

void BreakpointControl::disconnectClear()
{
    // Mirrors the two connects in removeAllBreakpoints. Disconnecting what is not connected does
    // nothing, which the direct call without a session relies on.
    disconnect(&m_debugger, &OrvanDebugger::signalCommandReady, this, &BreakpointControl::slotAllBreakpointsCleared);
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this,
               &BreakpointControl::slotClearAllBreakpointsTimeout);
}

void BreakpointControl::slotAllBreakpointsCleared(int err)
{
    // First of all, on success and failure alike: these signals also report other commands, and a
    // connection left over would treat the next answer as a finished clear.
    disconnectClear();
    // On an error the list, the markers and the view stay as they are, so the user can try again.
    if (err != 0) {
        m_window.logInfo(OrvanIDE::tr("Error: Clear breakpoints"), true, 2);
        return;
    }
    for (OrvanEditor *editor : m_window.allEditors()) {
        editor->markerDeleteAll(OrvanEditor::BreakpointMarker);
        editor->markerDeleteAll(OrvanEditor::DisabledBreakpointMarker);
    }
    m_control.breakpoints.clear();
    refillView();
}

void BreakpointControl::slotClearAllBreakpointsTimeout(const QString &error, bool timeout)
{
    // A timeout is handled as a failed clear; the slot only tests for a value other than 0.
    Q_UNUSED(error)
    Q_UNUSED(timeout)
    slotAllBreakpointsCleared(1);
}

void BreakpointControl::goToBreakpoint(int index)
{
    if (index < 0 || index >= m_control.breakpoints.size())
        return;
    // A copy rather than a reference, so that it stays valid even if the list changes while the
    // file is being opened.
    const Breakpoint entry = m_control.breakpoints.at(index);
    const QString path = nativeFilePath(entry.file());
    const int tab = m_window.findEditorForFile(path);
    // A file already open in the current tab widget is only brought to the front, with the line at
    // the top and the cursor in column 0.
    if (tab >= 0 && m_window.currentTabWidget()->count() > 0) {
        m_window.currentTabWidget()->setCurrentIndex(tab);
        if (OrvanEditor *editor = m_window.editorAtCurrentView(tab)) {
            editor->setFirstVisibleLine(entry.line());
            editor->setCursorPosition(entry.line(), 0);
            editor->setFocus();
        }
        return;
    }
    if (m_window.loadFile(path, entry.line()))
        return;
    // Asked only after loading has failed. The deletion goes through removeBreakpoints and can
    // therefore still be refused as busy.
    if (m_window.askUser(QMessageBox::Critical, OrvanIDE::tr("Could not open file"),
                         OrvanIDE::tr("Could not open file \"%1\"\nDelete breakpoint?\n").arg(path),
                         QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        removeBreakpoints({index});
}

void BreakpointControl::followEditedLines(OrvanEditor *editor)
{
    if (!editor || m_control.breakpoints.isEmpty())
        return;
    const ExactCaseFileInfo file(editor->fileName());
    QList<Breakpoint> kept;
    bool changed = false;
    // Each entry is taken as a copy and collected in "kept"; the list itself is replaced in one
    // step after the loop.
    for (Breakpoint entry : qAsConst(m_control.breakpoints)) {
        // Entries of other files, temporary ones and those whose marker is gone keep their line.
        const int line = entry.isRunToCursor() || entry.markerHandle() < 0 || entry.file() != file
                             ? -1
                             : editor->markerLine(entry.markerHandle());
        if (line < 0) {
            kept << entry;
            continue;
        }
        if (line != entry.line()) {
            entry.setLine(line);
            changed = true;
        }
        auto met = std::find_if(kept.begin(), kept.end(), [&](const Breakpoint &earlier) {
            return earlier == entry && earlier.markerHandle() != entry.markerHandle();
        });
        if (met == kept.end()) {
            kept << entry;
            continue;
        }
        // Two markers met on one line: one breakpoint stays there, an active one before an
        // inactive one, else the earlier.
        changed = true;
        // If the kept entry is inactive and this one active, this one takes over its place in the
        // list. In the other cases this one is dropped. Either way the loser's marker is deleted,
        // so one marker remains.
        if (entry.isEnabled() && !met->isEnabled()) {
            editor->markerDeleteHandle(met->markerHandle());
            *met = entry;
        } else {
            editor->markerDeleteHandle(entry.markerHandle());
        }
    }
    m_control.breakpoints = kept;
    // The text update comes after the list was replaced, as it works on that list. It refills the
    // view itself when a text changed, so a refill is due here only if it did not and a line
    // moved.
    if (!updateBreakpointLineTexts() && changed)
        refillView();
}

void BreakpointControl::restoreBreakpointMarkers(OrvanEditor *editor)
{
    if (!editor)
        return;
    // A reload replaces the text, and the markers of the old text pile up on its first line.
    editor->markerDeleteAll(OrvanEditor::BreakpointMarker);
    editor->markerDeleteAll(OrvanEditor::DisabledBreakpointMarker);
    const ExactCaseFileInfo file(editor->fileName());
    bool removed = false;
    // The index advances only for entries that stay: after removeAt(2) the former entry 3 stands
    // at 2 and must be looked at next.
    for (int i = 0; i < m_control.breakpoints.size();) {
        Breakpoint &entry = m_control.breakpoints[i];
        if (entry.isRunToCursor() || entry.file() != file) {
            ++i;
            continue;
        }
        // Lines count from 0, so in a text of 10 lines the last valid one is 9. A breakpoint
        // beyond the end of the reloaded text is removed.
        if (entry.line() < 0 || entry.line() >= editor->lines()) {
            m_control.breakpoints.removeAt(i);
            removed = true;
            continue;
        }
        // The stored handle belonged to a marker deleted above and is replaced without being used
        // again.
        entry.setMarkerHandle(editor->addMarker(entry.line(), markerFor(entry), 0));
        ++i;
    }
    if (!updateBreakpointLineTexts() && removed)
        refillView();
}

void BreakpointControl::moveBreakpointsToFile(const QString &oldName, const QString &newName)
{
    const ExactCaseFileInfo oldFile(oldName);
    const ExactCaseFileInfo newFile(newName);
    for (Breakpoint &entry : m_control.breakpoints) {
        if (entry.file() != oldFile)
            continue;
        // The entry is rebuilt for the new file and its properties are copied one by one; a
        // property added to Breakpoint must be copied here too, or it is lost when a file is saved
        // under another name. The address is not among those copied.
        Breakpoint moved(newFile, entry.line());
        moved.setEnabled(entry.isEnabled());
        moved.setPassCount(entry.passCount());
        moved.setMarkerHandle(entry.markerHandle());
        moved.setRunToCursor(entry.isRunToCursor());
        moved.setLineText(entry.lineText());
        entry = moved;
    }
    refillView();
}

bool BreakpointControl::updateBreakpointLineTexts()
{
    const bool changed = BreakpointLineTexts::update(m_control.breakpoints, m_window.allEditors());
    // Refills only on a real change, and tells the caller so that the view is not filled twice.
    if (changed)
        refillView();
    return changed;
}

void BreakpointControl::breakpointsViewVisibilityChanged(bool visible)
{
    // Brings the texts up to date at the moment the view appears.
    if (visible && m_docks.breakpointsView())
        updateBreakpointLineTexts();
}

void BreakpointControl::slotBreakpointsDeactivated(const QList<int> &indices)
{
    // Deactivating removes no entry, so the indices stay valid throughout the loop, and one update
    // of the boxes at the end is enough.
    for (int index : indices)
        deactivateBreakpoint(index);
    updateViewCheckStates();
}

void BreakpointControl::deactivateBreakpoint(int index)
{
    if (index < 0 || index >= m_control.breakpoints.size())
        return;
    Breakpoint &entry = m_control.breakpoints[index];
    // Set even when the file is not open, unlike in enableDisableBreakpointIndices. Only the
    // marker depends on an editor, and nothing is sent to the module from here.
    entry.setEnabled(false);
    if (OrvanEditor *editor = entry.isRunToCursor() ? nullptr : editorOfFile(entry.file())) {
        if (entry.markerHandle() >= 0)
            editor->markerDeleteHandle(entry.markerHandle());
        entry.setMarkerHandle(editor->addMarker(entry.line(), OrvanEditor::DisabledBreakpointMarker, 0));
    }
}

bool BreakpointControl::removeRunToCursorBreakpoints()
{
    // The size before and after tells whether a temporary entry was there. The others keep their
    // order, but their indices may shift; view and markers are not touched here.
    const int before = m_control.breakpoints.size();
    m_control.breakpoints.erase(std::remove_if(m_control.breakpoints.begin(), m_control.breakpoints.end(),
                                               [](const Breakpoint &entry) { return entry.isRunToCursor(); }),
                                m_control.breakpoints.end());
    return m_control.breakpoints.size() != before;
}
