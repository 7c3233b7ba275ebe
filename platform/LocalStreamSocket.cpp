/*
 * Carries bytes over a nonblocking stream descriptor with a buffer for each direction. write sends
 * what the kernel takes at once and leaves the rest to the write notifier, while receive collects
 * input until readAll takes it. The waitFor methods do the same work with poll, without an event
 * loop. The end of a connection is found on the read side, which then calls lose. Receivers of
 * signalReadyRead may abort or delete the socket, so the code checks for both after emitting it.
 */
#include "platform/LocalStreamSocket.h"

#include "platform/LocalSocketAddress.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int readChunk = 64 * 1024;
// A peer that writes without pause must not hold the event loop: the notifier comes back.
constexpr int maxReadPerNotification = 16 * readChunk;

} // namespace

LocalStreamSocket::LocalStreamSocket(QObject *parent)
    : QObject(parent)
{
}

LocalStreamSocket::~LocalStreamSocket()
{
    closeDescriptor();
}

void LocalStreamSocket::connectToPath(const QString &path, int msecs)
{
    if (m_descriptor >= 0)
        return;
    sockaddr_un address;
    // A path that does not fit and a failed socket call both end as -1 and share one error signal.
    const int descriptor = LocalSocketAddress::fill(path, address) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    if (descriptor < 0) {
        emit signalError();
        return;
    }
    // Blocking with a bound, as only a listener whose queue is full lets connect wait; a zero
    // bound would wait for ever.
    const int bound = std::max(msecs, 1);
    // 1500 ms become 1 s and 500000 µs.
    const timeval timeout{bound / 1000, (bound % 1000) * 1000};
    int result = ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (result == 0) {
        do {
            result = ::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        } while (result != 0 && errno == EINTR);
    }
    // A failure above skips the fcntl calls and takes the shared error path. Nonblocking mode
    // comes only now, since connect had to wait.
    const int flags = result == 0 ? ::fcntl(descriptor, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(descriptor);
        emit signalError();
        return;
    }
    adopt(descriptor);
    emit signalConnected();
}

// Takes over the descriptor, which closeDescriptor later closes. An earlier connection is dropped
// without signalDisconnected.
void LocalStreamSocket::adopt(int descriptor)
{
    closeDescriptor();
    m_readBuffer.clear();
    m_writeFailed = false;
    m_descriptor = descriptor;
    m_readNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &LocalStreamSocket::slotReadable);
    m_writeNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
    // A socket with room is writable nearly all the time, so this notifier runs only while send
    // has bytes left over.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &LocalStreamSocket::slotWritable);
}

bool LocalStreamSocket::isConnected() const
{
    return m_descriptor >= 0;
}

int LocalStreamSocket::descriptor() const
{
    return m_descriptor;
}

qint64 LocalStreamSocket::bytesAvailable() const
{
    return m_readBuffer.size();
}

QByteArray LocalStreamSocket::readAll()
{
    QByteArray bytes;
    bytes.swap(m_readBuffer);
    return bytes;
}

qint64 LocalStreamSocket::bytesToWrite() const
{
    return m_writeBuffer.size();
}

void LocalStreamSocket::write(const QByteArray &bytes)
{
    if (m_descriptor < 0 || bytes.isEmpty())
        return;
    m_writeBuffer += bytes;
    // A peer that has gone shows as the end of its stream, which the read notifier reports
    // once everything it sent has been read.
    send();
}

