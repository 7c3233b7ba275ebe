/*
 * Walks the breakpoint list through the module as a chain of slots driven by the debugger's
 * answers. begin claims the single running transfer, each stage swaps the answer connections for
 * its own pair before sending, and end releases the claim and reports. The cursor
 * m_nextBreakpointIndex carries the place in the list from one answer to the next. A request
 * turned down at once goes through refused, while failed answers are turned into error numbers for
 * the normal slots.
 */
#include "mainwindow/debug/BreakpointTransfer.h"

#include "app/settings/IdeSettings.h"
#include "mainwindow/OrvanIDE.h"
#include "module/ErrorCodes.h"
#include "module/OrvanDebugger.h"

namespace {

// Only a line that has code on the module is set: address 0 would be a breakpoint nowhere.
bool sendable(const Breakpoint &breakpoint)
{
    return breakpoint.isEnabled() && breakpoint.isResolved() && breakpoint.hasAddress() && breakpoint.address() != 0;
}

} // namespace

BreakpointTransfer::BreakpointTransfer(OrvanDebugger &debugger, ControlState &control, const IdeSettings &settings)
    : m_debugger(debugger)
    , m_control(control)
    , m_settings(settings)
{
}

template <typename Ready, typename Failed>
void BreakpointTransfer::connectAnswers(Ready ready, Failed failed)
{
    // The same two signals serve every stage, so the previous pair has to be disconnected first;
    // otherwise the old slot would run on the new answer too.
    connect(&m_debugger, &OrvanDebugger::signalCommandReady, this, ready);
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, failed);
}

void BreakpointTransfer::disconnectAnswers()
{
    // A null slot removes whichever pair of this object is connected, so no stage has to name its
    // own.
    disconnect(&m_debugger, &OrvanDebugger::signalCommandReady, this, nullptr);
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, nullptr);
}

bool BreakpointTransfer::begin(DebugOperation operation)
{
    // The refused caller gets its own ended signal, while the pending operation of the running
    // transfer stays untouched.
    if (m_running) {
        emit signalLogInfo(OrvanIDE::translatedText(12), true, 1);
        emit signalTransferEnded(operation, false);
        return false;
    }
    m_running = true;
    m_control.pendingDebugOperation = operation;
    emit signalTransferStarted();
    return true;
}

void BreakpointTransfer::abort()
{
    if (!m_running)
        return;
    disconnectAnswers();
    end(false);
}

void BreakpointTransfer::sendWithoutClear(DebugOperation operation)
{
    if (begin(operation))
        slotStartDebugSessionBreakpointsCleared(0);
}

void BreakpointTransfer::sendBreakpoints(DebugOperation operation)
{
    if (!begin(operation))
        return;
    connectAnswers(&BreakpointTransfer::slotStartDebugSessionBreakpointsCleared,
                   &BreakpointTransfer::slotStartDebugSessionClearBreakpointsTimeout);
    if (const int result = m_debugger.clearAllBreakpoints(); result != 0)
        refused(result);
}

void BreakpointTransfer::refused(int result)
{
    disconnectAnswers();
    emit signalLogInfo(
        OrvanIDE::tr("The breakpoints could not be sent to the module. (%1)").arg(ErrorCodes::errorText(result)), true,
        1);
    end(false);
}

void BreakpointTransfer::end(bool completed)
{
    // The operation is copied and the state freed before the signal, so a receiver called directly
    // from it can begin the next transfer.
    const DebugOperation operation = m_control.pendingDebugOperation;
    m_control.pendingDebugOperation = DebugOperation::None;
    m_running = false;
    emit signalTransferEnded(operation, completed);
}

void BreakpointTransfer::deactivated(const QList<int> &indices, const QString &message)
{
    emit signalLogInfo(message.arg(indices.size()), true, 1);
    emit signalBreakpointsDeactivated(indices);
}

void BreakpointTransfer::slotStartDebugSessionClearBreakpointsTimeout(const QString &error, bool timeout)
{
    Q_UNUSED(error)
    Q_UNUSED(timeout)
    slotStartDebugSessionBreakpointsCleared(1);
}

