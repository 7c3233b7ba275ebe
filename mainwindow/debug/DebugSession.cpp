/*
 * Drives a start as a chain in which the answers waited for are disconnected before the next
 * request goes out or the window, the breakpoint transfer or the run control takes over. Source
 * path, run-file path and activity bits are shared through m_control; m_attachMode decides at the
 * forks between joining and restarting the program. The session exists from the moment
 * loadDebugInfo leaves valid debug info until stopDebugSession clears it. Stopping a start works
 * by a flag, m_abortSessionStart, which is read when the status or reset answer arrives.
 */
#include "mainwindow/debug/DebugSession.h"

#include "app/settings/IdeSettings.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/debug/BreakpointControl.h"
#include "mainwindow/debug/BreakpointTransfer.h"
#include "mainwindow/debug/RunControl.h"
#include "module/DebugIntelligence.h"
#include "module/ErrorCodes.h"
#include "module/OrvanDebugger.h"
#include "module/SerialConnection.h"
#include "platform/ExactCaseFileInfo.h"
#include "ui_OrvanIDE.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Indexed by generation minus one, so the range check in runFilePath has to match the number of
// entries.
const char *const runFileExtensions[] = {"OVR", "O2R", "O3R", "O4R", "OPR"};

QString noFileMessage()
{
    return OrvanIDE::tr("Error while initializing debug session: Choose a ORV file to start a debug session.");
}

// Whether the source was changed after the program file was compiled from it. The compile stamp
// holds whole seconds, the file system more: a source written within the stamp's second counts as
// compiled when the program file was written after it. The source is looked at anew, since the
// start may just have saved it.
bool sourceNewerThanProgram(const QString &source, const QString &programFile, const QDateTime &compiled)
{
    // Without a valid compile stamp the program file cannot vouch for the source, so a compile is
    // due.
    if (!compiled.isValid())
        return true;
    const QDateTime saved = QFileInfo(source).lastModified();
    const qint64 savedSecond = saved.toSecsSinceEpoch();
    const qint64 compiledSecond = compiled.toSecsSinceEpoch();
    if (savedSecond != compiledSecond)
        return savedSecond > compiledSecond;
    // Both fall in the same second, for example stamp 10:00:05 and source 10:00:05.700: a program
    // file written at 10:00:05.900 is current, one written at 10:00:05.300 is not.
    return QFileInfo(programFile).lastModified() < saved;
}

} // namespace

// The window title is captured here as the base that later titles are built from, so the window
// must already carry its plain title.
DebugSession::DebugSession(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger, SerialConnection &serial,
                           ControlState &control, const IdeSettings &settings, BreakpointControl &breakpoints,
                           BreakpointTransfer &transfer, RunControl &run)
    : m_window(window)
    , m_ui(ui)
    , m_debugger(debugger)
    , m_serial(serial)
    , m_control(control)
    , m_settings(settings)
    , m_breakpoints(breakpoints)
    , m_transfer(transfer)
    , m_run(run)
    , m_baseWindowTitle(window.windowTitle())
{
    connect(&m_debugger, &OrvanDebugger::signalProgramReport, this, &DebugSession::slotProgramReport,
            Qt::UniqueConnection);
}

// Cuts three characters, so the path must end in a three-letter extension: DEMO.ORV becomes
// DEMO.O2R for generation 2 and DEMO. with its dot for generation 0.
QString DebugSession::runFilePath(const QString &sourcePath, int generation)
{
    const QString base = sourcePath.left(sourcePath.size() - 3);
    if (generation < 1 || generation > 5)
        return base;
    // The compiler may have written the extension in another letter case.
    const QString path = base + QLatin1String(runFileExtensions[generation - 1]);
    const QString existing = ExactCaseFileInfo::existingFile(path);
    return existing.isEmpty() ? path : existing;
}

QString DebugSession::sessionFileName() const
{
    // Here four characters go, the dot included, so DEMO.O2R turns back into DEMO.ORV.
    const QString source = m_control.programFilePath.left(m_control.programFilePath.size() - 4) + QStringLiteral(".ORV");
    return ExactCaseFileInfo(source).fileName();
}

void DebugSession::endStart(bool detectNow)
{
    m_control.activityFlags &= ~ControlState::sessionStartActivity;
    m_window.startPing(detectNow);
}