// False means that writing failed for good; true may still leave bytes queued when the kernel's
// buffer is full.
bool LocalStreamSocket::send()
{
    while (!m_writeBuffer.isEmpty()) {
        // MSG_NOSIGNAL turns a write to a gone peer into an error instead of a SIGPIPE that would
        // end the process.
        const ssize_t sent = ::send(m_descriptor, m_writeBuffer.constData(), size_t(m_writeBuffer.size()),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            // The kernel may take a part: of 100000 bytes with 60000 sent, 40000 stay for the next
            // turn.
            m_writeBuffer.remove(0, int(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return true;
        } else {
            // The descriptor stays open, so that what the peer sent before it went can still be
            // read. The mark lasts until the next adopt.
            m_writeBuffer.clear();
            m_writeFailed = true;
            m_writeNotifier->setEnabled(false);
            return false;
        }
    }
    m_writeNotifier->setEnabled(false);
    return true;
}

// The result tells whether the stream goes on, and received whether bytes came; the last bytes and
// the end of the stream can show in one call.
bool LocalStreamSocket::receive(bool &received)
{
    received = false;
    char chunk[readChunk];
    for (int total = 0; total < maxReadPerNotification;) {
        const ssize_t got = ::recv(m_descriptor, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            m_readBuffer.append(chunk, int(got));
            received = true;
            total += int(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    return true;
}

void LocalStreamSocket::slotReadable()
{
    bool received = false;
    const bool alive = receive(received);
    // Guards against a receiver that deletes this object during the signal.
    const QPointer<LocalStreamSocket> self(this);
    if (received)
        emit signalReadyRead();
    // The receiver may have dropped the connection already.
    if (self && !alive && m_descriptor >= 0)
        lose();
}

void LocalStreamSocket::slotWritable()
{
    send();
}

// False when the connection is gone or the object itself was deleted, so a caller must check the
// latter before it touches a member.
bool LocalStreamSocket::handlePoll(short events, bool &received)
{
    received = false;
    // A failed send is no end yet: the buffer is empty now, so the next poll asks for input only
    // and finds the end there.
    if ((events & POLLOUT) && !send())
        return true;
    // A hang-up or error is read as well, because unread bytes may come before the end.
    if (events & (POLLIN | POLLHUP | POLLERR)) {
        const bool alive = receive(received);
        const QPointer<LocalStreamSocket> self(this);
        if (received)
            emit signalReadyRead();
        if (!self)
            return false;
        if (!alive && m_descriptor >= 0)
            lose();
    }
    return m_descriptor >= 0;
}

bool LocalStreamSocket::waitForBytesWritten(int msecs)
{
    // One deadline covers all turns, so interruptions and partial sends do not lengthen the wait;
    // -1 waits without limit.
    const QDeadlineTimer deadline(msecs);
    while (m_descriptor >= 0 && !m_writeBuffer.isEmpty()) {
        pollfd waiting{m_descriptor, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if ((waiting.revents & (POLLERR | POLLHUP)) && !(waiting.revents & POLLOUT))
            return false;
        if (!send())
            return false;
    }
    // An empty buffer alone proves nothing, as a failed send empties it too. True at once when
    // nothing was queued.
    return m_descriptor >= 0 && !m_writeFailed;
}

bool LocalStreamSocket::waitForReadyRead(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (m_descriptor >= 0) {
        // Queued bytes go out during the wait, as a peer may answer only once it has the whole
        // request.
        pollfd waiting{m_descriptor, short(m_writeBuffer.isEmpty() ? POLLIN : POLLIN | POLLOUT), 0};
        const int ready = ::poll(&waiting, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        bool received = false;
        const QPointer<LocalStreamSocket> self(this);
        const bool alive = handlePoll(waiting.revents, received);
        if (received || !self || !alive)
            return received;
    }
    return false;
}

void LocalStreamSocket::abort()
{
    if (m_descriptor < 0)
        return;
    // Unread input is dropped only here; when the peer ends the connection, it stays for readAll.
    m_readBuffer.clear();
    lose();
}

void LocalStreamSocket::lose()
{
    // Closed before the signal, so that a receiver sees isConnected() false and can connect again.
    closeDescriptor();
    emit signalDisconnected();
}

void LocalStreamSocket::closeDescriptor()
{
    if (m_descriptor < 0)
        return;
    // Either may be the notifier whose signal runs now.
    for (QSocketNotifier *notifier : {m_readNotifier, m_writeNotifier}) {
        // Disabled before the close, as the system may give the same descriptor number to the next
        // file opened.
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    ::close(m_descriptor);
    m_descriptor = -1;
    m_writeBuffer.clear();
}
