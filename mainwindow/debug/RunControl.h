#pragma once

#include "mainwindow/debug/InstructionPointer.h"

#include <QObject>
#include <QString>
#include <QTimer>

struct ControlState;
struct IdeSettings;
class BreakpointControl;
class BreakpointTransfer;
class DockViews;
class OrvanDebugger;
class OrvanIDE;
class SerialConnection;
class StatusIndicators;
namespace Ui {
class OrvanIDE;
}

enum class DebugOperation;

// Driving the program on the module during a debug session: steps, run, pause, reset, restart
// and run to cursor; the stop events the module reports; the instruction pointer in the editor
// (through `InstructionPointer`);
// the program state in the status bar; the watchdog of a step that waits for its task; and which
// run-control actions are enabled. Every request the debugger refuses, and every failure it
// reports, ends the request here: no step state, pending operation or result connection stays.
class RunControl : public QObject
{
    Q_OBJECT
public:
    RunControl(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger, SerialConnection &serial, ControlState &control,
               StatusIndicators &status, DockViews &docks, BreakpointControl &breakpoints, BreakpointTransfer &transfer,
               IdeSettings &settings);

    // How long a step may take before it waits for its task; tests shorten it.
    static void setStepWatchdogInterval(int msecs);

    enum class Step {
        Into,
        Over,
        InTask
    };
    // True, after saying why, when no session is active or the module is busy.
    bool checkDebugSession();
    void step(Step kind);
    void run();
    void runProgram();
    void pause();
    void reset(bool restart);
    void runToCursor();
    // The first single step of a session or after a reset.
    void firstStep();
    void stopStepTimer();
    void showInstructionPointer(const QString &file, int line);
    void clearInstructionPointer();
    void sendInterruptMode(bool always);
    void updateDebugActions();
    // Whether expressions can be evaluated: the editors' and the window's evaluation actions and
    // the refresh and inputs of the views that read from the module follow.
    void setEvaluationAvailable(bool available);
    // 0 none, 1 running, 2 stopped; the text follows the label after ": ".
    void setProgramState(int state, const QString &text = QString());
    bool isProgramRunning() const { return m_programRunning; }
    // The transfer that a reset, restart or run to cursor started has ended.
    void transferEnded(DebugOperation operation, bool completed);
    // The session ends: the step state goes, the label empties.
    void endSession();
    // The debugger dropped its queue or the port closed: a running request ends.
    void endRunningRequests();

signals:
    // The port closed under the session (the module vanished): nothing sent reaches it.
    void signalLinkLost();

public slots:
    void slotRunFinished();
    void slotRunFailed(const QString &error);
    void slotResetFinished();
    void slotResetFailed(const QString &error);
    void slotResetRestartFinished();
    void slotResetRestartFailed(const QString &error);
    void slotRestartFinished();
    void slotStepFailed(const QString &error, bool timeout);
    void slotProgramPaused();
    void slotBreakpointOccurred();
    void slotBreakOnRuntimeErrorOccurred(int runtimeError);
    void slotBasicInstructionPointerChanged(const QString &file, int line);
    void slotStepTakesLong();
    void slotAllowInterruptsWhileDebuggingToggled(bool checked);

private:
    void startStep(int result);
    // True, after telling so, when the port closed under the session.
    bool linkLost();
    void disconnectRequests();
    void resetFinished(DebugOperation operation);
    // The reason a request was not taken: busy, or the code's text.
    static QString refusalText(int result);

    OrvanIDE &m_window;
    Ui::OrvanIDE &m_ui;
    OrvanDebugger &m_debugger;
    SerialConnection &m_serial;
    ControlState &m_control;
    StatusIndicators &m_status;
    DockViews &m_docks;
    BreakpointControl &m_breakpoints;
    BreakpointTransfer &m_transfer;
    IdeSettings &m_settings;
    QTimer m_stepWatchdog;
    InstructionPointer m_pointer;
    bool m_programRunning = false;
};
