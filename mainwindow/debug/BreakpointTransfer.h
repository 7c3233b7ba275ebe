#pragma once

#include "mainwindow/ControlState.h"

#include <QList>
#include <QObject>
#include <QString>

class OrvanDebugger;
struct IdeSettings;

// Sends the whole breakpoint list to the module: the module's table is cleared, every
// breakpoint is resolved against the loaded debug tables, the runtime-error stop is set as the
// options say, each active breakpoint with code is set and the breakpoints are enabled. One
// request at a time, each answer leading to the next; every end, success or not, clears the
// pending operation and leaves no connection behind.
class BreakpointTransfer : public QObject
{
    Q_OBJECT
public:
    BreakpointTransfer(OrvanDebugger &debugger, ControlState &control, const IdeSettings &settings);

    void sendBreakpoints(DebugOperation operation);
    // After a reset the module's table is empty already: the transfer starts without the clear.
    void sendWithoutClear(DebugOperation operation);
    bool isRunning() const { return m_running; }
    // The debugger's queue was emptied under a running transfer: no answer will come, so it
    // ends here, not completed.
    void abort();

signals:
    // Information log: type 0 information, 1 warning, 2 error.
    void signalLogInfo(const QString &message, bool raise, int type);
    // These entries of the list were made inactive: their markers and the view follow.
    void signalBreakpointsDeactivated(const QList<int> &indices);
    // The module could not be reached: the session cannot go on.
    void signalStopDebugSession();
    // The transfer is over; completed when it reached the enabling of the breakpoints, which
    // is where the operation that asked for it goes on.
    void signalTransferEnded(DebugOperation operation, bool completed);
    // A transfer began: its operation is pending until it ends.
    void signalTransferStarted();

public slots:
    void slotStartDebugSessionBreakpointsCleared(int err);
    void slotStartDebugSessionClearBreakpointsTimeout(const QString &error, bool timeout);
    void slotSetBreakpointRecursive(int err);
    void slotSetBreakpointFailed(const QString &quitStr, bool timeout);
    void slotEnableBreakpointsFinished(int err);
    void slotEnableBreakpointsFailed(const QString &error, bool timeout);

private:
    template <typename Ready, typename Failed>
    void connectAnswers(Ready ready, Failed failed);
    void disconnectAnswers();
    // A request the debugger did not take ends the transfer with the reason.
    void refused(int result);
    bool begin(DebugOperation operation);
    void enableStep();
    void end(bool completed);
    void deactivated(const QList<int> &indices, const QString &message);

    OrvanDebugger &m_debugger;
    ControlState &m_control;
    const IdeSettings &m_settings;
    int m_nextBreakpointIndex = 0;
    bool m_running = false;
};
