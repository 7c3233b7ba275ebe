#include "module/SerialPortWrapper.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSerialPort>
#include <QThread>

#include <poll.h>

Q_LOGGING_CATEGORY(lcSerialPort, "orvan.serial")

namespace {

bool lineHungUp(qintptr handle)
{
    pollfd line{int(handle), POLLIN, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & POLLHUP);
}

} // namespace

bool SerialPortWrapper::openResult()
{
    QMutexLocker lock(&m_mutex);
    return m_openResult;
}

void SerialPortWrapper::clearFinished()
{
    QMutexLocker lock(&m_mutex);
    // The flag of a barrier whose wait ran out is still queued and must not end this one.
    m_barriersBegun = qMax(m_barriersBegun, m_barriersPassed) + 1;
}

bool SerialPortWrapper::finished() const
{
    return m_barriersPassed >= m_barriersBegun;
}

bool SerialPortWrapper::waitFinished(int msecs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (finished() || msecs == 0)
                return finished();
        }
        if (clock.elapsed() >= msecs)
            return false;
        QThread::msleep(1);
    }
}

void SerialPortWrapper::slotDoStartupStuff()
{
    m_port = new QSerialPort(this);
    connect(m_port, &QSerialPort::readyRead, this, &SerialPortWrapper::slotReadData);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { closeIfLost(error); });
}

void SerialPortWrapper::closeIfLost(int error)
{
    // A vanished device leaves a hung-up line whose read notifier fires without pause; the port
    // calls an empty read from it a plain read error. A full line (EAGAIN) is a resource error
    // too, so only the hang-up itself counts as lost.
    if (!m_port->isOpen())
        return;
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    if (!lineHungUp(m_port->handle()))
        return;
    qCWarning(lcSerialPort) << m_port->portName() << "lost, port closed";
    m_port->close();
    {
        QMutexLocker lock(&m_mutex);
        m_openResult = false;
    }
    emit signalPortLost();
}

void SerialPortWrapper::slotOpen(int mode)
{
    const bool opened = m_port->open(QIODevice::OpenMode(mode));
    if (!opened)
        qCWarning(lcSerialPort) << "cannot open" << m_port->portName() << m_port->errorString();
    QMutexLocker lock(&m_mutex);
    m_openResult = opened;
}

void SerialPortWrapper::slotClearError()
{
    m_port->clearError();
}

void SerialPortWrapper::slotSetPort(QString portName)
{
    // A name as listed, or the path of a device that is not listed (a pseudo-terminal).
    m_port->setPortName(portName);
}

void SerialPortWrapper::slotClose()
{
    m_port->close();
}

void SerialPortWrapper::reportRefused(const char *setting, bool accepted)
{
    if (!accepted && m_port->isOpen())
        qCWarning(lcSerialPort) << m_port->portName() << "refused" << setting << m_port->errorString();
}

void SerialPortWrapper::slotSetBaudRate(int baud)
{
    // A new rate would garble bytes still on their way: they get 200 ms to leave.
    QDeadlineTimer deadline(200);
    while (m_port->bytesToWrite() > 0 && !deadline.hasExpired())
        m_port->waitForBytesWritten(int(deadline.remainingTime()));
    if (m_port->bytesToWrite() > 0) {
        qCWarning(lcSerialPort) << "baud rate" << baud << "not set: pending bytes were not sent";
        return;
    }
    QThread::msleep(5);
    reportRefused("baud rate", m_port->setBaudRate(baud, QSerialPort::AllDirections));
}

void SerialPortWrapper::slotSetParity(int parity)
{
    reportRefused("parity", m_port->setParity(QSerialPort::Parity(parity)));
}

void SerialPortWrapper::slotSetDataBits(int dataBits)
{
    reportRefused("data bits", m_port->setDataBits(QSerialPort::DataBits(dataBits)));
}

void SerialPortWrapper::slotSetStopBits(int stopBits)
{
    reportRefused("stop bits", m_port->setStopBits(QSerialPort::StopBits(stopBits)));
}

void SerialPortWrapper::slotSetFlowControl(int flowControl)
{
    reportRefused("flow control", m_port->setFlowControl(QSerialPort::FlowControl(flowControl)));
}

void SerialPortWrapper::slotSetFinishedFlag()
{
    QMutexLocker lock(&m_mutex);
    ++m_barriersPassed;
}

void SerialPortWrapper::slotSetDataTerminalReady(bool dtr)
{
    reportRefused("DTR", m_port->setDataTerminalReady(dtr));
}

void SerialPortWrapper::slotSetRequestToSend(bool rts)
{
    reportRefused("RTS", m_port->setRequestToSend(rts));
}

void SerialPortWrapper::slotDataToSend(QByteArray data)
{
    if (!m_port->isOpen()) {
        qCWarning(lcSerialPort) << "cannot write" << data.size() << "bytes: port closed";
        return;
    }
    if (m_port->write(data) != data.size())
        qCWarning(lcSerialPort) << "cannot write" << data.size() << "bytes:" << m_port->errorString();
}

void SerialPortWrapper::slotWaitForBytesWritten(int msecs)
{
    m_port->waitForBytesWritten(msecs);
}

void SerialPortWrapper::slotReadData()
{
    emit signalDataReceived(m_port->readAll());
}
