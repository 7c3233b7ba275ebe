#pragma once

#include "module/AbstractSerialIO.h"

#include <QRecursiveMutex>
#include <QString>
#include <QThread>

class QSerialPortInfo;
class SerialPortWrapper;

// The serial port behind a worker thread of its own: every port call is a queued call there,
// and received bytes come back into the receive buffer of this object.
class SerialConnection : public AbstractSerialIO
{
    Q_OBJECT
public:
    explicit SerialConnection(QObject *parent = nullptr);
    ~SerialConnection() override;

    // Opens at 115200 baud 8N1 without flow control. Besides the listed ports it takes the
    // path of an existing device that is not listed, such as a pseudo-terminal.
    bool open(const QString &portName);
    bool close();
    // False again soon after the device has gone away.
    bool isOpen();
    void setPort(const QSerialPortInfo &port);
    // "|" then per port: NAME ":\n" description ", " manufacturer ", " serial number "\n\n|".
    QString portsInfo();

    bool setBaudRate(int baud) override;
    bool setDataBits(int dataBits) override;
    bool setParity(int parity) override;
    bool setStopBits(int stopBits) override;
    bool setFlowControl(int flowControl) override;
    bool setDataTerminalReady(bool dtr) override;
    bool setRequestToSend(bool rts) override;
    bool write(QByteArray data) override;
    QByteArray readAll() override;
    // Grants the port msecs for its own wait; the caller waits at most 1000 ms for the worker.
    bool waitForBytesWritten(int msecs) override;

signals:
    void signalOpen(int mode);
    void signalClearError();
    void signalSetPort(QString port);
    void signalClose();
    void signalSetBaudRate(int baud);
    void signalSetParity(int parity);
    void signalSetDataBits(int dataBits);
    void signalSetStopBits(int stopBits);
    void signalSetFlowControl(int flowControl);
    void signalSetFinishedFlag();
    void signalSetDataTerminalReady(bool dtr);
    void signalSetRequestToSend(bool rts);
    void signalSendData(QByteArray data);
    void signalWaitForBytesWritten(int msecs);
    // The open port went away under the connection (the device vanished, the line hung up).
    void signalPortLost();

public slots:
    void slotDataReceived(QByteArray data);
    void slotPortLost();

private:
    void openPortNamed(const QString &name);

    SerialPortWrapper *m_wrapper;
    QThread m_workerThread;
    bool m_open = false;
    QRecursiveMutex m_mutex;
};
