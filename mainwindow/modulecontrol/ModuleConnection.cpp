/*
 * Runs the link between the window and a module on a serial port, and switches the window's
 * actions to match. Each timer tick enters slotDetectAndPing, which asks the debugger for the
 * module's type while none is known to be connected, and otherwise whether it is still online. The
 * answers come back through slotDetectedOrvan and slotPingedOrvan into setOnlineStatus, which
 * updates the shared ControlState::moduleConnected and so decides the next tick's question. Code
 * that closes or loses the port calls stopPing first and sets the offline state after it, because
 * stopPing itself leaves the link state at busy.
 */
#include "mainwindow/modulecontrol/ModuleConnection.h"

#include "mainwindow/ControlState.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/StatusIndicators.h"
#include "module/ErrorCodes.h"
#include "module/OrvanDebugger.h"
#include "module/SerialConnection.h"
#include "ui_OrvanIDE.h"

namespace {

int pingInterval = 1000;

// Model names shown after a detection; fixed texts. Any other character has none.
QString modelName(QChar type)
{
    // The case of the letter matters: 'P' gives "Orvan Plus" and 'p' gives "Lumo Orvan Plus". An
    // empty result makes slotDetectedOrvan treat the module as not connected.
    switch (type.unicode()) {
    case 'T':
        return QStringLiteral("Orvan");
    case 't':
        return QStringLiteral("Lumo Orvan");
    case 'S':
        return QStringLiteral("Lumo Orvan 2");
    case 'G':
        return QStringLiteral("Orvan 4 Max Beta");
    case 'g':
        return QStringLiteral("Orvan 4 Beta");
    case 'Q':
        return QStringLiteral("Lumo Sparo 3V");
    case 'P':
        return QStringLiteral("Orvan Plus");
    case 'p':
        return QStringLiteral("Lumo Orvan Plus");
    case 'i':
        return QStringLiteral("Lumo Orvan 2 Plus");
    case 'e':
        return QStringLiteral("Sparo Orvan Plus");
    default:
        return QString();
    }
}

// The values index ActionRule::states, so their order and the order of the columns must change
// together.
enum Branch {
    Online,
    Offline,
    BusyWithSession,
    BusyWithoutSession
};

// What each link state does with an action: 1 enabled, 0 disabled, -1 left as it is. Columns in
// the order of Branch.
struct ActionRule
{
    // A pointer to member instead of an action, so the constant table can be built before any
    // window exists and is applied to m_ui later.
    QAction *Ui::OrvanIDE::*action;
    int states[4];
};

// A row reads online, offline, busy with session, busy without session. actionAbort_download {0,
// 0, 0, -1} is thus disabled in the first three states, while busy without a session keeps
// whatever was set before. An action missing here is not touched by a change of the link state
// through this table.
const ActionRule actionRules[] = {
    {&Ui::OrvanIDE::actionOrvan_status, {1, 0, 1, 0}},
    {&Ui::OrvanIDE::actionDownload_program, {1, 0, 0, 0}},
    {&Ui::OrvanIDE::actionDownload_OVU, {1, 0, 1, 0}},
    {&Ui::OrvanIDE::actionErase_flash, {1, 0, 1, 0}},
    {&Ui::OrvanIDE::actionCompile, {1, 0, 1, 0}},
    {&Ui::OrvanIDE::actionCompile_without_module, {1, 1, 1, 0}},
    {&Ui::OrvanIDE::actionAbort_download, {0, 0, 0, -1}},
    {&Ui::OrvanIDE::actionStart_debug_session, {1, 0, 1, 0}},
    {&Ui::OrvanIDE::actionAttach_to_running_system, {1, 0, 1, 0}},
    {&Ui::OrvanIDE::actionStop_debug_session, {0, 0, 1, -1}},
    {&Ui::OrvanIDE::actionRun, {0, 0, 1, 0}},
    {&Ui::OrvanIDE::actionRun_to_cursor, {0, 0, 1, 0}},
    {&Ui::OrvanIDE::actionStep_in_task, {0, 0, 1, 0}},
    {&Ui::OrvanIDE::actionStep_over, {0, 0, 1, 0}},
    {&Ui::OrvanIDE::actionStep, {0, 0, 1, 0}},
    {&Ui::OrvanIDE::actionPause, {0, 0, 1, 0}},
    {&Ui::OrvanIDE::actionReset, {0, 0, 1, 0}},
    {&Ui::OrvanIDE::actionRestart, {0, 0, 1, 0}},
    {&Ui::OrvanIDE::actionEvaluate_expression, {0, 0, -1, 0}},
    {&Ui::OrvanIDE::actionAdd_to_watch, {0, 0, -1, 0}},
    {&Ui::OrvanIDE::actionEvaluate_string, {0, 0, -1, 0}},
    {&Ui::OrvanIDE::actionToggle_breakpoint, {-1, -1, 1, -1}},
};

} // namespace

