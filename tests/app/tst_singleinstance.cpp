#include "TestTimeouts.h"
#include "app/InterProcessCommunication.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString peerProgram = QStringLiteral(ORVAN_TEST_BIN_DIR "/ipcpeer");
// How long a closing owner waits for the instance it hands the server to.
constexpr int answerTimeout = 1000;

// One running instance of the test program, driven through its standard input.
class Peer
{
public:
    Peer()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(peerProgram, QStringList());
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool waitForLine(const QString &line)
    {
        return QTest::qWaitFor([&] { collect(); return m_lines.contains(line); }, scaledTimeout(10000));
    }

    void command(const QByteArray &text) { m_process.write(text + '\n'); }

    bool activate()
    {
        m_lines.removeAll("activated");
        command("activate");
        return waitForLine("activated");
    }

    QString status()
    {
        collect();
        m_lines.removeAll(m_lastStatus);
        command("status");
        if (!QTest::qWaitFor([&] { collect(); return !statusLine().isEmpty(); }, scaledTimeout(5000)))
            return QStringLiteral("no answer");
        m_lastStatus = statusLine();
        return m_lastStatus;
    }

    QStringList openedFiles() { return linesMatching(QRegularExpression("^open ")); }

    QStringList linesMatching(const QRegularExpression &pattern)
    {
        collect();
        return m_lines.filter(pattern);
    }

    QProcess &process() { return m_process; }

private:
    void collect()
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    QString statusLine() const
    {
        const QStringList found = m_lines.filter(QRegularExpression("^status "));
        return found.isEmpty() ? QString() : found.last();
    }

    QProcess m_process;
    QStringList m_lines;
    QString m_lastStatus;
};

// A start of the program with a file while another instance runs: it must hand the file over
// and end without becoming an instance of its own.
bool handOver(const QString &fileName)
{
    QProcess sender;
    sender.start(peerProgram, {fileName});
    if (!sender.waitForFinished(scaledTimeout(20000)))
        return false;
    return sender.exitStatus() == QProcess::NormalExit && sender.exitCode() == 0
           && sender.readAllStandardOutput().isEmpty();
}

void sendRaw(const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(InterProcessCommunication::serverName());
    QVERIFY(socket.waitForConnected(scaledTimeout(5000)));
    socket.write(bytes);
    QVERIFY(socket.waitForBytesWritten(scaledTimeout(5000)));
    socket.disconnectFromServer();
}

// Another local user's listener, played by a child that gives up root: it listens at a path
// and copies whatever reaches it into a pipe. bindAsRoot makes the socket file in a folder of
// root's and drops root only before it listens, so that only the listener's user id betrays it.
class ForeignListener
{
public:
    static constexpr uid_t foreignUser = 65534;

