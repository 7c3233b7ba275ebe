/*
 * Drives the program on the module and turns the module's answers and stop events into program
 * state, enabled actions and the marker in the editor. A request connects its result slots, calls
 * the debugger and, if the call is refused, undoes the connections and state at once; otherwise a
 * finished or failed signal does so later. Reset, restart and run to cursor take two stages: they
 * start a breakpoint transfer, and transferEnded() carries on from there. ControlState holds the
 * step flags shared with other parts of the window, while m_programRunning is kept here and set
 * through setProgramState().
 */
#include "mainwindow/debug/RunControl.h"

#include "app/settings/IdeSettings.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/StatusIndicators.h"
#include "mainwindow/debug/BreakpointControl.h"
#include "mainwindow/debug/BreakpointTransfer.h"
#include "mainwindow/debug/DebugBusyCheck.h"
#include "module/ErrorCodes.h"
#include "module/OrvanDebugger.h"
#include "module/SerialConnection.h"
#include "platform/ExactCaseFileInfo.h"
#include "ui_OrvanIDE.h"
#include "views/OrvanViewMemory.h"
#include "views/OrvanViewString.h"
#include "views/OrvanViewVariableWatch.h"

#include <QFileInfo>

namespace {

// In milliseconds. Each step reads it when it starts the watchdog, so a change counts from the
// next step on.
int stepWatchdogInterval = 1000;

} // namespace

RunControl::RunControl(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger, SerialConnection &serial,
                       ControlState &control,
                       StatusIndicators &status, DockViews &docks, BreakpointControl &breakpoints,
                       BreakpointTransfer &transfer, IdeSettings &settings)
    : m_window(window)
    , m_ui(ui)
    , m_debugger(debugger)
    , m_serial(serial)
    , m_control(control)
    , m_status(status)
    , m_docks(docks)
    , m_breakpoints(breakpoints)
    , m_transfer(transfer)
    , m_settings(settings)
    , m_pointer(window, ui, control, docks)
{
    // Single shot, so a long step is reported once and not again after each interval.
    m_stepWatchdog.setSingleShot(true);
    connect(&m_stepWatchdog, &QTimer::timeout, this, &RunControl::slotStepTakesLong);
    // The module's stop events and positions come whenever it stops, not only after a request of
    // this room, so they stay connected as long as the window lives.
    connect(&m_debugger, &OrvanDebugger::signalProgramPaused, this, &RunControl::slotProgramPaused);
    connect(&m_debugger, &OrvanDebugger::signalBreakpointOccurred, this, &RunControl::slotBreakpointOccurred);
    connect(&m_debugger, &OrvanDebugger::signalBreakOnRuntimeErrorOccurred, this,
            &RunControl::slotBreakOnRuntimeErrorOccurred);
    connect(&m_debugger, &OrvanDebugger::signalBasicInstructionPointerChanged, this,
            &RunControl::slotBasicInstructionPointerChanged);
}

void RunControl::setStepWatchdogInterval(int msecs)
{
    stepWatchdogInterval = msecs;
}

// Results 1 and 9 share one text of the window; the other codes are looked up in ErrorCodes.
QString RunControl::refusalText(int result)
{
    return result == 1 || result == 9 ? OrvanIDE::translatedText(12) : ErrorCodes::errorText(result);
}

// True means refused, so callers return on it. The order matters for the message: without a
// session neither the port nor a busy debugger is looked at, and a closed port is told through
// signalLinkLost() before the busy check runs.
bool RunControl::checkDebugSession()
{
    if (!m_debugger.isDebugInfoValid()) {
        m_window.logInfo(OrvanIDE::tr("No active debug session."), true, 2);
        return true;
    }
    return linkLost() || DebugBusyCheck::refused(m_window, m_control, m_debugger, true);
}

bool RunControl::linkLost()
{
    if (m_serial.isOpen())
        return false;
    emit signalLinkLost();
    return true;
}

// The null slot drops whatever slot of this object is connected to these three signals, the step's
// failure slot included. The stop events connected in the constructor are other signals and stay.
void RunControl::disconnectRequests()
{
    disconnect(&m_debugger, &OrvanDebugger::signalStartProgramReady, this, nullptr);
    disconnect(&m_debugger, &OrvanDebugger::signalWasReset, this, nullptr);
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, nullptr);
}