void DebugSession::startDebugSession(int attachMode)
{
    // Any activity blocks a start, and the mode is stored only afterwards, so a refused call
    // leaves the mode of the running start alone.
    if (m_control.activityFlags != 0)
        return;
    m_attachMode = attachMode;
    m_control.activityFlags = ControlState::sessionStartActivity;
    m_window.setWindowTitle(m_baseWindowTitle);
    // Ending an active session starts the ping again, so stopPing has to come after this call.
    stopDebugSession();
    m_debugger.clearQueue();
    m_window.stopPing();
    m_window.showInfoDebugView(true);
    if (m_window.currentTabWidget()->currentIndex() < 0) {
        m_window.logInfo(noFileMessage(), true, 2);
        endStart(true);
        return;
    }
    // The later slots take the source from this stored file info, not from the active tab, which
    // may change while answers are awaited.
    m_control.programFileInfo = ExactCaseFileInfo(m_window.currentFileName());
    m_window.logInfo(OrvanIDE::tr("Initializing debug session for <b>%1</b> ...")
                         .arg(m_control.programFileInfo.fileName().toHtmlEscaped()),
                     false, 0);
    if (!m_control.programFileInfo.fileName().endsWith(QLatin1String(".orv"), Qt::CaseInsensitive)) {
        m_window.logInfo(noFileMessage(), true, 2);
        endStart(true);
        return;
    }
    // Saving has to happen before the status request, because the next slot judges by the file on
    // disk whether to compile. After Ignore, the edits in the editor do not count in that
    // comparison.
    if (OrvanEditor *editor = m_window.currentEditor(); editor && editor->isModified()) {
        const int tab = m_window.currentTabWidget()->currentIndex();
        if (m_settings.saveAllBeforeCompile)
            m_window.writeEditorFile(tab);
        else if (m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Unsaved editor changes"),
                                  OrvanIDE::tr("The ORV file has been modified, save before debugging?\nIf not, it is "
                                               "possible that the actual shown line is wrong."),
                                  QMessageBox::Save | QMessageBox::Ignore, QMessageBox::Ignore)
                 == QMessageBox::Save)
            m_window.writeEditorFile(tab);
    }
    if (!m_serial.isOpen() || m_control.moduleTypeChar == QLatin1Char(' ')) {
        m_window.logInfo(OrvanIDE::tr("Error while initializing debug session: No Orvan connected."), true, 2);
        endStart(true);
        return;
    }
    // stopAction sets this flag even when no start is running, so a leftover one is dropped before
    // the first request.
    m_abortSessionStart = false;
    connect(&m_debugger, &OrvanDebugger::signalOrvanInfoReady, this, &DebugSession::slotStartDebugSession,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DebugSession::slotStartDebugSessionTimeout,
            Qt::UniqueConnection);
    m_ui.actionStart_debug_session->setEnabled(false);
    m_ui.actionAttach_to_running_system->setEnabled(false);
    m_ui.actionStop_debug_session->setEnabled(true);
    // A refusal at once takes the timeout path, which disconnects the pair and ends the start.
    if (const int result = m_debugger.readModuleStatus(); result != 0)
        slotStartDebugSessionTimeout(ErrorCodes::errorText(result));
}

void DebugSession::disconnectStatus()
{
    disconnect(&m_debugger, &OrvanDebugger::signalOrvanInfoReady, this, &DebugSession::slotStartDebugSession);
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DebugSession::slotStartDebugSessionTimeout);
}

void DebugSession::slotStartDebugSessionTimeout(const QString &error)
{
    disconnectStatus();
    m_window.logInfo(OrvanIDE::tr("Error: Timeout during Orvan status. ( %1 )").arg(error), true, 2);
    endStart(false);
}

void DebugSession::abortedStart()
{
    m_window.logInfo(OrvanIDE::tr("Debug session aborted."), false, 0);
    m_abortSessionStart = false;
    endStart(true);
}

void DebugSession::slotStartDebugSession()
{
    disconnectStatus();
    if (m_abortSessionStart) {
        abortedStart();
        return;
    }
    const QString source = nativeFilePath(m_control.programFileInfo);
    m_control.programFilePath = runFilePath(source, OrvanDebugger::deviceGeneration(m_control.moduleTypeChar));
    ModuleInfo typeOnly;
    typeOnly.typeChar = m_control.moduleTypeChar;
    const QDateTime compiled = DebugIntelligence(m_control.programFilePath, typeOnly).compileDateTime();
    bool compile = sourceNewerThanProgram(source, m_control.programFilePath, compiled);
    // The RAM check runs only when no compile is due yet, as either reason alone is enough.
    if (!compile && m_debugger.isTargetRamTooLarge(m_control.programFilePath)) {
        m_window.logInfo(OrvanIDE::tr("Recompiling for program target RAM size"), false, 0);
        compile = true;
    }
    if (!compile) {
        slotStartDebugSessionCompileFinished();
        return;
    }
    m_window.stopPing();
    connect(&m_window, &OrvanIDE::signalCompileFinished, this, &DebugSession::slotStartDebugSessionCompileFinished,
            Qt::UniqueConnection);
    connect(&m_window, &OrvanIDE::signalCompileFailed, this, &DebugSession::slotStartDebugSessionCompileFailed,
            Qt::UniqueConnection);
    // The bit is added to the start bit and set before the call, so a compile that finishes inside
    // it still finds the flag set and can clear it.
    m_control.activityFlags |= ControlState::compileActivity;
    m_window.Compile(true);
}