    ForeignListener(const QString &socketPath, bool bindAsRoot)
    {
        const QByteArray path = QFile::encodeName(socketPath);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(path.size()) >= sizeof address.sun_path || ::pipe(m_pipe) != 0)
            return;
        qstrcpy(address.sun_path, path.constData());
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls from here on: the child of a threaded process.
            auto dropRoot = [] { return ::setgid(foreignUser) == 0 && ::setuid(foreignUser) == 0; };
            if (!bindAsRoot && !dropRoot())
                ::_exit(1);
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                ::_exit(2);
            if (bindAsRoot && !dropRoot())
                ::_exit(3);
            if (::listen(listener, 8) != 0 || ::write(ready[1], "L", 1) != 1)
                ::_exit(4);
            for (;;) {
                const int connection = ::accept(listener, nullptr, nullptr);
                if (connection < 0)
                    continue;
                char buffer[4096];
                ssize_t got;
                while ((got = ::read(connection, buffer, sizeof buffer)) > 0) {
                    if (::write(m_pipe[1], buffer, size_t(got)) != got)
                        ::_exit(5);
                }
                ::close(connection);
            }
        }
        ::close(ready[1]);
        ::close(m_pipe[1]);
        char sign = 0;
        m_listening = m_pid > 0 && ::read(ready[0], &sign, 1) == 1 && sign == 'L';
        ::close(ready[0]);
    }

    ~ForeignListener()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_pipe[0]);
    }

    bool isListening() const { return m_listening; }

    // What reached the listener so far.
    QByteArray received()
    {
        QByteArray bytes;
        pollfd waiting{m_pipe[0], POLLIN, 0};
        while (::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t got = ::read(m_pipe[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes.append(buffer, int(got));
        }
        return bytes;
    }

private:
    pid_t m_pid = -1;
    int m_pipe[2] = {-1, -1};
    bool m_listening = false;
};

// A folder of the foreign user that everyone may enter and write to.
bool makeForeignFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), 0777) == 0 && ::chmod(name.constData(), 0777) == 0
           && ::chown(name.constData(), ForeignListener::foreignUser, ForeignListener::foreignUser) == 0;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void threeInstancesHandFilesAndServerOver()
    {
        Peer a;
        QVERIFY(a.waitForLine("started server=1"));
        Peer b;
        QVERIFY(b.waitForLine("started server=0"));
        Peer c;
        QVERIFY(c.waitForLine("started server=0"));

        // Nobody has reported activity yet: the owner opens the file itself.
        QVERIFY(handOver("/work/first.orv"));
        QVERIFY(a.waitForLine("open /work/first.orv"));

        QVERIFY(a.activate());
        const QString unicode = QString::fromUtf8("/tmp/Ordner \xc3\xbc/na\xc3\xafve \xe2\x82\xac \xe2\x9c\x93.orv");
        QVERIFY(handOver(unicode));
        QVERIFY(a.waitForLine("open " + unicode));

        QVERIFY(b.activate());
        QVERIFY(handOver("/work/second.orv"));
        QVERIFY(b.waitForLine("open /work/second.orv"));

        // The owner closes: the most recently active instance takes the server over and the
        // others reconnect to it.
        a.command("quit");
        QVERIFY(a.process().waitForFinished(scaledTimeout(10000)));
        QCOMPARE(a.process().exitCode(), 0);
        QVERIFY(QTest::qWaitFor([&] { return b.status() == "status server=1 connected=1"; }, scaledTimeout(10000)));
        QVERIFY(QTest::qWaitFor([&] { return c.status() == "status server=0 connected=1"; }, scaledTimeout(10000)));

        QVERIFY(c.activate());
        QVERIFY(handOver("/work/third.orv"));
        QVERIFY(c.waitForLine("open /work/third.orv"));

        QCOMPARE(a.openedFiles(), QStringList({"open /work/first.orv", "open " + unicode}));
        QCOMPARE(b.openedFiles(), QStringList({"open /work/second.orv"}));
        QCOMPARE(c.openedFiles(), QStringList({"open /work/third.orv"}));
    }

    // An owner that ends without handing the server to anyone: the two others must sort out
    // between them who owns the server, and both must be reachable again.
    void remainingInstancesRecoverFromALostOwner_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("owner killed") << true;
        QTest::newRow("owner quits before anyone was active") << false;
    }

    void remainingInstancesRecoverFromALostOwner()
    {
        QFETCH(bool, killed);
        Peer a;
        QVERIFY(a.waitForLine("started server=1"));
        Peer b;
        QVERIFY(b.waitForLine("started server=0"));
        Peer c;
        QVERIFY(c.waitForLine("started server=0"));
        if (killed) {
            QVERIFY(b.activate());
            a.process().kill();
        } else {
            a.command("quit");
        }
        QVERIFY(a.process().waitForFinished(scaledTimeout(10000)));

        Peer *owner = nullptr;
        Peer *other = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            const QString statusB = b.status();
            const QString statusC = c.status();
            if (statusB == "status server=1 connected=1" && statusC == "status server=0 connected=1") {
                owner = &b;
                other = &c;
            } else if (statusC == "status server=1 connected=1" && statusB == "status server=0 connected=1") {
                owner = &c;
                other = &b;
            }
            return owner != nullptr;
        },
                                scaledTimeout(10000)));

        QVERIFY(other->activate());
        QVERIFY(handOver("/work/to-other.orv"));
        QVERIFY(other->waitForLine("open /work/to-other.orv"));
        QVERIFY(owner->activate());
        QVERIFY(handOver("/work/to-owner.orv"));
        QVERIFY(owner->waitForLine("open /work/to-owner.orv"));
        QCOMPARE(other->openedFiles(), QStringList({"open /work/to-other.orv"}));
        QCOMPARE(owner->openedFiles(), QStringList({"open /work/to-owner.orv"}));
    }

    void ownerAloneQuitsWithoutHandOver()
    {
        Peer a;
        QVERIFY(a.waitForLine("started server=1"));
        QVERIFY(a.activate());
        a.command("quit");
        QVERIFY(a.process().waitForFinished(scaledTimeout(10000)));
        QCOMPARE(a.process().exitCode(), 0);
        // A hand-over to its own connection would wait in vain for the answer, the whole
        // answer time by the owner's own clock; without one the step takes next to nothing.
        const QStringList took = a.linesMatching(QRegularExpression("^hand-over took \\d+ ms$"));
        QCOMPARE(took.size(), 1);
        const int msecs = took.first().section(' ', 2, 2).toInt();
        QVERIFY2(msecs < answerTimeout, qPrintable(took.first()));
    }

    void garbageFromAPeerIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unknown command") << QByteArray("\x07junk\xff");
        QTest::newRow("process id not hexadecimal") << QByteArray("\0zz-not-hex", 11);
        QTest::newRow("name cut short") << QByteArray("\x01/cut/sho");
        QTest::newRow("empty name") << QByteArray("\x01\0", 2);
        QTest::newRow("overlong name") << QByteArray(1, '\x01') + QByteArray(100000, 'a');
        QTest::newRow("only a command byte") << QByteArray("\x02");
    }

    void garbageFromAPeerIsIgnored()
    {
        QFETCH(QByteArray, bytes);
        Peer a;
        QVERIFY(a.waitForLine("started server=1"));
        sendRaw(bytes);
        QVERIFY(handOver("/work/after.orv"));
        QVERIFY(a.waitForLine("open /work/after.orv"));
        QCOMPARE(a.openedFiles(), QStringList({"open /work/after.orv"}));
        QCOMPARE(a.status(), QString("status server=1 connected=1"));
    }

    // The messages carry no length, so one read may hold several, the last one in part: each
    // is handled, in order, and a part waits for its rest.
    void severalMessagesInOneReadAreAllHandled()
    {
        Peer a;
        QVERIFY(a.waitForLine("started server=1"));
        Peer b;
        QVERIFY(b.waitForLine("started server=0"));
        QVERIFY(b.activate());
        sendRaw(QByteArray("\x01/one.orv\0\x01/two.orv\0", 20));
        QVERIFY(b.waitForLine("open /two.orv"));
        // A process id ends where the next command begins: the connection that sent it is now
        // the most recently active one, and the file after it comes back to it.
        QLocalSocket active;
        active.connectToServer(InterProcessCommunication::serverName());
        QVERIFY(active.waitForConnected(scaledTimeout(5000)));
        active.write(QByteArray("\0"
                                "1f2e\x01/three.orv\0",
                                17));
        QByteArray received;
        QVERIFY(QTest::qWaitFor([&] { received += active.readAll(); return received.size() >= 13; }, scaledTimeout(10000)));
        QCOMPARE(received, QByteArray("\x03\x01/three.orv\0", 13));
        active.disconnectFromServer();
        QVERIFY(b.activate());
        QVERIFY(handOver("/work/after.orv"));
        QVERIFY(b.waitForLine("open /work/after.orv"));
        QCOMPARE(b.openedFiles(), QStringList({"open /one.orv", "open /two.orv", "open /work/after.orv"}));
        QCOMPARE(a.openedFiles(), QStringList());
    }

    // An instance hears its owner's greeting and the files forwarded to it over one socket.
    // Played here by the test as the owner, every way the bytes may come in reads is met.
    void clientTakesEveryMessageOfARead_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("greeting and a file in one read") << QList<QByteArray>{QByteArray("\x03\x01/work/greeted.orv\0", 20)}
                                                         << QStringList{"open /work/greeted.orv"};
        QTest::newRow("three files in one read") << QList<QByteArray>{"\x03", QByteArray("\x01/a.orv\0\x01/b.orv\0\x01/c.orv\0", 24)}
                                                 << QStringList{"open /a.orv", "open /b.orv", "open /c.orv"};
        QTest::newRow("a file in two reads") << QList<QByteArray>{QByteArray("\x03\x01/work/sp"), QByteArray("lit.orv\0\x01/next.orv\0", 19)}
                                             << QStringList{"open /work/split.orv", "open /next.orv"};
        QTest::newRow("unknown bytes between files") << QList<QByteArray>{QByteArray("\x03\x01/a.orv\0\x07\xff\x01/b.orv\0", 19)}
                                                     << QStringList{"open /a.orv", "open /b.orv"};
    }

    void clientTakesEveryMessageOfARead()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QStringList, opened);
        QLocalServer owner;
        // An instance of an earlier test that was killed may have left its socket file behind.
        QLocalServer::removeServer(InterProcessCommunication::serverName());
        QVERIFY(owner.listen(InterProcessCommunication::serverName()));
        Peer b;
        QVERIFY(QTest::qWaitFor([&] { return owner.hasPendingConnections(); }, scaledTimeout(10000)));
        std::unique_ptr<QLocalSocket> link(owner.nextPendingConnection());
        QVERIFY(b.waitForLine("started server=0"));
        for (const QByteArray &bytes : writes) {
            link->write(bytes);
            QVERIFY(link->waitForBytesWritten(scaledTimeout(5000)));
            // The instance answers from its event loop once it has handled what arrived
            // before: the next bytes come in a read of their own.
            QCOMPARE(b.status(), QString("status server=0 connected=1"));
        }
        QVERIFY(QTest::qWaitFor([&] { return b.openedFiles().size() >= opened.size(); }, scaledTimeout(10000)));
        QCOMPARE(b.openedFiles(), opened);
    }

    // Many files dropped on the environment at once while another instance is the active one:
    // the owner forwards each over the one socket to that instance, which must open them all.
    void manyFilesHandedOverAtOnceReachTheActiveInstance()
    {
        Peer a;
        QVERIFY(a.waitForLine("started server=1"));
        Peer b;
        QVERIFY(b.waitForLine("started server=0"));
        QVERIFY(b.activate());
        constexpr int rounds = 10;
        constexpr int files = 100;
        QStringList expected;
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::unique_ptr<QLocalSocket>> senders;
            for (int i = 0; i < files; ++i) {
                senders.push_back(std::make_unique<QLocalSocket>());
                senders.back()->connectToServer(InterProcessCommunication::serverName());
            }
            for (int i = 0; i < files; ++i) {
                QLocalSocket &sender = *senders[size_t(i)];
                QVERIFY(sender.state() == QLocalSocket::ConnectedState || sender.waitForConnected(scaledTimeout(5000)));
                const QString name = QStringLiteral("/work/round %1/file %2.orv").arg(round).arg(i);
                expected << "open " + name;
                sender.write(QByteArray(1, InterProcessCommunication::OpenFile) + name.toUtf8() + QByteArray(1, '\0'));
            }
            for (const auto &sender : senders) {
                QVERIFY(sender->bytesToWrite() == 0 || sender->waitForBytesWritten(scaledTimeout(5000)));
                sender->disconnectFromServer();
            }
            QVERIFY2(QTest::qWaitFor([&] { return b.openedFiles().size() >= expected.size(); }, scaledTimeout(20000)),
                     qPrintable(QString("round %1: %2 of %3 opened").arg(round).arg(b.openedFiles().size()).arg(expected.size())));
        }
        QStringList opened = b.openedFiles();
        opened.sort();
        expected.sort();
        QCOMPARE(opened, expected);
        QCOMPARE(a.openedFiles(), QStringList());
    }

    // Many starts with a file at once: each sender ends as soon as its name is written, often
    // before the owner has greeted it, and no name may get lost on the way.
    void concurrentHandOversAreAllOpened()
    {
        Peer a;
        QVERIFY(a.waitForLine("started server=1"));
        std::vector<std::unique_ptr<QProcess>> senders;
        QStringList expected;
        for (int i = 0; i < 24; ++i) {
            const QString name = QString("/work/at once %1.orv").arg(i);
            expected << "open " + name;
            senders.push_back(std::make_unique<QProcess>());
            senders.back()->start(peerProgram, {name});
        }
        for (const auto &sender : senders) {
            QVERIFY(sender->waitForFinished(scaledTimeout(20000)));
            QCOMPARE(sender->exitCode(), 0);
        }
        QVERIFY(QTest::qWaitFor([&] { return a.openedFiles().size() >= expected.size(); }, scaledTimeout(10000)));
        QStringList opened = a.openedFiles();
        opened.sort();
        expected.sort();
        QCOMPARE(opened, expected);
    }

    // Another user takes the socket's place first: the runtime folder is missing or not the
    // user's own, so the name below the temporary folder, or the place inside the user's own
    // folder. A start with a file must not hand anything to that user: it shows its own window.
    void socketOfAnotherUserGetsNothing_data()
    {
        QTest::addColumn<QString>("runtime"); // "foreign", "none" or "own"
        QTest::addColumn<bool>("fallbackTaken");
        QTest::newRow("runtime folder of another user") << "foreign" << false;
        QTest::newRow("no runtime folder, its stand-in made by another user") << "none" << false;
        QTest::newRow("own folder taken too") << "foreign" << true;
        QTest::newRow("listener of another user in the own folder") << "own" << false;
    }

    void socketOfAnotherUserGetsNothing()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, fallbackTaken);
        if (::getuid() != 0)
            QSKIP("Only root can play another user here");
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        QVERIFY(::chmod(QFile::encodeName(temporary.path()).constData(), 01777) == 0);
        const QString uid = QString::number(::getuid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));

        std::vector<std::unique_ptr<ForeignListener>> listeners;
        if (runtime == "own") {
            const QString own = temporary.filePath(QStringLiteral("own"));
            QVERIFY(QDir().mkdir(own));
            QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), own);
            listeners.push_back(std::make_unique<ForeignListener>(own + "/orvanide-" + uid, true));
        } else {
            if (runtime == "foreign") {
                const QString theirs = temporary.filePath(QStringLiteral("theirs"));
                QVERIFY(makeForeignFolder(theirs));
                environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), theirs);
                listeners.push_back(std::make_unique<ForeignListener>(theirs + "/orvanide-" + uid, false));
            }
            // The stand-in the framework makes when the session names no runtime folder, or one
            // that is not the user's.
            for (const QString &user : {QString::fromLocal8Bit(qgetenv("USER")), QStringLiteral("root")})
                makeForeignFolder(temporary.filePath(QStringLiteral("runtime-") + user));
            QString place = temporary.filePath(QStringLiteral("orvanide-") + uid);
            if (fallbackTaken) {
                const QString folder = temporary.filePath(QStringLiteral("orvanide-runtime-") + uid);
                QVERIFY(makeForeignFolder(folder));
                place = folder + "/orvanide-" + uid;
            }
            listeners.push_back(std::make_unique<ForeignListener>(place, false));
        }
        for (const auto &listener : listeners)
            QVERIFY(listener->isListening());

        QProcess victim;
        victim.setProcessEnvironment(environment);
        victim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        victim.start(peerProgram, {QStringLiteral("/home/secret.orv")});
        QVERIFY(victim.waitForStarted(scaledTimeout(10000)));
        QByteArray output;
        QVERIFY2(QTest::qWaitFor([&] {
                     output += victim.readAllStandardOutput();
                     return output.contains('\n') || victim.state() == QProcess::NotRunning;
                 },
                                 scaledTimeout(20000)),
                 output.constData());
        output += victim.readAllStandardOutput();
        // Stayed as an instance of its own, with the name of its own folder when it has one.
        QCOMPARE(output, QByteArray(fallbackTaken ? "started server=0\n" : "started server=1\n"));
        for (const auto &listener : listeners)
            QCOMPARE(listener->received(), QByteArray());
        if (runtime == "none") {
            const QFileInfo folder(temporary.filePath(QStringLiteral("orvanide-runtime-") + uid));
            QVERIFY(folder.isDir());
            QCOMPARE(int(folder.permissions() & 0x0077), 0);
        }
        victim.closeWriteChannel();
        QVERIFY(victim.waitForFinished(scaledTimeout(10000)));
        for (const auto &listener : listeners)
            QCOMPARE(listener->received(), QByteArray());
    }

    void staleSocketOfACrashIsReplaced()
    {
        const QByteArray path = QFile::encodeName(InterProcessCommunication::serverName());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        qstrcpy(address.sun_path, path.constData());
        QFile::remove(QFile::decodeName(path));
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        ::close(descriptor);
        QVERIFY(QFileInfo::exists(QFile::decodeName(path)));

        Peer a;
        QVERIFY(a.waitForLine("started server=1"));
        Peer b;
        QVERIFY(b.waitForLine("started server=0"));
        QVERIFY(b.activate());
        QVERIFY(handOver("/work/file.orv"));
        QVERIFY(b.waitForLine("open /work/file.orv"));
    }
};

int main(int argc, char *argv[])
{
    // The socket lives in the user's runtime folder; every instance started here shares this one.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
