/*
 * Drives a serial port that lives in a worker thread, so callers never touch the port object's
 * slots directly. Requests leave as signals that queue up in the worker and run there in the order
 * they were emitted. Where a result matters, the caller clears a finished flag, emits the work and
 * then the signal that sets the flag, and waits for it. Received data comes back the other way
 * into a buffer guarded by m_mutex, which also guards the open state.
 */
#include "module/SerialConnection.h"

#include "module/SerialPortLookup.h"
#include "module/SerialPortWrapper.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace {
constexpr int OpenWait = 1000;
constexpr int LineSettingsWait = 5000;
constexpr int WorkerWait = 1000;
} // namespace

// The wrapper gets no parent because Qt refuses to move an object with a parent to another thread.
SerialConnection::SerialConnection(QObject *parent)
    : AbstractSerialIO(parent)
    , m_wrapper(new SerialPortWrapper)
{
    connect(&m_workerThread, &QThread::started, m_wrapper, &SerialPortWrapper::slotDoStartupStuff);
    connect(this, &SerialConnection::signalOpen, m_wrapper, &SerialPortWrapper::slotOpen);
    connect(this, &SerialConnection::signalClearError, m_wrapper, &SerialPortWrapper::slotClearError);
    connect(this, &SerialConnection::signalSetPort, m_wrapper, &SerialPortWrapper::slotSetPort);
    connect(this, &SerialConnection::signalClose, m_wrapper, &SerialPortWrapper::slotClose);
    connect(this, &SerialConnection::signalSetBaudRate, m_wrapper, &SerialPortWrapper::slotSetBaudRate);
    connect(this, &SerialConnection::signalSetParity, m_wrapper, &SerialPortWrapper::slotSetParity);
    connect(this, &SerialConnection::signalSetDataBits, m_wrapper, &SerialPortWrapper::slotSetDataBits);
    connect(this, &SerialConnection::signalSetStopBits, m_wrapper, &SerialPortWrapper::slotSetStopBits);
    connect(this, &SerialConnection::signalSetFlowControl, m_wrapper, &SerialPortWrapper::slotSetFlowControl);
    connect(this, &SerialConnection::signalSetFinishedFlag, m_wrapper, &SerialPortWrapper::slotSetFinishedFlag);
    connect(this, &SerialConnection::signalSetDataTerminalReady, m_wrapper,
            &SerialPortWrapper::slotSetDataTerminalReady);
    connect(this, &SerialConnection::signalSetRequestToSend, m_wrapper, &SerialPortWrapper::slotSetRequestToSend);
    connect(this, &SerialConnection::signalSendData, m_wrapper, &SerialPortWrapper::slotDataToSend);
    connect(this, &SerialConnection::signalWaitForBytesWritten, m_wrapper,
            &SerialPortWrapper::slotWaitForBytesWritten);
    connect(m_wrapper, &SerialPortWrapper::signalDataReceived, this, &SerialConnection::slotDataReceived);
    connect(m_wrapper, &SerialPortWrapper::signalPortLost, this, &SerialConnection::slotPortLost);
    // The wrapper is deleted through its own thread when that thread ends, so the destructor must
    // not delete it as well.
    connect(&m_workerThread, &QThread::finished, m_wrapper, &QObject::deleteLater);
    m_wrapper->moveToThread(&m_workerThread);
    m_workerThread.start(QThread::InheritPriority);
}

SerialConnection::~SerialConnection()
{
    // The thread must have ended before the QThread member is destroyed, so wait() follows quit().
    m_workerThread.quit();
    m_workerThread.wait();
}

// Expects the caller to hold m_mutex, since it writes m_open. On failure m_open keeps its value.
void SerialConnection::openPortNamed(const QString &name)
{
    emit signalClearError();
    emit signalSetPort(name);
    m_wrapper->clearFinished();
    emit signalOpen(int(QIODevice::ReadWrite));
    // Queued behind the open request, so the flag can only be set by it once the open attempt has
    // run and openResult() is meaningful.
    emit signalSetFinishedFlag();
    if (!m_wrapper->waitFinished(OpenWait)) {
        // The worker is held up and may still open the port later; it is to stay closed then.
        emit signalClose();
        return;
    }
    if (!m_wrapper->openResult())
        return;
    // Set before the line settings are confirmed: the port counts as open even if the wait for
    // them below runs out.
    m_open = true;
    m_wrapper->clearFinished();
    emit signalSetBaudRate(115200);
    emit signalSetParity(QSerialPort::NoParity);
    emit signalSetDataBits(QSerialPort::Data8);
    emit signalSetStopBits(QSerialPort::OneStop);
    emit signalSetFlowControl(QSerialPort::NoFlowControl);
    emit signalSetFinishedFlag();
    m_wrapper->waitFinished(LineSettingsWait);
}

