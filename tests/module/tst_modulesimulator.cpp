#include "RunFileFixture.h"
#include "SimulatorProcess.h"
#include "TestTimeouts.h"
#include "module/LinkProtocol.h"
#include "module/LinkReceiver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The environment's end of the line, kept apart from the link's own classes: frames out, every
// frame of the module acknowledged, its bodies collected.
class RawLine
{
public:
    ~RawLine()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    bool open(const QString &devicePath)
    {
        m_descriptor = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return m_descriptor >= 0;
    }

    // Sends one command and returns the bodies the module sends up to the one that starts with
    // last.
    QList<QByteArray> command(const QByteArray &body, const QByteArray &last)
    {
        if (!send(body))
            return {};
        return receive(last);
    }

    // Writes the command's frame, copies times in one write.
    bool send(const QByteArray &body, int copies = 1)
    {
        const QByteArray frames = LinkProtocol::buildFrame(body, 1).repeated(copies);
        return ::write(m_descriptor, frames.constData(), size_t(frames.size())) == frames.size();
    }

    // The bodies the module sends up to the one that starts with last, or all it sent when none
    // did in time.
    QList<QByteArray> receive(const QByteArray &last)
    {
        QList<QByteArray> bodies;
        QDeadlineTimer deadline(scaledTimeout(20000));
        while (!deadline.hasExpired()) {
            pollfd waiting{m_descriptor, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(m_descriptor, buffer, sizeof buffer);
            if (got > 0)
                m_receiver.append(QByteArray(buffer, int(got)));
            LinkReceiver::Item item;
            while (m_receiver.next(&item, false)) {
                if (item.kind == LinkReceiver::Item::Reply) {
                    if (::write(m_descriptor, item.data.constData(), size_t(item.data.size())) != item.data.size())
                        return bodies;
                } else if (item.kind == LinkReceiver::Item::Answer) {
                    bodies << item.data;
                    if (item.data.startsWith(last))
                        return bodies;
                }
            }
        }
        return bodies;
    }

private:
    int m_descriptor = -1;
    LinkProtocol m_protocol;
    LinkReceiver m_receiver{m_protocol};
};

// A run file of three code lines at 0x100, 0x110 and 0x120.
bool writeThreeLineProgram(const QString &path)
{
    RunFile::Contents contents = RunFileFixture::contents(1, {{".OVDATA", 0x400000, QByteArray(64, 'x')}});
    contents.lines = {{0, 2, 0x100}, {0, 3, 0x110}, {0, 4, 0x120}};
    return RunFileFixture::write(path, contents);
}

QByteArray lastOf(const QList<QByteArray> &bodies)
{
    return bodies.isEmpty() ? QByteArray() : bodies.last();
}

} // namespace

