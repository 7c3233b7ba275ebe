#include "OpenLine.h"
#include "PseudoTerminal.h"
#include "TestTimeouts.h"
#include "module/SerialConnection.h"
#include "module/SerialPortWrapper.h"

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
        // A refusal comes at once, not after the second the worker is given, which no try that
        // waits for the worker can beat. Listing the ports can take that long on a loaded machine,
        // so tries go on until one shows it.
        QDeadlineTimer deadline(scaledTimeout(60000));
        bool quick = false;
        while (!quick && !deadline.hasExpired()) {
            QElapsedTimer clock;
            clock.start();
            QVERIFY(!connection.open(name));
            QVERIFY(!connection.isOpen());
            quick = clock.elapsed() < 1000;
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
        // A passed barrier ends the wait at once, not when its time is up.
        clock.restart();
        QVERIFY(wrapper.waitFinished(scaledTimeout(60000)));
        QVERIFY(clock.elapsed() < scaledTimeout(30000));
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
        PseudoTerminal second;
        QVERIFY(second.open());
        SerialConnection connection;
        // Bytes that nobody reads fill the line, and the port's wait for them holds the worker.
        // A loaded machine can keep the worker past its second before the line is full; the
        // worker then opens the second line in time, and the line is filled once more.
        QDeadlineTimer deadline(scaledTimeout(120000));
        bool refused = false;
        while (!refused && !deadline.hasExpired()) {
            QVERIFY(openLine(connection, busy.slavePath()));
            QVERIFY(connection.write(QByteArray(1 << 20, 'x')));
            QVERIFY(QTest::qWaitFor([&] { return !connection.waitForBytesWritten(scaledTimeout(60000)); },
                                    scaledTimeout(20000)));
            QVERIFY(connection.close());
            refused = !connection.open(second.slavePath());
            if (!refused)
                QVERIFY(connection.close());
        }
        QVERIFY(refused);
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
        // Bytes that nobody reads fill the line, and the port's wait for them holds the worker
        // for a minute. Once it is held, the caller gives up after its second, far sooner than
        // the worker is free; a loaded machine can also delay a caller that would not wait.
        connection.write(QByteArray(1 << 20, 'x'));
        QDeadlineTimer deadline(scaledTimeout(60000));
        qint64 waited = -1;
        while (waited < 0 && !deadline.hasExpired()) {
            if (connection.waitForBytesWritten(scaledTimeout(60000)))
                continue;
            QElapsedTimer clock;
            clock.start();
            if (!connection.waitForBytesWritten(200))
                waited = clock.elapsed();
        }
        QVERIFY2(waited >= 1000 && waited < scaledTimeout(10000), qPrintable(QString::number(waited)));
        // Reading the line frees the worker.
        QVERIFY(QTest::qWaitFor(
            [&] {
                pty.readAvailable();
                return connection.waitForBytesWritten(0);
            },
            scaledTimeout(60000)));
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
        // The caller's second for the worker can pass on a loaded machine; another try then shows it.
        QTRY_VERIFY_WITH_TIMEOUT(connection.waitForBytesWritten(50), scaledTimeout(10000));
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
