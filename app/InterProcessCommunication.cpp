#include "app/InterProcessCommunication.h"

#include "app/LocalPeer.h"
#include "app/PrivateRuntimeFolder.h"
#include "app/StartLock.h"
#include "platform/LocalStreamServer.h"
#include "platform/LocalStreamSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QtDebug>

#include <cctype>
#include <unistd.h>

namespace {

constexpr int connectTimeout = 1000;
constexpr int answerTimeout = 1000;
constexpr int lockTimeout = 2000;
// No file name comes near this; a peer that sends more without ending its name is not one of us.
constexpr int maxMessageLength = 64 * 1024;

} // namespace

InterProcessCommunication::InterProcessCommunication(QObject *parent)
    : QObject(parent)
{
    m_socket = createClientSocket();
    const QString name = serverName();
    if (name.isEmpty()) {
        qWarning("Single-instance link: no folder that only this user can reach; this instance stays alone");
        return;
    }
    m_socket->connectToPath(name, connectTimeout);
    // A server of another user has been dropped by now (slotSocketConnected).
    if (!m_socket->isConnected())
        startServer(true);
}

QString InterProcessCommunication::serverName()
{
    const QString folder = PrivateRuntimeFolder::path();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/orvanide-") + QString::number(::getuid());
}

bool InterProcessCommunication::isInstanceRunning()
{
    const QString name = serverName();
    if (name.isEmpty())
        return false;
    LocalStreamSocket probe;
    probe.connectToPath(name, connectTimeout);
    const bool running = probe.isConnected() && LocalPeer::isSameUser(probe.descriptor());
    probe.abort();
    return running;
}

LocalStreamSocket *InterProcessCommunication::createClientSocket()
{
    auto *socket = new LocalStreamSocket(this);
    connect(socket, &LocalStreamSocket::signalConnected, this, &InterProcessCommunication::slotSocketConnected);
    connect(socket, &LocalStreamSocket::signalDisconnected, this, &InterProcessCommunication::slotSocketDisconnected);
    connect(socket, &LocalStreamSocket::signalDisconnected, socket, &QObject::deleteLater);
    connect(socket, &LocalStreamSocket::signalError, this, &InterProcessCommunication::slotSocketError);
    connect(socket, &LocalStreamSocket::signalReadyRead, this, &InterProcessCommunication::slotSocketDataReceived);
    return socket;
}

bool InterProcessCommunication::isServer() const
{
    return m_server && m_server->isListening();
}

bool InterProcessCommunication::isLinkedToRunningInstance() const
{
    return !isServer() && m_socket && m_socket->isConnected();
}

void InterProcessCommunication::sendOpenFile(const QString &fileName)
{
    // The zero byte ends the name, so a receiver can tell a name cut short from a whole one.
    m_socket->write(QByteArray(1, OpenFile) + fileName.toUtf8() + QByteArray(1, '\0'));
}

bool InterProcessCommunication::waitForBytesWritten(int msecs)
{
    return m_socket->waitForBytesWritten(msecs);
}

void InterProcessCommunication::sendPid()
{
    m_socket->write(QByteArray(1, ClientPid) + QByteArray::number(QCoreApplication::applicationPid(), 16));
}

void InterProcessCommunication::sendStartServerToLastActiveClient()
{
    if (m_clients.isEmpty())
        return;
    int target = 0;
    if (m_clients.first().pid == QCoreApplication::applicationPid()) {
        if (m_clients.size() < 2)
            return;
        target = 1;
    }
    // Only one server can listen under a socket path, so this one stops listening before the
    // other instance starts; the existing connections stay open until this process ends.
    m_server->close();
    LocalStreamSocket *socket = m_clients.at(target).socket;
    socket->write(QByteArray(1, StartServer));
    socket->waitForReadyRead(answerTimeout);
}

void InterProcessCommunication::startServer(bool reconnect)
{
    if (serverName().isEmpty())
        return;
    if (!m_server) {
        m_server = new LocalStreamServer(this);
        connect(m_server, &LocalStreamServer::signalNewConnection, this, &InterProcessCommunication::slotNewConnection);
    }
    if (!m_server->isListening())
        listenUnderServerName();
    if (reconnect) {
        // Aborting a connected socket replaces it (slotSocketDisconnected), and the
        // replacement is already on its way to the server.
        m_socket->abort();
        if (!m_socket->isConnected())
            m_socket->connectToPath(serverName(), connectTimeout);
    }
}

