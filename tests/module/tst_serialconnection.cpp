#include "OpenLine.h"
#include "PseudoTerminal.h"
#include "SerialConnection.h"
#include "SerialPortWrapper.h"
#include "TestTimeouts.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <termios.h>
#include <time.h>

namespace {

// Tells a waiting test thread when the worker thread has logged the loss of its line, which it
// does before it reports the loss; every message still goes on to the test's own handler.
class LossWatch
{
public:
    LossWatch() { s_previous = qInstallMessageHandler(handle); }
    ~LossWatch() { qInstallMessageHandler(s_previous); }
    bool wait(int msecs) { return s_logged.tryAcquire(1, msecs); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(QLatin1String("lost, port closed")))
            s_logged.release();
        s_previous(type, context, message);
    }
    static inline QSemaphore s_logged{0};
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

class TestSerialConnection : public QObject
{
    Q_OBJECT
private:
    static qint64 processCpuMicroseconds()
    {
        timespec used{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        return qint64(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
    }

    static termios lineSettings(const PseudoTerminal &pty)
    {
        termios settings{};
        tcgetattr(pty.slaveDescriptor(), &settings);
        return settings;
    }

private slots:
    void opensAPseudoTerminalAt115200Baud8N1()
    {
        PseudoTerminal pty;
        QVERIFY(pty.open());
        SerialConnection connection;
        QVERIFY(!connection.isOpen());
        QVERIFY(openLine(connection, pty.slavePath()));
        QVERIFY(connection.isOpen());
        const termios settings = lineSettings(pty);
        QCOMPARE(cfgetospeed(&settings), speed_t(B115200));
        QCOMPARE(cfgetispeed(&settings), speed_t(B115200));
        QCOMPARE(settings.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QVERIFY(connection.close());
        QVERIFY(!connection.isOpen());
    }

    void unknownPortLeavesTheConnectionClosed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such port") << "ttyORVAN77";
        QTest::newRow("no such device path") << "/dev/orvan-missing";
        QTest::newRow("empty") << "";
    }
    void unknownPortLeavesTheConnectionClosed()
    {
        QFETCH(QString, name);
        SerialConnection connection;
        // A refusal comes at once, not after the second the worker is given; a loaded machine can
        // hold one try up, so one of several tries must show it.
        bool quick = false;
        for (int attempt = 0; attempt < 5 && !quick; ++attempt) {
            QElapsedTimer clock;
            clock.start();
            QVERIFY(!connection.open(name));
            QVERIFY(!connection.isOpen());
            quick = clock.elapsed() < 900;
        }
        QVERIFY(quick);
    }

    void bytesTravelBothWays()
    {
        PseudoTerminal pty;
        QVERIFY(pty.open());
        SerialConnection connection;
        QVERIFY(openLine(connection, pty.slavePath()));
        QSignalSpy ready(&connection, &AbstractSerialIO::signalReadyRead);

        QVERIFY(connection.write(QByteArray(":P0019\x00\xff\r", 10)));
        QCOMPARE(pty.readAtLeast(10, 2000), QByteArray(":P0019\x00\xff\r", 10));

        QByteArray received;
        connect(&connection, &AbstractSerialIO::signalReadyRead, this,
                [&] { received += connection.readAll(); });
        QVERIFY(pty.write("first "));
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() >= 1, scaledTimeout(10000));
        QVERIFY(pty.write(QByteArray("second\x06", 7)));
        QTRY_COMPARE_WITH_TIMEOUT(received, QByteArray("first second\x06"), scaledTimeout(10000));
        QVERIFY(connection.readAll().isEmpty());
    }

    void twoChunksStayInOrderUntilRead()
    {
        SerialConnection connection;
        QSignalSpy ready(&connection, &AbstractSerialIO::signalReadyRead);
        connection.slotDataReceived("abc");
        connection.slotDataReceived("def");
        QCOMPARE(ready.count(), 2);
        QCOMPARE(connection.readAll(), QByteArray("abcdef"));
        QVERIFY(connection.readAll().isEmpty());
    }

    void lineSettingsReachThePort()
    {
        PseudoTerminal pty;
        QVERIFY(pty.open());
        SerialConnection connection;
        QVERIFY(openLine(connection, pty.slavePath()));
        connection.setBaudRate(57600);
        connection.setStopBits(2);
        // A pseudo-terminal has no parity; the refusal goes to the log and nothing else changes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused parity"));
        connection.setParity(2);
        QTRY_VERIFY_WITH_TIMEOUT(connection.waitForBytesWritten(10), scaledTimeout(10000));
        const termios settings = lineSettings(pty);
        QCOMPARE(cfgetospeed(&settings), speed_t(B57600));
        QCOMPARE(settings.c_cflag & (PARENB | CSTOPB), tcflag_t(CSTOPB));
    }

    void finishingBarrierWaitsForTheFlag()
    {
        SerialPortWrapper wrapper;
        wrapper.clearFinished();
        QVERIFY(!wrapper.waitFinished(0));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!wrapper.waitFinished(60));
        QVERIFY(clock.elapsed() >= 60);
        wrapper.slotSetFinishedFlag();
        QVERIFY(wrapper.waitFinished(0));
        clock.restart();
        QVERIFY(wrapper.waitFinished(1000));
        QVERIFY(clock.elapsed() < 900);
    }

