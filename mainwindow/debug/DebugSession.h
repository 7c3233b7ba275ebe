#pragma once

#include <QObject>
#include <QString>

struct ControlState;
struct IdeSettings;
class BreakpointControl;
class BreakpointTransfer;
class OrvanDebugger;
class OrvanIDE;
class RunControl;
class SerialConnection;
namespace Ui {
class OrvanIDE;
}

enum class DebugOperation;

// The debug session that ties the source in the active tab to the program on the module. A start
// is a chain of requests: the module's status, a compile when the program file is older than the
// source, a reset (or a download when the module holds another program), the debug tables, the
// breakpoint transfer and the first step. An attach joins the running program instead. Every end
// of a start, good or bad, clears its activity bit and lets the ping run again.
class DebugSession : public QObject
{
    Q_OBJECT
public:
    DebugSession(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger, SerialConnection &serial,
                 ControlState &control, const IdeSettings &settings, BreakpointControl &breakpoints,
                 BreakpointTransfer &transfer, RunControl &run);

    // 0 "Start debug session", 1 "Attach to running system".
    void startDebugSession(int attachMode);
    void stopDebugSession();
    // "Stop debug session": ends the session, and a download or a start under way.
    void stopAction();
    // After the download of a start, and after its reset: the debug tables and the breakpoints.
    void continueDebugSessionStart();
    void resetBeforeDebugSession();
    // The transfer of the start has ended.
    void transferEnded(DebugOperation operation, bool completed);
    // The debugger dropped its queue or the port closed: a start under way ends, and so does the
    // session, since the module's state is no longer known.
    void endRunningRequests();

    // The run file of a source on a module of the generation: the source's path with the
    // generation's run-file extension in place of its own; without a known generation only the
    // extension is cut.
    static QString runFilePath(const QString &sourcePath, int generation);

public slots:
    void slotStartDebugSession();
    void slotStartDebugSessionTimeout(const QString &error);
    void slotStartDebugSessionCompileFinished();
    void slotStartDebugSessionCompileFailed();
    void slotResetBeforeDebugSessionFinished();
    void slotResetBeforeDebugSessionFailed(const QString &error);
    void slotProgramReport(bool running, bool validProgram, uchar processNumber, uint bip);
    void slotProgramReportTimeout(const QString &error);

private:
    void endStart(bool detectNow);
    void disconnectStatus();
    void disconnectReset();
    void abortedStart();
    // The file the session debugs, in the letter case found on disk.
    QString sessionFileName() const;

    OrvanIDE &m_window;
    Ui::OrvanIDE &m_ui;
    OrvanDebugger &m_debugger;
    SerialConnection &m_serial;
    ControlState &m_control;
    const IdeSettings &m_settings;
    BreakpointControl &m_breakpoints;
    BreakpointTransfer &m_transfer;
    RunControl &m_run;
    const QString m_baseWindowTitle;
    int m_attachMode = 0;
    bool m_abortSessionStart = false;
};