void InterProcessCommunication::listenUnderServerName()
{
    const QString name = serverName();
    // The lock keeps two starting instances from both taking the socket file for stale.
    const StartLock lock(name + QStringLiteral(".lock"), lockTimeout);
    if (m_server->listen(name) || !m_server->isAddressInUse())
        return;
    LocalStreamSocket probe;
    probe.connectToPath(name, connectTimeout);
    if (probe.isConnected() && LocalPeer::isSameUser(probe.descriptor())) {
        probe.abort();
        return;
    }
    probe.abort();
    // Nobody of this user answers: the socket file was left behind by an instance that crashed,
    // or it is not ours, in a folder that is.
    LocalStreamServer::removeServer(name);
    m_server->listen(name);
}

void InterProcessCommunication::emitOpenFile(const QString &fileName)
{
    // Delivered from the event queue: a receiver that opens a dialog runs a nested event loop,
    // which must not start inside the socket handling that is still under way.
    QMetaObject::invokeMethod(
        this, [this, fileName] { emit signalOpenFile(fileName); }, Qt::QueuedConnection);
}

void InterProcessCommunication::slotSocketConnected()
{
    const bool reconnecting = m_reconnectPending;
    m_reconnectPending = false;
    if (sender() != m_socket || keepOnlyOwnServer())
        return;
    // At construction the caller takes the name over; later the reconnection does.
    if (reconnecting)
        QMetaObject::invokeMethod(
            this, [this] { startServer(true); }, Qt::QueuedConnection);
}

bool InterProcessCommunication::keepOnlyOwnServer()
{
    if (LocalPeer::isSameUser(m_socket->descriptor()))
        return true;
    // Nothing may go to a server of another user, not even this process's id.
    qWarning("Single-instance link: the server belongs to another user; it was left");
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket = createClientSocket();
    return false;
}

void InterProcessCommunication::slotSocketDisconnected()
{
    if (sender() != m_socket)
        return;
    m_socketPending.clear();
    m_socket = createClientSocket();
    m_reconnectPending = true;
    m_socket->connectToPath(serverName(), connectTimeout);
}

void InterProcessCommunication::slotSocketError()
{
    if (sender() != m_socket || !m_reconnectPending)
        return;
    m_reconnectPending = false;
    // Taking the server over replaces the socket whose signal runs now, so it waits for the
    // event loop.
    QMetaObject::invokeMethod(
        this, [this] { startServer(true); }, Qt::QueuedConnection);
}

void InterProcessCommunication::slotSocketDataReceived()
{
    if (sender() != m_socket)
        return;
    readPending(m_socketPending, m_socket);
    QByteArray message;
    while (takeMessage(m_socketPending, message)) {
        switch (message.at(0)) {
        case OpenFile: {
            const QString fileName = fileNameOf(message);
            if (!fileName.isEmpty())
                emitOpenFile(fileName);
            break;
        }
        case StartServer:
            startServer(false);
            m_socket->write(QByteArray(1, StartServerAnswer));
            break;
        case ConnectionAcknowledged:
            if (isServer() && m_clients.isEmpty())
                m_server->close();
            break;
        default:
            break;
        }
    }
}