void RunControl::step(Step kind)
{
    if (checkDebugSession())
        return;
    // Variable reads still waiting in the window are dropped before the program moves on.
    m_window.clearVariableReadQueue();
    // Step, run and reset share signalFinalTimeout, each with a slot of its own. The connection is
    // made before the request so that no failure is missed, and it is unique so that a repeated
    // step does not log one failure twice.
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &RunControl::slotStepFailed, Qt::UniqueConnection);
    const int result = kind == Step::Into   ? m_debugger.debugStepAll()
                       : kind == Step::Over ? m_debugger.debugStepOver()
                                            : m_debugger.debugStepTask();
    // Called for a refused step too: startStep() then takes back the state and the connection made
    // above.
    startStep(result);
    if (result != 0)
        m_window.logInfo(OrvanIDE::tr("The step could not be executed. (%1)").arg(refusalText(result)), true, 1);
}

void RunControl::startStep(int result)
{
    // Set before a refusal is handled, because stopStepTimer() disconnects the failure slot only
    // while this flag is set. With the order reversed, a refused step would leave its connection
    // behind.
    m_control.stepping = true;
    m_stepWatchdog.start(stepWatchdogInterval);
    updateDebugActions();
    if (result != 0)
        stopStepTimer();
}

// Unlike step(), this makes no busy check and leaves the variable queue alone; without valid debug
// information it does nothing and logs nothing.
void RunControl::firstStep()
{
    if (!m_debugger.isDebugInfoValid())
        return;
    // The program counts as stopped before the step is sent, so a refused step leaves the label at
    // "Stopped".
    setProgramState(2);
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &RunControl::slotStepFailed, Qt::UniqueConnection);
    const int result = m_debugger.debugStepAll();
    startStep(result);
    if (result != 0)
        m_window.logInfo(OrvanIDE::tr("The first step could not be executed. (%1)").arg(refusalText(result)), true, 1);
}

void RunControl::slotStepFailed(const QString &error, bool timeout)
{
    Q_UNUSED(timeout)
    stopStepTimer();
    m_window.logInfo(OrvanIDE::tr("The step could not be executed. (%1)").arg(ErrorCodes::moduleErrorText(error)), true,
                     2);
}

// The common end of a step, whether it succeeded, failed, was refused or was cut short. It may be
// called with no step under way, as the stop events do; then it only refreshes the actions.
void RunControl::stopStepTimer()
{
    if (m_control.stepping) {
        m_control.stepping = false;
        m_stepWatchdog.stop();
        disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &RunControl::slotStepFailed);
        // The watchdog had set the state to running while the step waited; this sets it back to
        // stopped. A step that ended within the interval never changed the state and needs no such
        // return.
        if (m_control.waitingForTask) {
            m_control.waitingForTask = false;
            setProgramState(2);
        }
    }
    updateDebugActions();
}

void RunControl::slotStepTakesLong()
{
    // The step may have ended just as the timer ran out, and then there is nothing to report. A
    // closed port is told as a lost link instead of a waiting task.
    if (!m_control.stepping || linkLost())
        return;
    // The step itself goes on: stepping stays set and the failure slot stays connected. Only the
    // display changes, to "Running: waiting for the task", and the old position is cleared because
    // the program may leave it at any time.
    m_control.waitingForTask = true;
    clearInstructionPointer();
    setProgramState(1, OrvanIDE::tr("waiting for the task"));
    m_window.logInfo(OrvanIDE::tr("The step is being executed as soon as the task runs its next instruction. In an "
                                  "interrupt task this can take a while. \"Pause\" stops the program right away."),
                     false, 1);
}

void RunControl::run()
{
    if (!checkDebugSession())
        runProgram();
}

// Starts without the session check, for callers that have made it already: run(), runToCursor()
// and the end of a run to cursor transfer.
void RunControl::runProgram()
{
    m_window.clearVariableReadQueue();
    connect(&m_debugger, &OrvanDebugger::signalStartProgramReady, this, &RunControl::slotRunFinished,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &RunControl::slotRunFailed, Qt::UniqueConnection);
    // Set before the start is confirmed, so the step and run actions are disabled while the answer
    // is awaited. A refusal below and slotRunFailed() both return to stopped.
    setProgramState(1);
    if (const int result = m_debugger.startProgram(); result != 0) {
        disconnectRequests();
        m_window.logInfo(OrvanIDE::tr("Orvan BASIC-Program not started. (%1)").arg(refusalText(result)), true, 2);
        setProgramState(2);
    }
}