ModuleConnection::ModuleConnection(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger,
                                   SerialConnection &serial, ControlState &control, StatusIndicators &status)
    : m_window(window)
    , m_ui(ui)
    , m_debugger(debugger)
    , m_serial(serial)
    , m_control(control)
    , m_status(status)
{
    // Made once here and not in connectLinkSignals: disconnectLinkSignals cuts only the debugger's
    // connections, so a lost port is still noticed after it.
    connect(&m_serial, &SerialConnection::signalPortLost, this, &ModuleConnection::slotPortLost);
}

// The value is shared by all instances and read when startPing starts the timer; a timer already
// running keeps its old interval.
void ModuleConnection::setPingInterval(int msecs)
{
    pingInterval = msecs;
}

// With "COM3" as the port this gives "No COM3!".
QString ModuleConnection::portText() const
{
    return m_comPortName.isEmpty() ? OrvanIDE::tr("No ComPort!")
                                   : OrvanIDE::tr("No ") + m_comPortName + QStringLiteral("!");
}

void ModuleConnection::applyActionTable(int branch)
{
    for (const ActionRule &rule : actionRules) {
        if (rule.states[branch] >= 0)
            (m_ui.*rule.action)->setEnabled(rule.states[branch] == 1);
    }
    m_ui.debugToolBar->setVisible(branch == BusyWithSession);
}

// Status 0 or 1 changes the actions only when it differs from the current state, so repeated pings
// do not overwrite what other code has set in the meantime. The activity check, the signal and the
// text are handled on every call.
void ModuleConnection::setOnlineStatus(int status, const QString &text)
{
    int branch = -1;
    // Busy is applied even when the state is busy already, because the validity of the debug info
    // may have changed and with it the column. moduleConnected stays as it was, so after a pause
    // the ping goes on from the last known result.
    if (status == 2) {
        m_onlineStatus = 2;
        branch = m_debugger.isDebugInfoValid() ? BusyWithSession : BusyWithoutSession;
    } else if (status == 0 && m_onlineStatus != 0) {
        m_onlineStatus = 0;
        m_control.moduleConnected = true;
        branch = Online;
    } else if (status == 1 && m_onlineStatus != 1) {
        m_onlineStatus = 1;
        m_control.moduleConnected = false;
        branch = Offline;
    }
    if (branch >= 0) {
        m_status.setConnectionState(m_onlineStatus);
        applyActionTable(branch);
    }

    // Comes after the table, which would otherwise enable compiling and starting a session again
    // while an activity is still running.
    if (m_control.activityFlags != 0) {
        for (QAction *action : {m_ui.actionCompile, m_ui.actionCompile_without_module, m_ui.actionStart_debug_session,
                                m_ui.actionAttach_to_running_system})
            action->setEnabled(false);
        m_ui.actionAbort_compile->setEnabled(true);
    } else {
        m_ui.actionAbort_compile->setEnabled(false);
        // Needed when the state was offline all along: the table is not applied then, and the
        // action would stay disabled after an activity has ended.
        if (status == 1)
            m_ui.actionCompile_without_module->setEnabled(true);
    }
    // Sent even if the state did not change, so receivers must cope with repeats.
    emit signalOnlineStatusSet(status);
    if (!text.isEmpty() && text != m_status.comPortText())
        m_status.setComPortText(text);
}

// The answer's connection goes along with the timer, so a reply to a ping sent earlier cannot turn
// the busy state back to online or offline.
void ModuleConnection::stopPing()
{
    m_pingTimer.stop();
    disconnect(&m_debugger, &OrvanDebugger::signalOnlineStatus, this, &ModuleConnection::slotPingedOrvan);
    setOnlineStatus(2, QString());
}

void ModuleConnection::startPing(bool detectNow)
{
    m_pingTimer.setSingleShot(false);
    m_pingTimer.start(pingInterval);
    // connectLinkSignals makes the same connection; Qt::UniqueConnection keeps the slot from
    // running twice for one answer.
    connect(&m_debugger, &OrvanDebugger::signalOnlineStatus, this, &ModuleConnection::slotPingedOrvan,
            Qt::UniqueConnection);
    // Without this the first question waits for a full interval, 1000 ms by default.
    if (detectNow)
        slotDetectAndPing();
}

