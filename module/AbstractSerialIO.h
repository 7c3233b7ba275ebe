#pragma once

#include <QByteArray>
#include <QObject>

// The byte pipe that the link layers above see: line settings, writing, and the receive buffer.
class AbstractSerialIO : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool setBaudRate(int baud) = 0;
    virtual bool setDataBits(int dataBits) = 0;
    virtual bool setParity(int parity) = 0;
    virtual bool setStopBits(int stopBits) = 0;
    virtual bool setFlowControl(int flowControl) = 0;
    virtual bool setDataTerminalReady(bool dtr) = 0;
    virtual bool setRequestToSend(bool rts) = 0;
    virtual bool write(QByteArray data) = 0;
    // Takes the received bytes out of the receive buffer.
    virtual QByteArray readAll();
    virtual bool waitForBytesWritten(int msecs) = 0;

signals:
    void signalReadyRead();

public slots:
    void slotWrite(QByteArray data) { write(data); }

protected:
    QByteArray m_receiveBuffer;
};