void RunControl::slotRunFinished()
{
    disconnectRequests();
    m_window.logInfo(OrvanIDE::tr("Orvan BASIC-Program is running."), false, 0);
    // The marker goes only once the start is confirmed; after a failed start it still shows where
    // the program stands.
    clearInstructionPointer();
}

void RunControl::slotRunFailed(const QString &error)
{
    disconnectRequests();
    m_window.logInfo(OrvanIDE::tr("Orvan BASIC-Program not started. (%1)").arg(ErrorCodes::moduleErrorText(error)),
                     true, 2);
    setProgramState(2);
}

void RunControl::pause()
{
    // No busy check here, since a pause must get through while the program runs or a step waits.
    // The result comes through slotProgramPaused(), so no state changes yet.
    if (m_debugger.isDebugInfoValid() && linkLost())
        return;
    m_window.clearVariableReadQueue();
    if (const int result = m_debugger.pauseProgram(); result != 0)
        m_window.logInfo(OrvanIDE::tr("The program could not be paused. (%1)").arg(refusalText(result)), true, 1);
}

void RunControl::reset(bool restart)
{
    m_window.clearVariableReadQueue();
    // A reset may cut a step short. This has to come before checkDebugSession(), because the
    // step's queued commands could make the debugger count as busy and the reset would be refused.
    if (m_control.stepping) {
        m_debugger.clearQueue();
        // A breakpoint transfer queued behind the step went with it.
        m_transfer.abort();
        stopStepTimer();
    }
    if (checkDebugSession())
        return;
    // Both kinds send the same reset; the slots connected here decide whether the program is
    // started again afterwards.
    if (restart) {
        connect(&m_debugger, &OrvanDebugger::signalWasReset, this, &RunControl::slotResetRestartFinished,
                Qt::UniqueConnection);
        connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &RunControl::slotResetRestartFailed,
                Qt::UniqueConnection);
    } else {
        connect(&m_debugger, &OrvanDebugger::signalWasReset, this, &RunControl::slotResetFinished, Qt::UniqueConnection);
        connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &RunControl::slotResetFailed,
                Qt::UniqueConnection);
    }
    m_window.logInfo(OrvanIDE::translatedText(22), false, 0);
    if (const int result = m_debugger.reset(); result != 0) {
        // A refused request takes the same way as a reported failure, so the connections made
        // above are removed in one place.
        if (restart)
            slotResetRestartFailed(refusalText(result));
        else
            slotResetFailed(refusalText(result));
    }
}

void RunControl::resetFinished(DebugOperation operation)
{
    disconnectRequests();
    clearInstructionPointer();
    // Taken out before the transfer, so that a leftover target of an earlier run to cursor is not
    // sent to the module again. The operation is handed on and comes back in transferEnded().
    m_breakpoints.removeRunToCursorBreakpoints();
    // The module lost its breakpoints with the reset: they are set anew without a clear.
    m_transfer.sendWithoutClear(operation);
}

void RunControl::slotResetFinished()
{
    resetFinished(DebugOperation::Reset);
}

void RunControl::slotResetFailed(const QString &error)
{
    disconnectRequests();
    m_window.logInfo(OrvanIDE::tr("Orvan reset failed.") + QStringLiteral(" (%1)").arg(ErrorCodes::moduleErrorText(error)),
                     true, 2);
}

void RunControl::slotResetRestartFinished()
{
    resetFinished(DebugOperation::Restart);
}

void RunControl::slotResetRestartFailed(const QString &error)
{
    disconnectRequests();
    m_window.logInfo(OrvanIDE::tr("Orvan restart failed.") + QStringLiteral(" (%1)").arg(ErrorCodes::moduleErrorText(error)),
                     true, 2);
}

// Reached after the third stage of a restart: the reset, then the breakpoints, then the start that
// this slot confirms.
void RunControl::slotRestartFinished()
{
    disconnectRequests();
    m_window.logInfo(OrvanIDE::tr("Orvan BASIC-Program restarted."), false, 0);
    setProgramState(1);
}