// The module simulator itself, as tests and users drive it: its switch lines and its program.
class TestModuleSimulator : public QObject
{
    Q_OBJECT
private slots:
    // Paths in switch lines reach the simulator byte for byte, umlauts too.
    void switchLinesCarryNonAsciiPaths()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Übung für Büro"));
        QVERIFY(QDir().mkpath(folder));
        const QString runFile = folder + QStringLiteral("/first.ovr");
        QVERIFY(writeThreeLineProgram(runFile));
        SimulatorProcess module;
        QVERIFY(module.start({"profile T"}));
        QVERIFY(module.control("load " + runFile));
        QVERIFY(module.control("runfile " + runFile));
        QVERIFY(module.linesStartingWith(QStringLiteral("failed")).isEmpty());
        QVERIFY(module.linesStartingWith(QStringLiteral("unknown")).isEmpty());
    }

    // Lines typed into the terminal of tools/module-simulator reach the simulator as the user
    // sees them: Backspace takes back a whole umlaut, also where the terminal's own editing works
    // in bytes.
    void typedLinesKeepWholeCharacters()
    {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QString terminal = QString::fromLocal8Bit(ptsname(master));
        const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        QVERIFY(slave >= 0);
        termios settings{};
        QVERIFY(tcgetattr(slave, &settings) == 0);
        settings.c_lflag |= ICANON | ECHO | ECHOE;
        settings.c_iflag &= ~tcflag_t(IUTF8);
        settings.c_cc[VERASE] = 0x7F;
        QVERIFY(tcsetattr(slave, TCSANOW, &settings) == 0);

        // The script's build folder holds the simulator and gets the log it writes.
        QTemporaryDir build;
        QVERIFY(build.isValid());
        QVERIFY(QFile::link(QStringLiteral(ORVAN_TEST_BIN_DIR), build.filePath(QStringLiteral("testbin"))));
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORVAN_BUILD_DIR"), build.path());
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
        script.setProcessEnvironment(environment);
        script.setStandardInputFile(terminal);
        script.start(QStringLiteral("bash"), {QStringLiteral(ORVAN_SOURCE_DIR "/tools/module-simulator"), QStringLiteral("T")});
        QVERIFY(script.waitForStarted(scaledTimeout(10000)));
        const auto waitForLine = [&](const QString &prefix) {
            QDeadlineTimer deadline(scaledTimeout(30000));
            while (!deadline.hasExpired()) {
                while (script.canReadLine()) {
                    // The line editor's own output may stand in front of the simulator's answer.
                    const QString line = QString::fromUtf8(script.readLine()).trimmed();
                    if (line.contains(prefix))
                        return line.mid(line.indexOf(prefix));
                }
                script.waitForReadyRead(50);
            }
            return QString();
        };
        QCOMPARE(waitForLine(QStringLiteral("ok profile")), QStringLiteral("ok profile T"));
        // Typing starts once the line editor has the terminal: before, the terminal's own
        // editing takes the keys.
        const auto editorHasTerminal = [slave] {
            termios now{};
            return tcgetattr(slave, &now) == 0 && (now.c_lflag & ICANON) == 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(editorHasTerminal(), scaledTimeout(30000));

        const QByteArray typed = QStringLiteral("runfile /tmp/Übung/fü").toUtf8() + '\x7f' + QStringLiteral("ü.ovr\n").toUtf8();
        QCOMPARE(::write(master, typed.constData(), size_t(typed.size())), ssize_t(typed.size()));
        const QString taken = waitForLine(QStringLiteral("ok runfile"));
        ::kill(pid_t(script.processId()), SIGINT);
        if (!script.waitForFinished(scaledTimeout(10000)))
            script.kill();
        ::close(slave);
        ::close(master);
        QCOMPARE(taken, QStringLiteral("ok runfile /tmp/Übung/fü.ovr"));
    }

    // A reset puts the program back to its first line and stops it, after steps and a run alike.
    void resetReturnsToTheFirstLine()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString runFile = dir.filePath(QStringLiteral("three.ovr"));
        QVERIFY(writeThreeLineProgram(runFile));
        SimulatorProcess module;
        QVERIFY(module.start({"profile T", "load " + runFile}));
        RawLine line;
        QVERIFY(line.open(module.devicePath()));

        const QByteArray atFirstLine = "!AP,S,0000,01,00000100;";
        QCOMPARE(lastOf(line.command("!YP;", "!AP")), atFirstLine);
        QCOMPARE(lastOf(line.command("!T,1;", "!AE")), QByteArray("!AE,S,0000,01,00000110;"));
        QCOMPARE(lastOf(line.command("!T,1;", "!AE")), QByteArray("!AE,S,0000,01,00000120;"));
        QCOMPARE(lastOf(line.command("!J,0;", "!AJ")).left(15), QByteArray("!AJ,BASIC-Orvan"));
        QCOMPARE(lastOf(line.command("!YP;", "!AP")), atFirstLine);

        QCOMPARE(lastOf(line.command("!T,1;", "!AE")), QByteArray("!AE,S,0000,01,00000110;"));
        QCOMPARE(lastOf(line.command("!S,7f,-1;", "!Q")), QByteArray("!Q,00;"));
        QCOMPARE(lastOf(line.command("!YP;", "!AP")).left(5), QByteArray("!AP,L"));
        QCOMPARE(lastOf(line.command("!J,0;", "!AJ")).left(15), QByteArray("!AJ,BASIC-Orvan"));
        QCOMPARE(lastOf(line.command("!YP;", "!AP")), atFirstLine);
    }

    // A download's end acknowledged so late that the environment sent it again: the module ends
    // the download once, reports its flash once, and answers the first one as it did its copy.
    void aLateDownloadEndIsDoneOnce()
    {
        SimulatorProcess module;
        QVERIFY(module.start({"profile T"}));
        RawLine line;
        QVERIFY(line.open(module.devicePath()));
        QCOMPARE(lastOf(line.command("!DI,BA;", "!Q")), QByteArray("!Q,00;"));
        QCOMPARE(lastOf(line.command("!DS,100;", "!Q")), QByteArray("!Q,00;"));
        QCOMPARE(lastOf(line.command("!DA,4,,0,ABCD;", "!Q")), QByteArray("!Q,00;"));
        QVERIFY(module.control("lateack 1500"));
        // The sum weighs the bytes 1, 3, 5, 7: 65 + 3 * 66 + 5 * 67 + 7 * 68 = 0x432.
        QVERIFY(line.send("!DE,432;", 2));
        const QList<QByteArray> ended{"!Q,00;", "!MB,OK;"};
        QCOMPARE(line.receive("!M"), ended);
        QCOMPARE(line.receive("!M"), ended);
        // Once the simulator has taken a switch sent now, it has reported all it did before.
        QVERIFY(module.control("ping"));
        QCOMPARE(module.linesStartingWith("flash "), QStringList{"flash 100 4 432"});
        QCOMPARE(module.linesStartingWith("download "), QStringList{"download ok"});
        QCOMPARE(module.received(), (QStringList{"!DI,BA;", "!DS,100;", "!DA,4,,0,ABCD;", "!DE,432;", "!DE,432;"}));
    }
};

QTEST_GUILESS_MAIN(TestModuleSimulator)
#include "tst_modulesimulator.moc"