void BreakpointTransfer::slotStartDebugSessionBreakpointsCleared(int err)
{
    disconnectAnswers();
    if (err != 0) {
        emit signalLogInfo(OrvanIDE::tr("Error: Clear breakpoints"), true, 2);
        // Ending first means that a stop which calls abort finds nothing running and does not
        // report a second end.
        end(false);
        emit signalStopDebugSession();
        return;
    }
    // The session ended while the module cleared its table: nothing is left to send to.
    if (!m_debugger.isDebugInfoValid()) {
        end(false);
        return;
    }
    QList<int> withoutCode;
    for (int i = 0; i < m_control.breakpoints.size(); ++i) {
        Breakpoint &breakpoint = m_control.breakpoints[i];
        m_debugger.resolveLocation(breakpoint);
        // An enabled entry that did not resolve stays enabled; sendable merely passes over it.
        if (breakpoint.isEnabled() && breakpoint.isResolved() && !breakpoint.hasAddress()) {
            breakpoint.setEnabled(false);
            withoutCode << i;
        }
    }
    if (!withoutCode.isEmpty())
        deactivated(withoutCode, OrvanIDE::tr("%1 breakpoint(s) cannot be set and changed to inactive state."));
    // A good answer to the runtime-error request enters slotSetBreakpointRecursive with 0 and so
    // sends the first breakpoint.
    m_nextBreakpointIndex = 0;
    connectAnswers(&BreakpointTransfer::slotSetBreakpointRecursive, &BreakpointTransfer::slotSetBreakpointFailed);
    const int result =
        m_settings.stopOnRuntimeError ? m_debugger.setBreakOnRuntimeError() : m_debugger.clearBreakOnRuntimeError();
    if (result != 0)
        refused(result);
}

void BreakpointTransfer::slotSetBreakpointFailed(const QString &quitStr, bool timeout)
{
    Q_UNUSED(quitStr)
    slotSetBreakpointRecursive(timeout ? 1 : 2);
}

// Error 0 goes on to the next entry, 2 is a refusal by the module, anything else ends as a
// timeout. With three entries and the second disabled, the first answer sends entry 0, the next
// skips 1 and sends 2, and the one after that moves on to enableStep.
void BreakpointTransfer::slotSetBreakpointRecursive(int err)
{
    if (err == 0) {
        while (m_nextBreakpointIndex < m_control.breakpoints.size()) {
            const Breakpoint &breakpoint = m_control.breakpoints.at(m_nextBreakpointIndex++);
            if (!sendable(breakpoint))
                continue;
            if (const int result = m_debugger.setBreakpoint(breakpoint.address(), breakpoint.passCount()); result != 0)
                refused(result);
            return;
        }
        enableStep();
        return;
    }
    if (err == 2) {
        // The module takes no more: the one it refused and those after it wait inactive, the
        // ones already set stay set.
        QList<int> left;
        // The index already points past the refused entry: after entry 4 was sent it is 5, so the
        // loop starts at 4. qMax covers a refusal of the runtime-error request, when the index is
        // still 0.
        for (int i = qMax(0, m_nextBreakpointIndex - 1); i < m_control.breakpoints.size(); ++i) {
            Breakpoint &breakpoint = m_control.breakpoints[i];
            if (breakpoint.isResolved() && breakpoint.isEnabled() && !breakpoint.isRunToCursor()) {
                breakpoint.setEnabled(false);
                left << i;
            }
        }
        deactivated(left, OrvanIDE::tr("Maximum number of breakpoints reached. %1 breakpoint(s) changed to "
                                       "inactive state."));
        enableStep();
        return;
    }
    disconnectAnswers();
    emit signalLogInfo(OrvanIDE::tr("Communication error: Timeout"), true, 2);
    end(false);
    emit signalStopDebugSession();
}

void BreakpointTransfer::enableStep()
{
    disconnectAnswers();
    connectAnswers(&BreakpointTransfer::slotEnableBreakpointsFinished,
                   &BreakpointTransfer::slotEnableBreakpointsFailed);
    if (const int result = m_debugger.enableBreakpoints(); result != 0)
        refused(result);
}

void BreakpointTransfer::slotEnableBreakpointsFailed(const QString &error, bool timeout)
{
    Q_UNUSED(error)
    Q_UNUSED(timeout)
    slotEnableBreakpointsFinished(1);
}

void BreakpointTransfer::slotEnableBreakpointsFinished(int err)
{
    disconnectAnswers();
    // A failed enable is logged, yet the transfer still counts as completed.
    if (err != 0)
        emit signalLogInfo(OrvanIDE::tr("Communication error: Breakpoints not enabled."), true, 2);
    end(true);
}
