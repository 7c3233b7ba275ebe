#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

class QSerialPort;

// Lives in the serial worker thread and owns the port; every slot is one port operation.
class SerialPortWrapper : public QObject
{
    Q_OBJECT
public:
    explicit SerialPortWrapper(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // Called from other threads.
    bool openResult();
    void clearFinished();
    // Polls the finished flag every 1 ms; 0 ms returns the flag at once.
    bool waitFinished(int msecs);

signals:
    void signalDataReceived(QByteArray data);
    // The device went away (unplugged, or the far end of a pseudo-terminal closed); the port is closed.
    void signalPortLost();

public slots:
    void slotDoStartupStuff();
    void slotOpen(int mode);
    void slotClearError();
    void slotSetPort(QString portName);
    void slotClose();
    void slotSetBaudRate(int baud);
    void slotSetParity(int parity);
    void slotSetDataBits(int dataBits);
    void slotSetStopBits(int stopBits);
    void slotSetFlowControl(int flowControl);
    void slotSetFinishedFlag();
    void slotSetDataTerminalReady(bool dtr);
    void slotSetRequestToSend(bool rts);
    void slotDataToSend(QByteArray data);
    void slotWaitForBytesWritten(int msecs);
    void slotReadData();

private:
    bool finished() const;
    void closeIfLost(int error);
    void reportRefused(const char *setting, bool accepted);

    QSerialPort *m_port = nullptr;
    // Every barrier begun is passed once its flag has run in this thread; counted rather than
    // a single flag so that a late flag cannot end a later barrier.
    quint64 m_barriersBegun = 0;
    quint64 m_barriersPassed = 0;
    bool m_openResult = false;
    QMutex m_mutex;
};
