#include "module/SerialPortLookup.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestSerialPortLookup : public QObject
{
    Q_OBJECT
private:
    // A tty class folder as the kernel lays it out: each entry links to its device.
    static QString classFolder(const QTemporaryDir &root)
    {
        const QString folder = root.filePath(QStringLiteral("class/tty"));
        QDir().mkpath(folder);
        const std::pair<const char *, const char *> ttys[] = {
            {"ttyS0", "../../devices/pnp0/00:00/00:00:0/00:00:0.0/tty/ttyS0"},
            {"ttyS1", "../../devices/platform/serial8250/tty/ttyS1"},
            {"ttyUSB0", "../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0"},
            {"ttyACM0", "../../devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/tty/ttyACM0"},
            {"TTYACM0", "../../devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/tty/TTYACM0"},
            {"ttyAMA0", "../../devices/platform/soc/fe201000.serial/tty/ttyAMA0"},
            {"hvc0", "../../devices/pci0000:00/0000:00:03.0/virtio0/virtio-ports/vport0p0/tty/hvc0"},
            {"tty1", "../../devices/virtual/tty/tty1"},
            {"console", "../../devices/virtual/tty/console"},
            {"rfcomm0", "../../devices/virtual/tty/rfcomm0"},
            {"ttyX0", "/elsewhere/devices/pnp0/tty/ttyX0"},
        };
        for (const auto &[name, target] : ttys)
            QFile::link(QLatin1String(target), folder + QLatin1Char('/') + QLatin1String(name));
        QFile plain(folder + QStringLiteral("/ttyS9"));
        plain.open(QIODevice::WriteOnly);
        return folder;
    }

private slots:
    void findsOnlyOneHardwarePortWhateverTheCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("port");
        QTest::newRow("exact name") << "ttyS0"
                                    << "ttyS0";
        QTest::newRow("upper case, as stored") << "TTYS0"
                                               << "ttyS0";
        QTest::newRow("lower case") << "ttyusb0"
                                    << "ttyUSB0";
        QTest::newRow("usb adapter") << "TTYUSB0"
                                     << "ttyUSB0";
        QTest::newRow("virtio port") << "HVC0"
                                     << "hvc0";
        QTest::newRow("two ttys differ only in case") << "TTYACM0"
                                                      << "";
        QTest::newRow("legacy port of the platform") << "TTYS1"
                                                     << "";
        QTest::newRow("platform uart") << "ttyAMA0"
                                       << "";
        QTest::newRow("virtual console") << "TTY1"
                                         << "";
        QTest::newRow("console") << "CONSOLE"
                                 << "";
        QTest::newRow("bluetooth link") << "RFCOMM0"
                                        << "";
        QTest::newRow("link outside the device tree") << "TTYX0"
                                                      << "";
        QTest::newRow("not a link") << "TTYS9"
                                    << "";
        QTest::newRow("no such tty") << "TTYS7"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("the folder itself") << "."
                                           << "";
        QTest::newRow("its parent") << ".."
                                    << "";
        QTest::newRow("a path") << "../tty/ttyS0"
                                << "";
        QTest::newRow("Windows name") << "COM1"
                                      << "";
    }

    void findsOnlyOneHardwarePortWhateverTheCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, port);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QCOMPARE(SerialPortLookup::hardwarePortName(name, classFolder(root)), port);
    }

    void missingFolderFindsNothing()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QCOMPARE(SerialPortLookup::hardwarePortName(QStringLiteral("ttyS0"), root.filePath(QStringLiteral("none"))),
                 QString());
    }

    // The machine's own port listing is the oracle: a port found by name is one the listing
    // holds under that name, and every tty the listing leaves out stays unfound.
    void agreesWithTheMachinesPortListing()
    {
        QStringList listed;
        for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
            listed << port.portName();
        for (const QString &port : listed) {
            const QString found = SerialPortLookup::hardwarePortName(port.toUpper());
            QVERIFY2(found.isEmpty() || found == port, qPrintable(port + QStringLiteral(" found as ") + found));
        }
        const QStringList ttys = QDir(QStringLiteral("/sys/class/tty")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &tty : ttys) {
            if (!listed.contains(tty))
                QVERIFY2(SerialPortLookup::hardwarePortName(tty).isEmpty(), qPrintable(tty + QStringLiteral(" is not listed")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSerialPortLookup)
#include "tst_serialportlookup.moc"