// Second half of the operations that need their breakpoints on the module first. Only a completed
// transfer lets the program go on; after a failed one it is not started.
void RunControl::transferEnded(DebugOperation operation, bool completed)
{
    if (!completed) {
        // The reset went through but its breakpoints did not: the program stands at its start.
        if (operation == DebugOperation::Reset || operation == DebugOperation::Restart)
            setProgramState(2);
        // The target was put in the list just for this run, which will not take place now.
        if (operation == DebugOperation::RunToCursor)
            m_breakpoints.removeRunToCursorBreakpoints();
        updateDebugActions();
        return;
    }
    switch (operation) {
    case DebugOperation::Reset:
        m_window.logInfo(OrvanIDE::tr("Orvan resetted."), false, 0);
        setProgramState(2);
        // Sent after the reset and before the program moves again. With false, nothing is sent
        // while the setting is off.
        sendInterruptMode(false);
        if (OrvanViewMemory *view = m_docks.flashMemoryView())
            view->setInputsEnabled(true);
        if (OrvanViewString *view = m_docks.stringView())
            view->setInputsEnabled(true);
        // A reset ends with a single step, while a restart below starts the program instead.
        firstStep();
        break;
    case DebugOperation::Restart:
        sendInterruptMode(false);
        connect(&m_debugger, &OrvanDebugger::signalStartProgramReady, this, &RunControl::slotRestartFinished,
                Qt::UniqueConnection);
        connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &RunControl::slotRunFailed,
                Qt::UniqueConnection);
        if (const int result = m_debugger.startProgram(); result != 0) {
            disconnectRequests();
            m_window.logInfo(OrvanIDE::tr("Orvan BASIC-Program not started. (%1)").arg(refusalText(result)), true, 2);
            setProgramState(2);
        }
        break;
    case DebugOperation::RunToCursor:
        runProgram();
        break;
    default:
        break;
    }
    updateDebugActions();
}

// Runs to a temporary breakpoint at the cursor. The program does not start here in that case: the
// breakpoint is transferred first, and transferEnded() calls runProgram() when this succeeds.
void RunControl::runToCursor()
{
    if (checkDebugSession())
        return;
    m_window.clearVariableReadQueue();
    OrvanEditor *editor = m_window.currentEditor();
    if (!editor) {
        // Without an editor there is no target, and the request becomes a plain run.
        runProgram();
        return;
    }
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    Breakpoint target(ExactCaseFileInfo(editor->fileName()), line);
    // The mark lets removeRunToCursorBreakpoints() tell this breakpoint from the user's own ones
    // later.
    target.setRunToCursor(true);
    m_debugger.resolveLocation(target);
    // Two different misses: a file outside the project ends the request, while a line without
    // code, such as a comment, only gives a notice and the program runs without a target.
    if (!target.isResolved()) {
        m_window.logInfo(OrvanIDE::tr("Source file does not belong to the active project."), true, 2);
        return;
    }
    if (!target.hasAddress()) {
        m_window.logInfo(OrvanIDE::tr("No executable code at the current cursor position."), true, 1);
        runProgram();
        return;
    }
    // A breakpoint equal to the target is already in the list, so nothing is added or transferred.
    // It also stays after the stop, since no temporary entry was made.
    if (m_control.breakpoints.contains(target)) {
        runProgram();
        return;
    }
    m_control.breakpoints.append(target);
    m_transfer.sendBreakpoints(DebugOperation::RunToCursor);
}

void RunControl::slotProgramPaused()
{
    m_window.logInfo(OrvanIDE::tr("Orvan BASIC-Program is paused."), false, 0);
    setProgramState(2);
    stopStepTimer();
}

void RunControl::slotBreakpointOccurred()
{
    m_window.logInfo(OrvanIDE::tr("Breakpoint occurred."), false, 0);
    setProgramState(2);
    stopStepTimer();
}

void RunControl::slotBreakOnRuntimeErrorOccurred(int runtimeError)
{
    m_window.logInfo(OrvanIDE::tr("Orvan runtime error %1").arg(moduleRuntimeErrorText(runtimeError)), true, 2);
    // The label then reads "Stopped: runtime error".
    setProgramState(2, OrvanIDE::tr("runtime error"));
    stopStepTimer();
}