bool SerialConnection::open(const QString &portName)
{
    QMutexLocker lock(&m_mutex);
    // Listed names never hold a "/", so a path is opened as the device it names.
    if (portName.startsWith('/')) {
        if (QFileInfo::exists(portName))
            openPortNamed(portName);
        return m_open;
    }
    // A lookup that reaches a decision is final. Only Undecided falls through to the search of
    // Qt's port list, which ignores case, so "com3" finds "COM3".
    const SerialPortLookup::Result lookup = SerialPortLookup::find(portName);
    if (lookup.found == SerialPortLookup::Found::HardwarePort)
        openPortNamed(lookup.portName);
    if (lookup.found != SerialPortLookup::Found::Undecided)
        return m_open;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports) {
        if (port.portName().toUpper() == portName.toUpper())
            openPortNamed(port.portName());
    }
    return m_open;
}

// Returns without waiting for the worker to close the port. With m_open false, a later loss report
// is dropped by slotPortLost().
bool SerialConnection::close()
{
    emit signalClose();
    QMutexLocker lock(&m_mutex);
    m_open = false;
    return true;
}

bool SerialConnection::isOpen()
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

void SerialConnection::setPort(const QSerialPortInfo &port)
{
    emit signalClearError();
    emit signalSetPort(port.portName());
}

// Entries are enclosed by bars: one port gives "|COM3:\nDescription, Manufacturer, Serial\n\n|",
// and no ports give just "|".
QString SerialConnection::portsInfo()
{
    QMutexLocker lock(&m_mutex);
    QString text("|");
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports)
        text += port.portName().toUpper() + ":\n" + port.description() + ", " + port.manufacturer() + ", "
                + port.serialNumber() + "\n\n|";
    return text;
}

// As with the other setters and write(), true means only that the request was handed over, not
// that the port accepted it.
bool SerialConnection::setBaudRate(int baud)
{
    emit signalSetBaudRate(baud);
    return true;
}

bool SerialConnection::setDataBits(int dataBits)
{
    emit signalSetDataBits(dataBits);
    return true;
}

bool SerialConnection::setParity(int parity)
{
    emit signalSetParity(parity);
    return true;
}

bool SerialConnection::setStopBits(int stopBits)
{
    emit signalSetStopBits(stopBits);
    return true;
}

bool SerialConnection::setFlowControl(int flowControl)
{
    emit signalSetFlowControl(flowControl);
    return true;
}

bool SerialConnection::setDataTerminalReady(bool dtr)
{
    emit signalSetDataTerminalReady(dtr);
    return true;
}

bool SerialConnection::setRequestToSend(bool rts)
{
    emit signalSetRequestToSend(rts);
    return true;
}

bool SerialConnection::write(QByteArray data)
{
    emit signalSendData(data);
    return true;
}

QByteArray SerialConnection::readAll()
{
    QMutexLocker lock(&m_mutex);
    return AbstractSerialIO::readAll();
}

// msecs limits the worker's wait for the port, while the caller's own wait is limited by
// WorkerWait whatever msecs says.
bool SerialConnection::waitForBytesWritten(int msecs)
{
    m_wrapper->clearFinished();
    emit signalWaitForBytesWritten(msecs);
    emit signalSetFinishedFlag();
    return m_wrapper->waitFinished(WorkerWait);
}

void SerialConnection::slotDataReceived(QByteArray data)
{
    {
        QMutexLocker lock(&m_mutex);
        m_receiveBuffer.append(data);
    }
    // Emitted after the lock is released, because a directly connected receiver may call
    // readAll(), which takes the same non-recursive mutex.
    emit signalReadyRead();
}

void SerialConnection::slotPortLost()
{
    {
        QMutexLocker lock(&m_mutex);
        // A report that arrives after the port was opened again belongs to the old line.
        if (!m_open || m_wrapper->openResult())
            return;
        m_open = false;
    }
    // Also outside the lock, so that a receiver can call isOpen() or close() from its slot.
    emit signalPortLost();
}
