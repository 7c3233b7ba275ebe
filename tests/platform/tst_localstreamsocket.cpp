#include "TestTimeouts.h"
#include "platform/LocalStreamServer.h"
#include "platform/LocalStreamSocket.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The other end of the tests, in plain system calls, apart from the code under test.
sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    return address;
}

int rawListener(const QString &path, int queue)
{
    const sockaddr_un address = addressOf(path);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(descriptor, queue) != 0)
        return -1;
    return descriptor;
}

// Non-blocking: the server runs on this thread and cannot take a connection while it waits.
int rawConnection(const QString &path)
{
    const sockaddr_un address = addressOf(path);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Lets the event loop run while the socket's buffer is full, so that this thread's server reads.
bool writeAll(int descriptor, const QByteArray &bytes)
{
    QElapsedTimer clock;
    clock.start();
    for (int done = 0; done < bytes.size();) {
        const ssize_t written = ::send(descriptor, bytes.constData() + done, size_t(bytes.size() - done),
                                       MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written > 0)
            done += int(written);
        else if (errno != EAGAIN || clock.elapsed() > scaledTimeout(20000))
            return false;
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Bytes no two positions of which repeat in step with a socket buffer.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state);
    }
    return bytes;
}

// Takes a server's connections the moment they are accepted, before the event loop can
// report anything of them, and records what each reports.
class Taker : public QObject
{
public:
    struct Connection
    {
        std::unique_ptr<LocalStreamSocket> socket;
        QByteArray received;
        int disconnects = 0;
        qint64 availableAtEnd = -1;
    };

    // Reading: each signalReadyRead reads everything; otherwise the bytes stay in the socket.
    Taker(LocalStreamServer &server, bool reading)
    {
        connect(&server, &LocalStreamServer::signalNewConnection, this, [this, &server, reading] {
            while (LocalStreamSocket *socket = server.nextPendingConnection()) {
                connections.push_back(std::make_unique<Connection>());
                Connection *connection = connections.back().get();
                connection->socket.reset(socket);
                if (reading) {
                    connect(socket, &LocalStreamSocket::signalReadyRead, this,
                            [connection] { connection->received += connection->socket->readAll(); });
                }
                connect(socket, &LocalStreamSocket::signalDisconnected, this, [connection] {
                    ++connection->disconnects;
                    connection->availableAtEnd = connection->socket->bytesAvailable();
                });
            }
        });
    }

    LocalStreamSocket *first() const { return connections.empty() ? nullptr : connections.front()->socket.get(); }

    std::vector<std::unique_ptr<Connection>> connections;
};

} // namespace