// After a detection moduleConnected is true and the following ticks only ask for the online
// status. One negative answer clears it, and the next tick detects the type again, so a module
// exchanged for another type gets its new name.
void ModuleConnection::slotDetectAndPing()
{
    if (m_serial.isOpen()) {
        // While the debugger still works on the last tick's question the next one waits: pings
        // piling up in its queue would make it refuse the user's next request as busy.
        const bool idle = !m_debugger.isBusy();
        if (m_control.moduleConnected) {
            if (idle)
                m_debugger.queryOnlineStatus();
        } else {
            setOnlineStatus(1, OrvanIDE::tr("No Orvan connected!"));
            if (idle)
                m_debugger.detectModuleType();
        }
        return;
    }
    // stopPing sets the state to 2, so the following 1 counts as a change and applies the offline
    // column.
    stopPing();
    setOnlineStatus(1, portText());
    m_ui.actionConnect->setText(OrvanIDE::tr("Co&nnect"));
}

void ModuleConnection::slotDetectedOrvan(QChar type)
{
    // Stored even for a character without a name, in which case the link goes offline and the next
    // tick detects again.
    m_control.moduleTypeChar = type;
    const QString name = modelName(type);
    if (!name.isEmpty())
        setOnlineStatus(0, OrvanIDE::tr("Connected: ") + name);
    else
        setOnlineStatus(1, OrvanIDE::tr("No Orvan connected!"));
}

void ModuleConnection::slotPingedOrvan(bool detected)
{
    // The empty text keeps the model name from the detection in the status bar.
    if (detected)
        setOnlineStatus(0, QString());
    else
        setOnlineStatus(1, OrvanIDE::tr("No Orvan connected!"));
}

void ModuleConnection::connectLinkSignals()
{
    connect(&m_debugger, &OrvanDebugger::signalErrorCode, this, &ModuleConnection::slotErrorCode, Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalOrvanTypeDetected, this, &ModuleConnection::slotDetectedOrvan,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalOnlineStatus, this, &ModuleConnection::slotPingedOrvan,
            Qt::UniqueConnection);
    connect(&m_pingTimer, &QTimer::timeout, this, &ModuleConnection::slotDetectAndPing, Qt::UniqueConnection);
}

// The null arguments match every signal of the debugger and every slot of this object, including a
// pending signalAbortResetReady. The timer's connection stays.
void ModuleConnection::disconnectLinkSignals()
{
    disconnect(&m_debugger, nullptr, this, nullptr);
}

bool ModuleConnection::openComPort()
{
    // Cleared so that the first tick on the new port detects the type instead of pinging a module
    // assumed from before.
    m_control.moduleConnected = false;
    stopPing();
    // During a debug session the busy column set by stopPing leaves this action enabled, so it is
    // disabled after that call.
    m_ui.actionOrvan_status->setEnabled(false);
    m_ui.actionDownload_program->setEnabled(false);
    disconnectLinkSignals();
    emit signalPortClosed(OrvanIDE::tr("No ComPort!"));
    bool opened = false;
    // While commands are pending the port is neither closed nor opened, and the call ends as a
    // failure.
    if (!m_debugger.hasPendingCommands()) {
        if (m_serial.isOpen())
            m_serial.close();
        opened = m_serial.open(m_comPortName);
    }
    if (!opened) {
        // The error code still has to reach the window while the port is closed.
        connect(&m_debugger, &OrvanDebugger::signalErrorCode, this, &ModuleConnection::slotErrorCode,
                Qt::UniqueConnection);
        setOnlineStatus(1, portText());
        return false;
    }
    connectLinkSignals();
    emit signalPortOpened();
    m_window.logInfo(OrvanIDE::tr("ComPort \"%1\" successfully opened.\n").arg(m_comPortName.toHtmlEscaped()), true, 0);
    startPing(true);
    m_ui.actionConnect->setText(OrvanIDE::tr("Disco&nnect"));
    return true;
}

void ModuleConnection::connectOrDisconnect()
{
    if (!m_serial.isOpen()) {
        if (!openComPort())
            m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Open port"),
                             OrvanIDE::tr("ComPort %1 could not be opened, maybe occupied by other application.")
                                 .arg(m_comPortName),
                             QMessageBox::Ok);
        return;
    }
    m_window.stopDebugSession();
    if (!m_control.downloadRunning) {
        // Goes first because slotDisconnectComPort does not close the port while the debugger has
        // pending commands.
        m_debugger.abortQueue();
        slotDisconnectComPort();
        return;
    }
    // The module is reset out of the download and the line returns to its first speed before
    // the port closes.
    m_control.downloadRunning = false;
    m_control.activityFlags = 0;
    connect(&m_debugger, &OrvanDebugger::signalAbortResetReady, this, &ModuleConnection::slotDisconnectComPort,
            Qt::UniqueConnection);
    m_debugger.abortWithReset();
    m_control.hideProgressOnInput = true;
}