void InterProcessCommunication::slotNewConnection()
{
    LocalStreamSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (!LocalPeer::isSameUser(socket->descriptor())) {
        qWarning("Single-instance link: a process of another user connected; it was turned away");
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Queued, so that the client list never changes under a loop that walks it.
    connect(socket, &LocalStreamSocket::signalDisconnected, this, &InterProcessCommunication::slotClientDisconnected,
            Qt::QueuedConnection);
    connect(socket, &LocalStreamSocket::signalDisconnected, socket, &QObject::deleteLater);
    connect(socket, &LocalStreamSocket::signalReadyRead, this, &InterProcessCommunication::slotClientDataReceived);
    m_clients.append({socket, 0, QByteArray()});
    // A peer that only hands a file over has often written its name and ended before this
    // greeting goes out; the connection then ends only after everything it sent has been read.
    socket->write(QByteArray(1, ConnectionAcknowledged));
}

void InterProcessCommunication::slotClientDataReceived()
{
    // Records move to the front as their messages come, so each is found again by its socket.
    QList<LocalStreamSocket *> sockets;
    for (const ClientRecord &record : qAsConst(m_clients))
        sockets.append(record.socket);
    for (LocalStreamSocket *socket : qAsConst(sockets))
        processClientMessages(socket);
}

void InterProcessCommunication::slotClientDisconnected()
{
    QList<LocalStreamSocket *> gone;
    for (const ClientRecord &record : qAsConst(m_clients)) {
        if (!record.socket->isConnected())
            gone.append(record.socket);
    }
    // The last messages may move the record; the others keep their order.
    for (LocalStreamSocket *socket : qAsConst(gone)) {
        processClientMessages(socket);
        const int index = recordOf(socket);
        if (!m_clients.at(index).pending.isEmpty())
            qWarning("Single-instance link: a peer disconnected in the middle of a message; it was dropped");
        m_clients.removeAt(index);
    }
}

int InterProcessCommunication::recordOf(const LocalStreamSocket *socket) const
{
    for (int i = 0; i < m_clients.size(); ++i) {
        if (m_clients.at(i).socket == socket)
            return i;
    }
    return -1;
}

// Handles every whole message that the client has sent, in order: a process id moves the
// client's record to the front at once, so a file that follows it goes to that client.
void InterProcessCommunication::processClientMessages(LocalStreamSocket *socket)
{
    int index = recordOf(socket);
    if (index < 0)
        return;
    readPending(m_clients[index].pending, socket);
    QByteArray message;
    while (takeMessage(m_clients[index].pending, message)) {
        const qint64 pid = processClientMessage(message);
        if (pid != 0) {
            m_clients[index].pid = pid;
            m_clients.move(index, 0);
            index = 0;
        }
    }
}

qint64 InterProcessCommunication::processClientMessage(const QByteArray &message)
{
    switch (message.at(0)) {
    case ClientPid: {
        bool ok = false;
        const qint64 pid = message.mid(1).toLongLong(&ok, 16);
        return ok && pid > 0 ? pid : 0;
    }
    case OpenFile: {
        const QString fileName = fileNameOf(message);
        if (fileName.isEmpty())
            return 0;
        if (!m_clients.isEmpty() && m_clients.first().pid != 0)
            m_clients.first().socket->write(message);
        else
            emitOpenFile(fileName);
        return 0;
    }
    default:
        return 0;
    }
}

void InterProcessCommunication::readPending(QByteArray &pending, LocalStreamSocket *socket)
{
    if (socket->bytesAvailable() > 0)
        pending += socket->readAll();
}

bool InterProcessCommunication::takeMessage(QByteArray &pending, QByteArray &message)
{
    // The messages carry no length: one read may hold several of them, and the last one only
    // in part. A command byte begins each. A file name ends with its zero byte, so one whose
    // end has not come yet waits for the rest. A process id ends at the first byte that is no
    // hexadecimal digit, or with the bytes read: it is written in one piece, which a local
    // socket delivers whole. The other commands are one byte. Any other byte is skipped.
    while (!pending.isEmpty()) {
        const char command = pending.at(0);
        int length = 0;
        if (command == OpenFile) {
            const int end = pending.indexOf('\0', 1);
            if (end < 0) {
                if (pending.size() > maxMessageLength) {
                    qWarning("Single-instance link: an overlong message was dropped");
                    pending.clear();
                }
                return false;
            }
            length = end + 1;
        } else if (command == ClientPid) {
            length = 1;
            while (length < pending.size() && isxdigit(uchar(pending.at(length))))
                ++length;
        } else if (command == StartServer || command == ConnectionAcknowledged || command == StartServerAnswer) {
            length = 1;
        } else {
            pending.remove(0, 1);
            continue;
        }
        message = pending.left(length);
        pending.remove(0, length);
        return true;
    }
    return false;
}

QString InterProcessCommunication::fileNameOf(const QByteArray &message)
{
    const int end = message.indexOf('\0', 1);
    return QString::fromUtf8(message.mid(1, end < 0 ? -1 : end - 1));
}
