/*
 * Accepts connections on a Unix domain socket and wraps them in LocalStreamSocket children, which
 * wait in m_pending until nextPendingConnection hands them out. The event loop drives this through
 * a read notifier on the listening descriptor. listen fills the descriptor, path, file identity
 * and notifier only once nothing can fail any more, and close undoes them; a descriptor of zero or
 * more marks the server as listening.
 */
#include "platform/LocalStreamServer.h"

#include "platform/LocalSocketAddress.h"
#include "platform/LocalStreamSocket.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int listenQueue = 50;
// Connections taken per notification; the notifier comes back for the rest.
constexpr int maxAcceptsPerNotification = 64;

} // namespace

LocalStreamServer::LocalStreamServer(QObject *parent)
    : QObject(parent)
{
}

LocalStreamServer::~LocalStreamServer()
{
    close();
}

bool LocalStreamServer::listen(const QString &path)
{
    m_addressInUse = false;
    if (m_descriptor >= 0)
        return false;
    sockaddr_un address;
    if (!LocalSocketAddress::fill(path, address))
        return false;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    // bind creates the socket file and fails with EADDRINUSE when anything is at the path, even a
    // file left by an ended process; removeServer clears such a file.
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        // Read before the close below, which may change errno.
        m_addressInUse = errno == EADDRINUSE;
        ::close(descriptor);
        return false;
    }
    struct stat bound = {};
    // The file exists from here on, so a failure has to remove it too. Its device and inode let
    // close recognise it later.
    if (::lstat(address.sun_path, &bound) != 0 || ::listen(descriptor, listenQueue) != 0) {
        ::unlink(address.sun_path);
        ::close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    m_path = path;
    m_device = bound.st_dev;
    m_inode = bound.st_ino;
    m_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalStreamServer::slotAcceptable);
    return true;
}

bool LocalStreamServer::isAddressInUse() const
{
    return m_addressInUse;
}

bool LocalStreamServer::isListening() const
{
    return m_descriptor >= 0;
}

void LocalStreamServer::close()
{
    if (m_descriptor < 0)
        return;
    // Closing may happen in the notifier's own signal.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    ::close(m_descriptor);
    m_descriptor = -1;
    // Only our own socket file goes: another process may have put its own at the path since.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat now = {};
    if (::lstat(name.constData(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_dev == m_device && now.st_ino == m_inode)
        ::unlink(name.constData());
    // Only connections not yet handed out go here; those taken earlier live on as children of the
    // server.
    qDeleteAll(m_pending);
    m_pending.clear();
}

LocalStreamSocket *LocalStreamServer::nextPendingConnection()
{
    return m_pending.isEmpty() ? nullptr : m_pending.takeFirst();
}

bool LocalStreamServer::removeServer(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

void LocalStreamServer::slotAcceptable()
{
    // The descriptor is tested again on each turn because a receiver of signalNewConnection may
    // close the server. Interrupted or aborted accepts do not count towards the limit.
    for (int accepted = 0; accepted < maxAcceptsPerNotification && m_descriptor >= 0;) {
        const int descriptor = ::accept4(m_descriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        ++accepted;
        auto *socket = new LocalStreamSocket(this);
        socket->adopt(descriptor);
        // Queued before the signal, so that the receiver can take it at once.
        m_pending.append(socket);
        emit signalNewConnection();
    }
}