void ModuleConnection::slotDisconnectComPort()
{
    // Removes the one-time connection made by connectOrDisconnect, so a later reset does not close
    // the port; without such a connection it does nothing.
    disconnect(&m_debugger, &OrvanDebugger::signalAbortResetReady, this, &ModuleConnection::slotDisconnectComPort);
    m_window.setEraseBarRunning(false);
    if (m_serial.isOpen() && (m_debugger.hasPendingCommands() || !m_serial.close()))
        m_window.logInfo(OrvanIDE::tr("ComPort \"%1\" could not be closed.").arg(m_comPortName.toHtmlEscaped()), true, 2);
    else
        m_window.logInfo(OrvanIDE::tr("ComPort \"%1\" closed.").arg(m_comPortName.toHtmlEscaped()), true, 0);
    onComPortClosed();
}

void ModuleConnection::onComPortClosed()
{
    m_ui.actionConnect->setText(OrvanIDE::tr("Co&nnect"));
    stopPing();
    disconnectLinkSignals();
    // A request that was under way ends first, so that the closed port has the last word.
    emit signalPortClosed(OrvanIDE::tr("No ComPort!"));
    setOnlineStatus(1, OrvanIDE::tr("No ComPort!"));
    connect(&m_debugger, &OrvanDebugger::signalErrorCode, this, &ModuleConnection::slotErrorCode, Qt::UniqueConnection);
}

// Leaves the port open: the ping restarts and its next answers settle the link state.
// signalDbgErrorCode comes last, when the connections and the timer are running again.
void ModuleConnection::slotErrorCode(int error)
{
    // The debugger has dropped its queue: the request that was running ends first, then the
    // link's connections are made anew, each exactly once.
    emit signalCommunicationError(error);
    disconnectLinkSignals();
    connectLinkSignals();
    m_window.logInfo(OrvanIDE::tr("Communication error, the debug session was ended. (%1)").arg(ErrorCodes::errorText(error)),
                     true, 2);
    startPing(false);
    emit signalDbgErrorCode(error);
}

void ModuleConnection::slotPortLost()
{
    // If the port is open again by the time the signal arrives, there is nothing to end.
    if (m_serial.isOpen())
        return;
    // Nothing the debugger still waits for can come over a line that is gone.
    m_debugger.abortQueue();
    stopPing();
    emit signalPortLost();
    emit signalPortClosed(portText());
    setOnlineStatus(1, portText());
    m_ui.actionConnect->setText(OrvanIDE::tr("Co&nnect"));
}

QString ModuleConnection::changeComPort(const QString &port)
{
    const QString previous = m_comPortName;
    if (!m_serial.isOpen()) {
        setOnlineStatus(1, OrvanIDE::tr("No ComPort!"));
        m_comPortName = port;
        return port;
    }
    m_window.stopDebugSession();
    // Cleared before the disconnect, whose calls of setOnlineStatus would otherwise still see an
    // activity and keep the compile actions disabled.
    if (m_control.activityFlags != 0 || m_control.downloadRunning) {
        m_control.activityFlags = 0;
        m_control.downloadRunning = false;
        m_control.hideProgressOnInput = true;
    }
    m_debugger.abortQueue();
    // Runs before the name changes, so the log names the port that is really being closed.
    slotDisconnectComPort();
    m_comPortName = port;
    // Going from COM3 to COM5 with COM5 occupied: Retry tries COM5 again, Discard returns to COM3
    // and reports it through signalSetComPortInSettings, and any other answer keeps COM5 as the
    // setting without a connection.
    while (!openComPort()) {
        const QMessageBox::StandardButton answer = m_window.askUser(
            QMessageBox::Warning, OrvanIDE::tr("Open port"),
            OrvanIDE::tr("ComPort %1 could not be opened, maybe occupied by other application.\nDo you want to save %1, "
                         "retry or discard the ComPort setting and open %2 again?")
                .arg(port, previous),
            QMessageBox::Save | QMessageBox::Retry | QMessageBox::Discard);
        if (answer == QMessageBox::Retry)
            continue;
        if (answer == QMessageBox::Discard) {
            m_comPortName = previous;
            if (!openComPort())
                m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Open port"),
                                 OrvanIDE::tr("ComPort %1 could not be opened, maybe occupied by other application.")
                                     .arg(previous),
                                 QMessageBox::Ok);
            emit signalSetComPortInSettings(m_comPortName);
        }
        break;
    }
    return m_comPortName;
}