    void aLateFlagDoesNotEndALaterBarrier()
    {
        SerialPortWrapper wrapper;
        wrapper.clearFinished();
        QVERIFY(!wrapper.waitFinished(0));
        wrapper.clearFinished();
        wrapper.slotSetFinishedFlag();
        QVERIFY(!wrapper.waitFinished(0));
        wrapper.slotSetFinishedFlag();
        QVERIFY(wrapper.waitFinished(0));
    }

    void openThatOutlastsItsWaitLeavesThePortClosed()
    {
        PseudoTerminal busy;
        QVERIFY(busy.open());
        SerialConnection connection;
        QVERIFY(openLine(connection, busy.slavePath()));
        // Bytes that nobody reads fill the line, and the port's wait for them holds the worker.
        QVERIFY(connection.write(QByteArray(1 << 20, 'x')));
        QVERIFY(QTest::qWaitFor([&] { return !connection.waitForBytesWritten(scaledTimeout(60000)); },
                                scaledTimeout(20000)));
        QVERIFY(connection.close());
        PseudoTerminal second;
        QVERIFY(second.open());
        QVERIFY(!connection.open(second.slavePath()));
        QVERIFY(!connection.isOpen());
        // Reading the line lets the worker go on with everything queued for it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                busy.readAvailable();
                return connection.waitForBytesWritten(0);
            },
            scaledTimeout(20000)));
        QVERIFY(!connection.isOpen());
        QVERIFY(openLine(connection, second.slavePath()));
        QVERIFY(connection.write("!I;"));
        QCOMPARE(second.readAtLeast(3, scaledTimeout(5000)), QByteArray("!I;"));
        QVERIFY(connection.close());
    }

    void baudRateWaitsForPendingBytes()
    {
        PseudoTerminal pty;
        QVERIFY(pty.open());
        SerialConnection connection;
        QVERIFY(openLine(connection, pty.slavePath()));
        connection.write(QByteArray(1 << 20, 'x')); // more than the line takes while the module reads nothing
        QTest::ignoreMessage(QtWarningMsg, "baud rate 9600 not set: pending bytes were not sent");
        connection.setBaudRate(9600);
        QTRY_VERIFY_WITH_TIMEOUT(connection.waitForBytesWritten(10), scaledTimeout(10000));
        const termios settings = lineSettings(pty);
        QCOMPARE(cfgetospeed(&settings), speed_t(B115200));
    }

    void callerWaitsAtMostOneSecondForABusyWorker()
    {
        PseudoTerminal pty;
        QVERIFY(pty.open());
        SerialConnection connection;
        QVERIFY(openLine(connection, pty.slavePath()));
        connection.write(QByteArray(1 << 20, 'x'));
        for (int i = 0; i < 12; ++i) { // each refused change keeps the worker 200 ms
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not set: pending bytes"));
            connection.setBaudRate(9600);
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!connection.waitForBytesWritten(200));
        // The worker stays busy for 2.4 s; the caller gives up after its second.
        QVERIFY2(clock.elapsed() >= 1000 && clock.elapsed() < 2300, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(connection.waitForBytesWritten(10), scaledTimeout(20000));
    }

    void vanishingDeviceClosesTheConnection()
    {
        auto pty = std::make_unique<PseudoTerminal>();
        QVERIFY(pty->open());
        SerialConnection connection;
        QVERIFY(openLine(connection, pty->slavePath()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("lost"));
        pty.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!connection.isOpen(), scaledTimeout(10000));

        // A hung-up line left open keeps the worker thread reading it without pause.
        const qint64 cpuBefore = processCpuMicroseconds();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(200);
        const qint64 cpuUsed = processCpuMicroseconds() - cpuBefore;
        QVERIFY2(cpuUsed < clock.nsecsElapsed() / 1000 / 4, qPrintable(QString::number(cpuUsed)));

        // Writing to the lost line and waiting on it neither blocks nor reopens.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write 3 bytes: port closed"));
        QVERIFY(connection.write("!M;"));
        QVERIFY(connection.waitForBytesWritten(50));
        QVERIFY(connection.readAll().isEmpty());
        QVERIFY(!connection.isOpen());
        QVERIFY(connection.close());
    }

    void lostDeviceDoesNotCloseAReopenedConnection()
    {
        auto first = std::make_unique<PseudoTerminal>();
        QVERIFY(first->open());
        SerialConnection connection;
        QVERIFY(openLine(connection, first->slavePath()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("lost"));
        LossWatch loss;
        first.reset();
        // The worker notices the loss; its report waits in this thread's queue while a new line opens.
        QVERIFY(loss.wait(scaledTimeout(10000)));
        PseudoTerminal second;
        QVERIFY(second.open());
        QVERIFY(connection.close());
        QVERIFY(openLine(connection, second.slavePath()));
        QCoreApplication::processEvents();
        QVERIFY(connection.isOpen());
        QVERIFY(connection.write("!I;"));
        QCOMPARE(second.readAtLeast(3, scaledTimeout(10000)), QByteArray("!I;"));
    }
};

QTEST_GUILESS_MAIN(TestSerialConnection)
#include "tst_serialconnection.moc"