void RunControl::slotBasicInstructionPointerChanged(const QString &file, int line)
{
    clearInstructionPointer();
    showInstructionPointer(file, line - 1);
    // The watches read their expressions again at the stop, the watch first.
    if (m_settings.refreshWatch && m_control.instructionPointerLine >= 0) {
        for (OrvanViewVariableWatch *view : {m_docks.watchView(), m_docks.quickWatchView()}) {
            if (!view)
                continue;
            QVector<QString> expressions;
            for (const WatchEntry &entry : view->entries()) {
                // Rows without an expression have nothing to read and are left out.
                if (!entry.expression.isEmpty())
                    expressions << entry.expression;
            }
            m_window.refreshWatch(expressions, view);
        }
    }
    // The run to cursor is over at any stop, even one before its target. The module still holds
    // the temporary breakpoint, so the shortened list is sent when something was removed.
    if (m_breakpoints.removeRunToCursorBreakpoints())
        m_transfer.sendBreakpoints(DebugOperation::BreakpointUpdate);
    stopStepTimer();
}

void RunControl::showInstructionPointer(const QString &file, int line)
{
    m_pointer.show(file, line);
}

void RunControl::clearInstructionPointer()
{
    m_pointer.clear();
}

void RunControl::setEvaluationAvailable(bool available)
{
    m_pointer.setEvaluationAvailable(available);
}

void RunControl::sendInterruptMode(bool always)
{
    if (!m_debugger.isDebugInfoValid())
        return;
    // With the setting off, only a call with true sends the mode. The toggle passes true so that
    // switching off reaches the module; after a reset or restart, false sends the mode only if
    // interrupts are allowed.
    if (!m_settings.allowInterrupts && !always)
        return;
    const int result = m_debugger.setIntPcMode(m_settings.allowInterrupts ? 21 : 0);
    if (result != 0)
        m_window.logInfo(OrvanIDE::tr("Interrupts while debugging: setting could not be sent (%1).")
                             .arg(refusalText(result)),
                         false, 1);
    else if (m_settings.allowInterrupts)
        m_window.logInfo(OrvanIDE::tr("Interrupts while debugging: enabled."), false, 0);
    else
        m_window.logInfo(OrvanIDE::tr("Interrupts while debugging: disabled."), false, 0);
}

void RunControl::slotAllowInterruptsWhileDebuggingToggled(bool checked)
{
    // Setting the action to the value already stored sends nothing and leaves no line in the log.
    if (m_settings.allowInterrupts == checked)
        return;
    // Stored first, because sendInterruptMode() reads the mode from the settings. Without a
    // session the value is kept and goes out after the next reset or restart.
    m_settings.allowInterrupts = checked;
    sendInterruptMode(true);
}

void RunControl::updateDebugActions()
{
    const bool session = m_debugger.isDebugInfoValid();
    // The program may be moved only when nothing else is under way: no queued command, no step, no
    // pending operation and no running program. Pause is nearly the opposite and also covers a
    // step still waiting for its task. Code that changes one of these conditions has to call this
    // method afterwards.
    const bool idle = session && !m_debugger.hasPendingCommands() && !m_control.stepping
                      && m_control.pendingDebugOperation == DebugOperation::None && !m_programRunning;
    for (QAction *action : {m_ui.actionStep, m_ui.actionStep_over, m_ui.actionStep_in_task, m_ui.actionRun,
                            m_ui.actionRun_to_cursor})
        action->setEnabled(idle);
    m_ui.actionPause->setEnabled(session && (m_programRunning || m_control.stepping));
}

void RunControl::setProgramState(int state, const QString &text)
{
    // Must be set before updateDebugActions(), which reads it.
    m_programRunning = state == 1;
    updateDebugActions();
    QString label = state == 1 ? OrvanIDE::tr("Running") : state == 2 ? OrvanIDE::tr("Stopped")
                                                                      : QString();
    // The extra text needs a label in front of it: state 1 with "waiting for the task" gives
    // "Running: waiting for the task", while state 0 stays empty whatever the text.
    if (!label.isEmpty() && !text.isEmpty())
        label += QStringLiteral(": ") + text;
    m_status.setProgramStateText(label);
}

void RunControl::endSession()
{
    m_window.clearVariableReadQueue();
    // The flags are reset directly, not through stopStepTimer(), which would show "Stopped" for a
    // waiting step although the session is ending.
    m_control.stepping = false;
    m_control.waitingForTask = false;
    m_stepWatchdog.stop();
    disconnectRequests();
    setProgramState(0);
}

void RunControl::endRunningRequests()
{
    disconnectRequests();
    m_control.stepping = false;
    m_control.waitingForTask = false;
    m_stepWatchdog.stop();
    // Unlike endSession(), the session may live on here, and then its program counts as stopped.
    if (m_debugger.isDebugInfoValid())
        setProgramState(2);
    else
        updateDebugActions();
}