class TestLocalStreamSocket : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("link"));
        QFile::remove(m_path);
    }

    // Whatever way the bytes are cut into writes, they come whole and in order, both ways.
    void bytesComeWholeAndInOrder_data()
    {
        QTest::addColumn<QList<int>>("writes");
        QTest::newRow("one byte") << QList<int>{1};
        QTest::newRow("a message in three writes") << QList<int>{3, 1, 7};
        QTest::newRow("more than the socket holds at once") << QList<int>{4 * 1024 * 1024};
        QTest::newRow("small and large mixed") << QList<int>{5, 700000, 2, 1300000};
    }

    void bytesComeWholeAndInOrder()
    {
        QFETCH(QList<int>, writes);
        LocalStreamServer server;
        QVERIFY(server.listen(m_path));
        Taker taker(server, true);
        const int peer = rawConnection(m_path);
        QVERIFY(peer >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(taker.first(), scaledTimeout(10000));
        Taker::Connection &accepted = *taker.connections.front();
        int total = 0;
        for (int size : writes)
            total += size;
        const QByteArray sent = pattern(total);
        int offset = 0;
        for (int size : writes) {
            QVERIFY(writeAll(peer, sent.mid(offset, size)));
            offset += size;
            QTRY_COMPARE_WITH_TIMEOUT(accepted.received.size(), offset, scaledTimeout(20000));
        }
        QVERIFY(accepted.received == sent);
        // Back to the peer in the same pieces: the socket keeps what the peer's buffer cannot
        // take yet and sends it from the event loop.
        offset = 0;
        for (int size : writes) {
            accepted.socket->write(sent.mid(offset, size));
            offset += size;
        }
        QByteArray echoed;
        QElapsedTimer clock;
        clock.start();
        while (echoed.size() < total && clock.elapsed() < scaledTimeout(20000)) {
            QCoreApplication::processEvents();
            pollfd waiting{peer, POLLIN, 0};
            if (::poll(&waiting, 1, 10) > 0) {
                char chunk[65536];
                const ssize_t got = ::read(peer, chunk, sizeof chunk);
                QVERIFY(got > 0);
                echoed.append(chunk, int(got));
            }
        }
        QCOMPARE(echoed.size(), total);
        QVERIFY(echoed == sent);
        QCOMPARE(accepted.socket->bytesToWrite(), 0);
        QVERIFY(accepted.socket->waitForBytesWritten(0));
        ::close(peer);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.disconnects, 1, scaledTimeout(10000));
    }

    // A peer that writes and ends at once: what it sent is read before the end is reported,
    // and stays readable after it.
    void bytesOfAVanishedPeerStayReadable()
    {
        LocalStreamServer server;
        QVERIFY(server.listen(m_path));
        Taker taker(server, false);
        const int peer = rawConnection(m_path);
        QVERIFY(peer >= 0);
        QVERIFY(writeAll(peer, "last words"));
        ::close(peer);
        QTRY_VERIFY_WITH_TIMEOUT(taker.first(), scaledTimeout(10000));
        Taker::Connection &accepted = *taker.connections.front();
        QTRY_COMPARE_WITH_TIMEOUT(accepted.disconnects, 1, scaledTimeout(10000));
        QCOMPARE(accepted.availableAtEnd, 10);
        QVERIFY(!accepted.socket->isConnected());
        QCOMPARE(accepted.socket->descriptor(), -1);
        QCOMPARE(accepted.socket->readAll(), QByteArray("last words"));
        // Writing after the end neither ends the process nor counts as written.
        accepted.socket->write("anyone there?");
        QVERIFY(!accepted.socket->waitForBytesWritten(100));
        QCOMPARE(accepted.disconnects, 1);
    }

    // The peer goes while this end still writes to it: the write fails quietly (no signal
    // ends the process), is not reported written, and the end is reported once.
    void writingToAPeerThatWentReportsItsEnd()
    {
        LocalStreamServer server;
        QVERIFY(server.listen(m_path));
        Taker taker(server, true);
        LocalStreamSocket client;
        QSignalSpy disconnected(&client, &LocalStreamSocket::signalDisconnected);
        client.connectToPath(m_path, scaledTimeout(5000));
        QVERIFY(client.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(taker.first(), scaledTimeout(10000));
        taker.connections.front()->socket.reset();
        client.write(pattern(4 * 1024 * 1024));
        QVERIFY(!client.waitForBytesWritten(scaledTimeout(5000)));
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, scaledTimeout(10000));
        QVERIFY(!client.isConnected());
        QCOMPARE(client.bytesToWrite(), 0);
    }

    void waitForReadyReadWaitsForBytesOrTheEnd()
    {
        LocalStreamServer server;
        QVERIFY(server.listen(m_path));
        Taker taker(server, true);
        LocalStreamSocket client;
        client.connectToPath(m_path, scaledTimeout(5000));
        QVERIFY(client.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(taker.first(), scaledTimeout(10000));
        QVERIFY(!client.waitForReadyRead(50));
        taker.first()->write("answer");
        QVERIFY(client.waitForReadyRead(scaledTimeout(5000)));
        QCOMPARE(client.readAll(), QByteArray("answer"));
        QSignalSpy disconnected(&client, &LocalStreamSocket::signalDisconnected);
        taker.connections.front()->socket.reset();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!client.waitForReadyRead(scaledTimeout(10000)));
        QVERIFY(clock.elapsed() < scaledTimeout(10000));
        QCOMPARE(disconnected.count(), 1);
    }

    // Where no listener answers, connecting fails at once and says so.
    void connectingWhereNoneListensFails_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("no file") << "nothing";
        QTest::newRow("socket file of a process that ended") << "stale";
        QTest::newRow("plain file") << "file";
        QTest::newRow("path longer than a socket address") << "long";
    }

    void connectingWhereNoneListensFails()
    {
        QFETCH(QString, what);
        QString path = m_path;
        if (what == "stale") {
            const int listener = rawListener(path, 1);
            QVERIFY(listener >= 0);
            ::close(listener);
        } else if (what == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (what == "long") {
            path = m_folder.filePath(QString(200, QLatin1Char('x')));
        }
        LocalStreamSocket client;
        QSignalSpy connected(&client, &LocalStreamSocket::signalConnected);
        QSignalSpy failed(&client, &LocalStreamSocket::signalError);
        client.connectToPath(path, scaledTimeout(5000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(connected.count(), 0);
        QVERIFY(!client.isConnected());
        LocalStreamServer server;
        QCOMPARE(server.listen(path), what == "nothing");
    }

    // A listener that takes no connections: the wait for room in its queue ends at the bound.
    void aListenerThatNeverAcceptsIsWaitedForOnlyAsLongAsAsked()
    {
        const int listener = rawListener(m_path, 0);
        QVERIFY(listener >= 0);
        std::vector<int> queued;
        bool full = false;
        for (int i = 0; i < 16 && !full; ++i) {
            const sockaddr_un address = addressOf(m_path);
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            full = ::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0;
            queued.push_back(descriptor);
        }
        QVERIFY(full);
        LocalStreamSocket client;
        QSignalSpy failed(&client, &LocalStreamSocket::signalError);
        QElapsedTimer clock;
        clock.start();
        client.connectToPath(m_path, 300);
        const qint64 waited = clock.elapsed();
        for (int descriptor : queued)
            ::close(descriptor);
        ::close(listener);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!client.isConnected());
        QVERIFY2(waited >= 250 && waited < scaledTimeout(5000), qPrintable(QString::number(waited)));
    }

    // Another listener cannot start where one listens, nor over a socket file left behind;
    // removing the file left behind lets it.
    void aTakenPathIsReportedInUse()
    {
        LocalStreamServer first;
        QVERIFY(first.listen(m_path));
        LocalStreamServer second;
        QVERIFY(!second.listen(m_path));
        QVERIFY(second.isAddressInUse());
        QVERIFY(!second.isListening());
        // The failed attempt left the first one's file alone.
        LocalStreamSocket client;
        client.connectToPath(m_path, scaledTimeout(5000));
        QVERIFY(client.isConnected());

        const QString stale = m_folder.filePath(QStringLiteral("stale"));
        const int crashed = rawListener(stale, 1);
        QVERIFY(crashed >= 0);
        ::close(crashed);
        QVERIFY(!second.listen(stale));
        QVERIFY(second.isAddressInUse());
        QVERIFY(LocalStreamServer::removeServer(stale));
        QVERIFY(second.listen(stale));
        QVERIFY(!second.isAddressInUse());
        QVERIFY(LocalStreamServer::removeServer(m_folder.filePath(QStringLiteral("never there"))));
    }

    // Closing removes the server's own socket file, so the next one can listen there, but not
    // a file another process has put at the path since.
    void closingRemovesOnlyItsOwnSocketFile()
    {
        {
            LocalStreamServer server;
            QVERIFY(server.listen(m_path));
            QVERIFY(QFileInfo::exists(m_path));
        }
        QVERIFY(!QFileInfo::exists(m_path));

        LocalStreamServer server;
        QVERIFY(server.listen(m_path));
        QVERIFY(QFile::remove(m_path));
        const int other = rawListener(m_path, 1);
        QVERIFY(other >= 0);
        server.close();
        QVERIFY(!server.isListening());
        const int connection = rawConnection(m_path);
        ::close(other);
        QVERIFY(connection >= 0);
        ::close(connection);
    }

    // Many peers at once, each writing and ending before it is taken: every one is accepted
    // and every byte read.
    void manyConnectionsAtOnceAreAllTaken()
    {
        LocalStreamServer server;
        QVERIFY(server.listen(m_path));
        Taker taker(server, true);
        constexpr int peers = 120;
        for (int i = 0; i < peers;) {
            const int peer = rawConnection(m_path);
            if (peer < 0) {
                // The queue is full: let the server take what waits.
                QCoreApplication::processEvents();
                continue;
            }
            const bool written = writeAll(peer, QByteArray::number(i).rightJustified(4, '0'));
            ::close(peer);
            QVERIFY(written);
            ++i;
        }
        QTRY_COMPARE_WITH_TIMEOUT(int(taker.connections.size()), peers, scaledTimeout(20000));
        QStringList got;
        for (const auto &connection : taker.connections) {
            QTRY_COMPARE_WITH_TIMEOUT(connection->disconnects, 1, scaledTimeout(10000));
            got << QString::fromLatin1(connection->received);
        }
        got.sort();
        QStringList expected;
        for (int i = 0; i < peers; ++i)
            expected << QString::number(i).rightJustified(4, QLatin1Char('0'));
        QCOMPARE(got, expected);
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestLocalStreamSocket)

#include "tst_localstreamsocket.moc"
