#pragma once

#include <QChar>
#include <QObject>
#include <QString>
#include <QTimer>

struct ControlState;
class OrvanDebugger;
class OrvanIDE;
class SerialConnection;
class StatusIndicators;
namespace Ui {
class OrvanIDE;
}

// The window's side of the serial link: the COM port in use, opened and closed, the type of the
// module detected, the ping while nothing else talks to it, and the link state in the status bar
// and in the module actions. Other rooms stop the ping for their requests and start it again at
// their ends; a communication error or a closed port ends their running requests through the
// signals below.
class ModuleConnection : public QObject
{
    Q_OBJECT
public:
    ModuleConnection(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger, SerialConnection &serial,
                     ControlState &control, StatusIndicators &status);

    // The wait between two pings, 1000 ms unless a test sets its own.
    static void setPingInterval(int msecs);

    // The port the connection uses; the settings take it over and write it.
    QString &comPortName() { return m_comPortName; }
    int onlineStatus() const { return m_onlineStatus; }

    bool openComPort();
    // The Connect / Disconnect action.
    void connectOrDisconnect();
    void setOnlineStatus(int status, const QString &text);
    void stopPing();
    void startPing(bool detectNow);
    // "No ComPort!", or "No " with the port's name and "!".
    QString portText() const;
    // The settings name another port: with the connection closed it is only taken over, with it
    // open the connection moves to it, and the user decides when it does not open. Gives the
    // port the settings keep.
    QString changeComPort(const QString &port);

signals:
    // The port is open and the link's own connections are made.
    void signalPortOpened();
    // The port is closed: running requests end, their connections go; the text says why.
    void signalPortClosed(const QString &portText);
    // The port went away under the connection; signalPortClosed follows.
    void signalPortLost();
    // The debugger reported a communication error and dropped its queue: running requests end.
    void signalCommunicationError(int error);
    // The link state was set (step after the actions): the flash-sector view follows.
    void signalOnlineStatusSet(int status);
    // After a communication error, for a flash read that waits.
    void signalDbgErrorCode(int error);
    // The port in use went back to the previous one: the options dialog shows it.
    void signalSetComPortInSettings(const QString &comPort);

public slots:
    void slotDisconnectComPort();
    void slotDetectAndPing();
    void slotDetectedOrvan(QChar type);
    void slotPingedOrvan(bool detected);
    void slotErrorCode(int error);
    // The port went away under an open connection: what runs ends now, not at its time-out.
    void slotPortLost();

private:
    void onComPortClosed();
    void connectLinkSignals();
    void disconnectLinkSignals();
    void applyActionTable(int branch);

    OrvanIDE &m_window;
    Ui::OrvanIDE &m_ui;
    OrvanDebugger &m_debugger;
    SerialConnection &m_serial;
    ControlState &m_control;
    StatusIndicators &m_status;
    // 0 online, 1 offline, 2 busy; 3 until the first state is set.
    int m_onlineStatus = 3;
    QTimer m_pingTimer;
    QString m_comPortName;
};