void DebugSession::slotStartDebugSessionCompileFailed()
{
    // The compile reported its own messages; a later compile must not continue this start.
    disconnect(&m_window, &OrvanIDE::signalCompileFinished, this, &DebugSession::slotStartDebugSessionCompileFinished);
    disconnect(&m_window, &OrvanIDE::signalCompileFailed, this, &DebugSession::slotStartDebugSessionCompileFailed);
    m_window.slotCompileActionFailed();
}

// Reached by the compile signal or called directly when no compile was needed; in the second case
// the disconnects find nothing and do no harm.
void DebugSession::slotStartDebugSessionCompileFinished()
{
    disconnect(&m_window, &OrvanIDE::signalCompileFinished, this, &DebugSession::slotStartDebugSessionCompileFinished);
    disconnect(&m_window, &OrvanIDE::signalCompileFailed, this, &DebugSession::slotStartDebugSessionCompileFailed);
    m_control.activityFlags &= ~ControlState::compileActivity;
    m_window.showInfoDebugView(true);
    // The compile may have written the run file in another letter case than the one looked for.
    m_control.programFilePath = runFilePath(nativeFilePath(m_control.programFileInfo),
                                            OrvanDebugger::deviceGeneration(m_control.moduleTypeChar));
    // With the right program on the module an attach skips the reset and goes straight to the
    // debug tables, while a start resets the module first.
    if (m_debugger.isProgramOnModuleCurrent(m_control.programFilePath)) {
        if (m_attachMode == 1)
            continueDebugSessionStart();
        else
            resetBeforeDebugSession();
        return;
    }
    if (m_attachMode == 1) {
        const QMessageBox::StandardButton answer = m_window.askUser(
            QMessageBox::Question, OrvanIDE::tr("Attach to running system"),
            OrvanIDE::tr("The module does not contain this program.\n\nTo debug it, it has to be downloaded first. The "
                         "program which is currently in the module is overwritten and stops running.\n\nDownload the "
                         "program now?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            m_window.logInfo(OrvanIDE::tr("Attach cancelled, the program in the module was not touched."), true, 1);
            // Unlike endStart, declining clears every activity bit, and the ping is started only
            // when no session is active.
            m_control.activityFlags = 0;
            m_attachMode = 0;
            if (!m_debugger.isDebugInfoValid())
                m_window.startPing(true);
            return;
        }
        m_window.logInfo(OrvanIDE::tr("Attach: the module contains another program, a normal debug session is started."),
                         true, 1);
        // From here on the start counts as a normal one, so transferEnded makes the first step
        // instead of asking for a report.
        m_attachMode = 0;
    }
    m_window.startEraseOrDownload(true);
}

void DebugSession::resetBeforeDebugSession()
{
    // Success and failure are both connected before the reset is sent, and either slot removes the
    // pair, so a later reset or timeout does not re-enter the start.
    connect(&m_debugger, &OrvanDebugger::signalWasReset, this, &DebugSession::slotResetBeforeDebugSessionFinished,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DebugSession::slotResetBeforeDebugSessionFailed,
            Qt::UniqueConnection);
    m_window.logInfo(OrvanIDE::translatedText(22), false, 0);
    if (const int result = m_debugger.reset(); result != 0)
        slotResetBeforeDebugSessionFailed(ErrorCodes::errorText(result));
}

void DebugSession::disconnectReset()
{
    disconnect(&m_debugger, &OrvanDebugger::signalWasReset, this, &DebugSession::slotResetBeforeDebugSessionFinished);
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DebugSession::slotResetBeforeDebugSessionFailed);
}

void DebugSession::slotResetBeforeDebugSessionFailed(const QString &error)
{
    disconnectReset();
    m_window.logInfo(OrvanIDE::tr("Debug session failed, the orvan could not be reset. (%1)").arg(error), true, 2);
    m_run.setProgramState(0);
    endStart(true);
}

void DebugSession::slotResetBeforeDebugSessionFinished()
{
    disconnectReset();
    if (m_abortSessionStart) {
        abortedStart();
        return;
    }
    continueDebugSessionStart();
}

