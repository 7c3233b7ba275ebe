#include "mainwindow/OrvanIDE.h"

#include "mainwindow/debug/BreakpointTransfer.h"
#include "mainwindow/debug/DebugSession.h"
#include "mainwindow/debug/RunControl.h"
#include "mainwindow/modulecontrol/ModuleConnection.h"

// The debug session and run control reached from the frame.

void OrvanIDE::connectDebugControl()
{
    connect(m_breakpointTransfer.get(), &BreakpointTransfer::signalTransferEnded, m_session.get(),
            &DebugSession::transferEnded);
    connect(m_breakpointTransfer.get(), &BreakpointTransfer::signalTransferEnded, m_runControl.get(),
            &RunControl::transferEnded);
    connect(m_breakpointTransfer.get(), &BreakpointTransfer::signalTransferStarted, m_runControl.get(),
            &RunControl::updateDebugActions);
    // The module's state is unknown after a communication error or a closed port: the request
    // under way ends, and with it the session.
    connect(m_connection.get(), &ModuleConnection::signalCommunicationError, this, [this] {
        m_breakpointTransfer->abort();
        m_runControl->endRunningRequests();
        m_session->endRunningRequests();
    });
    // A session that the lost port ends says why, as when a debug action finds the port gone.
    connect(m_connection.get(), &ModuleConnection::signalPortLost, this, [this] {
        if (m_debugger.isDebugInfoValid())
            logInfo(tr("The connection to the module was lost, the debug session was ended."), true, 2);
    });
    connect(m_connection.get(), &ModuleConnection::signalPortClosed, this, [this] {
        m_breakpointTransfer->abort();
        m_runControl->endRunningRequests();
        m_session->endRunningRequests();
    });
    connect(m_runControl.get(), &RunControl::signalLinkLost, this, [this] {
        logInfo(tr("The connection to the module was lost, the debug session was ended."), true, 2);
        m_debugger.abortQueue();
        m_breakpointTransfer->abort();
        m_runControl->endRunningRequests();
        m_session->endRunningRequests();
    });
    // The link state enables the debug actions by its table; the program state decides the
    // run-control ones after it.
    connect(m_connection.get(), &ModuleConnection::signalOnlineStatusSet, m_runControl.get(),
            &RunControl::updateDebugActions);
}

void OrvanIDE::stopDebugSession()
{
    m_session->stopDebugSession();
}

void OrvanIDE::continueDebugSessionStart()
{
    m_session->continueDebugSessionStart();
}

void OrvanIDE::on_actionStart_debug_session_triggered()
{
    m_session->startDebugSession(0);
}

void OrvanIDE::on_actionAttach_to_running_system_triggered()
{
    m_session->startDebugSession(1);
}

void OrvanIDE::on_actionStop_debug_session_triggered()
{
    m_session->stopAction();
}

void OrvanIDE::on_actionStep_triggered()
{
    m_runControl->step(RunControl::Step::Into);
}

void OrvanIDE::on_actionStep_over_triggered()
{
    m_runControl->step(RunControl::Step::Over);
}

void OrvanIDE::on_actionStep_in_task_triggered()
{
    m_runControl->step(RunControl::Step::InTask);
}

void OrvanIDE::on_actionRun_triggered()
{
    m_runControl->run();
}

void OrvanIDE::on_actionRun_to_cursor_triggered()
{
    m_runControl->runToCursor();
}

void OrvanIDE::on_actionPause_triggered()
{
    m_runControl->pause();
}

void OrvanIDE::on_actionReset_triggered()
{
    m_runControl->reset(false);
}

void OrvanIDE::on_actionRestart_triggered()
{
    m_runControl->reset(true);
}

void OrvanIDE::slotStepTakesLong()
{
    m_runControl->slotStepTakesLong();
}

void OrvanIDE::slotAllowInterruptsWhileDebuggingToggled(bool on)
{
    m_runControl->slotAllowInterruptsWhileDebuggingToggled(on);
}
