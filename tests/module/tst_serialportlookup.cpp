/*
 * Tests a lookup that takes a port name in any case and gives back the stored spelling together
 * with a verdict. The table test builds a small tty class folder of symbolic links in a temporary
 * directory, hands its path to the lookup and compares verdict and name. One hardware port, no
 * port and undecided are kept apart, and a folder that cannot be read must count as undecided. The
 * last test runs the lookup on the machine's own folder and holds it against the ports
 * QSerialPortInfo lists.
 */
#include "module/SerialPortLookup.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QtTest>

// Lets the enum be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(SerialPortLookup::Found)

class TestSerialPortLookup : public QObject
{
    Q_OBJECT
private:
    // A tty class folder as the kernel lays it out: each entry links to its device.
    static QString classFolder(const QTemporaryDir &root)
    {
        const QString folder = root.filePath(QStringLiteral("class/tty"));
        // The devices folder the links point to is not created, so the links dangle and a verdict
        // has to come from the link text.
        QDir().mkpath(folder);
        // ttyACM0 and TTYACM0 can stand side by side only on a file system that tells case apart.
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
        // A regular file among the links; opening it for writing creates it, and the destructor
        // closes it.
        QFile plain(folder + QStringLiteral("/ttyS9"));
        plain.open(QIODevice::WriteOnly);
        return folder;
    }

private slots:
    void findsOnlyOneHardwarePortWhateverTheCase_data()
    {
        using SerialPortLookup::Found;
        QTest::addColumn<QString>("name");
        QTest::addColumn<Found>("found");
        QTest::addColumn<QString>("port");
        QTest::newRow("exact name") << "ttyS0" << Found::HardwarePort << "ttyS0";
        // The port column holds the stored spelling, so TTYS0 must come back as ttyS0.
        QTest::newRow("upper case, as stored") << "TTYS0" << Found::HardwarePort << "ttyS0";
        QTest::newRow("lower case") << "ttyusb0" << Found::HardwarePort << "ttyUSB0";
        QTest::newRow("usb adapter") << "TTYUSB0" << Found::HardwarePort << "ttyUSB0";
        QTest::newRow("virtio port") << "HVC0" << Found::HardwarePort << "hvc0";
        // Ignoring case, two entries match, so even the exact spelling of one of them is not
        // decided.
        QTest::newRow("two ttys differ only in case") << "TTYACM0" << Found::Undecided << "";
        QTest::newRow("legacy port of the platform") << "TTYS1" << Found::Undecided << "";
        QTest::newRow("platform uart") << "ttyAMA0" << Found::Undecided << "";
        QTest::newRow("virtual console") << "TTY1" << Found::Undecided << "";
        QTest::newRow("console") << "CONSOLE" << Found::Undecided << "";
        QTest::newRow("bluetooth link") << "RFCOMM0" << Found::Undecided << "";
        QTest::newRow("link outside the device tree") << "TTYX0" << Found::Undecided << "";
        // The entry exists, so the answer is not NoPort, but without a link there is no device
        // path to judge.
        QTest::newRow("not a link") << "TTYS9" << Found::Undecided << "";
        QTest::newRow("adapter unplugged") << "TTYUSB1" << Found::NoPort << "";
        QTest::newRow("Windows name") << "COM1" << Found::NoPort << "";
        // Joined to the folder path, this name and the three below would lead to something that
        // exists; they must still count as no port.
        QTest::newRow("empty") << "" << Found::NoPort << "";
        QTest::newRow("the folder itself") << "." << Found::NoPort << "";
        QTest::newRow("its parent") << ".." << Found::NoPort << "";
        QTest::newRow("a path") << "../tty/ttyS0" << Found::NoPort << "";
    }

    void findsOnlyOneHardwarePortWhateverTheCase()
    {
        QFETCH(QString, name);
        QFETCH(SerialPortLookup::Found, found);
        QFETCH(QString, port);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const SerialPortLookup::Result result = SerialPortLookup::find(name, classFolder(root));
        QCOMPARE(result.found, found);
        QCOMPARE(result.portName, port);
    }

    void unreadableFolderLeavesItToTheListing()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Nothing was learnt about the name here, so NoPort would claim too much.
        QCOMPARE(SerialPortLookup::find(QStringLiteral("ttyS0"), root.filePath(QStringLiteral("none"))).found,
                 SerialPortLookup::Found::Undecided);
    }

    // The machine's own port listing is the oracle: a port found by name is one the listing
    // holds under that name, and every tty the listing leaves out stays unfound.
    void agreesWithTheMachinesPortListing()
    {
        QStringList listed;
        for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
            listed << port.portName();
        for (const QString &port : listed) {
            const SerialPortLookup::Result result = SerialPortLookup::find(port.toUpper());
            // Undecided is accepted for a listed port; NoPort would deny one that exists.
            QVERIFY2(result.found != SerialPortLookup::Found::NoPort, qPrintable(port));
            if (result.found == SerialPortLookup::Found::HardwarePort)
                QCOMPARE(result.portName, port);
        }
        const QStringList ttys =
            QDir(QStringLiteral("/sys/class/tty")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &tty : ttys) {
            // Unlisted ttys may be undecided or not found, but not reported as hardware.
            if (!listed.contains(tty))
                QVERIFY2(SerialPortLookup::find(tty).found != SerialPortLookup::Found::HardwarePort,
                         qPrintable(tty + QStringLiteral(" is not listed")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSerialPortLookup)
#include "tst_serialportlookup.moc"