void DebugSession::continueDebugSessionStart()
{
    m_debugger.loadDebugInfo(m_control.programFilePath);
    // Cleared before the tables are checked, so the start is over on both branches; from now on
    // valid debug info marks the session.
    m_control.activityFlags &= ~ControlState::sessionStartActivity;
    if (!m_debugger.isDebugInfoValid()) {
        m_window.logInfo(OrvanIDE::tr("Debug session failed. ( _di )"), true, 2);
        m_window.startPing(true);
        return;
    }
    // Left-over run-to-cursor entries go first, or the transfer would send them with the rest.
    m_breakpoints.removeRunToCursorBreakpoints();
    m_transfer.sendBreakpoints(DebugOperation::SessionStart);
}

void DebugSession::transferEnded(DebugOperation operation, bool completed)
{
    if (operation != DebugOperation::SessionStart)
        return;
    if (!completed) {
        // The module did not take the breakpoints: a session that cannot stop anywhere is none.
        if (m_debugger.isDebugInfoValid())
            stopDebugSession();
        return;
    }
    m_window.setWindowTitle(m_baseWindowTitle + QStringLiteral("    ") + OrvanIDE::tr("Debugging") + QStringLiteral(": ")
                            + sessionFileName());
    m_window.logInfo(OrvanIDE::tr("Debug session started."), false, 0);
    m_window.stopPing();
    m_run.sendInterruptMode(false);
    if (m_attachMode == 1) {
        // The state stays 0 until the module's report says whether the program runs.
        m_run.setProgramState(0);
        connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DebugSession::slotProgramReportTimeout,
                Qt::UniqueConnection);
        if (const int result = m_debugger.requestProgramReport(); result != 0)
            slotProgramReportTimeout(ErrorCodes::errorText(result));
    } else {
        m_run.firstStep();
    }
    m_run.setEvaluationAvailable(true);
}

void DebugSession::slotProgramReport(bool running, bool validProgram, uchar processNumber, uint bip)
{
    Q_UNUSED(processNumber)
    Q_UNUSED(bip)
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DebugSession::slotProgramReportTimeout);
    // Validity is judged before running: state 0 means no valid program, 1 a running one, 2 a
    // valid one that is not running.
    if (!validProgram) {
        m_run.setProgramState(0);
        m_window.logInfo(OrvanIDE::tr("There is no valid BASIC program in the module."), true, 1);
    } else if (running) {
        m_run.setProgramState(1);
        m_window.logInfo(OrvanIDE::tr("The BASIC program is running. Use \"Pause\" or a breakpoint to stop it."), false, 0);
    } else {
        m_run.setProgramState(2);
    }
}

void DebugSession::slotProgramReportTimeout(const QString &error)
{
    // Left connected, this slot would report any later final timeout of the debugger as a failed
    // attach.
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DebugSession::slotProgramReportTimeout);
    m_window.logInfo(OrvanIDE::tr("Attach: the module did not report its program state. (%1)").arg(error), true, 1);
    m_run.setProgramState(0);
}

void DebugSession::stopDebugSession()
{
    m_run.endSession();
    // A transfer still under way has no session to finish for; its ending may stop the session
    // itself, which leaves nothing to do here.
    m_transfer.abort();
    // Also reached when abort led back here through transferEnded: the inner call has cleared the
    // debug info, so title, log and ping are handled once.
    if (!m_debugger.isDebugInfoValid())
        return;
    m_window.logInfo(OrvanIDE::tr("Debug session stopped."), false, 0);
    m_window.setWindowTitle(m_baseWindowTitle);
    m_run.clearInstructionPointer();
    // Clearing the debug info is what ends the session for the isDebugInfoValid checks, so the
    // ping and the actions follow it.
    m_debugger.clearDebugInfo();
    m_window.startPing(false);
    m_run.setEvaluationAvailable(false);
    m_run.updateDebugActions();
}

void DebugSession::stopAction()
{
    stopDebugSession();
    // A download is aborted directly. Otherwise the flag waits for the status or reset answer,
    // where the start stops itself.
    if (m_control.downloadRunning)
        m_window.on_actionAbort_download_triggered();
    else
        m_abortSessionStart = true;
}

void DebugSession::endRunningRequests()
{
    const bool starting = (m_control.activityFlags & ControlState::sessionStartActivity) != 0;
    // Late status, reset and report-timeout answers are cut off before the session stops, so none
    // of them can carry the start on after its bit is cleared.
    disconnectStatus();
    disconnectReset();
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DebugSession::slotProgramReportTimeout);
    if (starting)
        m_control.activityFlags &= ~ControlState::sessionStartActivity;
    stopDebugSession();
}
