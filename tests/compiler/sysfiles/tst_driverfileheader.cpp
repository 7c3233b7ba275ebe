// The header reader of device-driver files, on our generated drivers and damaged copies.
#include "LittleEndianBytes.h"
#include "installation/generator/DriverFileBuilder.h"

#include "sysfiles/DriverFileHeader.h"
#include "sysfiles/InstalledFile.h"
#include "sysfiles/ModuleGeneration.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// The && chain tries the write only on an opened file, and a short write counts as failure. The
// QFile is closed on return, so a caller can load the complete file at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The change is made to the plain bytes before they are sealed, so the checksum fits the altered
// contents. Such a file gets past the checksum test and reaches the check the row is about;
// altering sealed bytes would end in ChecksumMismatch instead.
QByteArray sealedWith(int generation, const std::function<void(QByteArray &)> &change)
{
    QByteArray plain = DriverFileBuilder::plainFile(DriverFileSpec(generation));
    change(plain);
    return InstalledFile::seal(plain);
}

} // namespace

// Qt Test runs the private slots by itself and calls each _data slot before the test of the same
// name, once per row.
class TestDriverFileHeader : public QObject
{
    Q_OBJECT

private slots:
    void installedDrivers_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("kind");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3") << 3 << 3;
        // The two columns cross here: generation 4 has kind 5 and generation 5 has kind 4, so
        // neither number can stand in for the other.
        QTest::newRow("plus") << 4 << 5;
        QTest::newRow("4") << 5 << 4;
    }

    // RAM: 64 bytes, and 100 bytes rounded to 16 (112); flash: the driver's code.
    void installedDrivers()
    {
        QFETCH(int, generation);
        QFETCH(int, kind);
        DriverFileHeader header;
        // The file comes from the installed program folder, while the expected code size and
        // version bytes come from a spec built in memory for the same generation.
        const QString path = QStringLiteral(ORVAN_PROGRAM_DIR "/Bin/UART") + QLatin1String(ModuleGenerations::extensions(generation).driver);
        QCOMPARE(header.load(path), int(DriverFileHeader::Valid));
        QCOMPARE(header.kind(), kind);
        QCOMPARE(header.ramSize(), 176u);
        QCOMPARE(header.flashSize(), int32_t(DriverFileSpec(generation).code.size()));
        QCOMPARE(header.versionBytes(), DriverFileSpec(generation).versionBytes);
        // The first header word must equal the size of the file on disk.
        QCOMPARE(header.header[0], uint32_t(QFileInfo(path).size()));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        const QByteArray plus = DriverFileBuilder::driverFile(DriverFileSpec(4));
        // This row and the next use the same intact bytes, so only the suffix decides the result:
        // its case does not matter, but a suffix of another generation is refused.
        QTest::newRow("suffix in capitals") << "X.ODP" << plus << int(DriverFileHeader::Valid);
        QTest::newRow("suffix of another kind") << "X.od4" << plus << int(DriverFileHeader::UnknownKind);
        QByteArray badSum = plus;
        // XOR with 1 changes the byte whatever its value. Writing to badSum detaches it, so plus
        // stays intact.
        badSum[10] = char(badSum[10] ^ 1);
        QTest::newRow("checksum") << "X.odp" << badSum << int(DriverFileHeader::ChecksumMismatch);
        // A correct seal does not help a file this short: it counts as UnknownKind, as the
        // unsealed empty file does, and not as Damaged.
        QTest::newRow("three bytes") << "X.odd" << InstalledFile::seal("abc") << int(DriverFileHeader::UnknownKind);
        QTest::newRow("empty") << "X.odd" << QByteArray() << int(DriverFileHeader::UnknownKind);
        QTest::newRow("version magic") << "X.od3" << sealedWith(3, [](QByteArray &p) { p[37] = char(p[37] ^ 1); }) << int(DriverFileHeader::Damaged);
        QTest::newRow("truncated header") << "X.od2" << sealedWith(2, [](QByteArray &p) { p.truncate(30); }) << int(DriverFileHeader::Damaged);
        QTest::newRow("truncated entries") << "X.od3" << sealedWith(3, [](QByteArray &p) { p.truncate(200); }) << int(DriverFileHeader::Damaged);
        // A position this close to the 32-bit limit wraps to a small number once 2 or more is
        // added, so a range check has to hold without relying on that sum.
        QTest::newRow("version block outside") << "X.odd" << sealedWith(1, [](QByteArray &p) { putLittleEndian32(p, 24, 0xFFFFFFFE); }) << int(DriverFileHeader::Damaged);
    }

    void damagedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(name), bytes));
        DriverFileHeader header;
        QCOMPARE(header.load(dir.filePath(name)), status);
        // This comparison relies on Valid having the value 0.
        QCOMPARE(header.isValid(), status == 0);
        // The same object is loaded a second time, from a name never written to this folder, and
        // must report the new failure instead of the earlier status.
        QCOMPARE(header.load(dir.filePath("missing.odd")), int(DriverFileHeader::CannotRead));
    }

    // The unaligned kinds follow their fields byte by byte; the aligned ones round up to 4.
    // Both are read from where the writer put them, with a RAM request moved into the
    // alignment's padding by a changed exponent.
    void ramRequestsAreRoundedByTheirExponent_data()
    {
        QTest::addColumn<uint32_t>("size");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<uint32_t>("counted");
        // The exponent gives a block of 2^t bytes: 100 becomes 7 * 16 = 112 for t = 4 and one
        // block of 256 for t = 8. For t = 36 only 36 - 32 = 4 counts, and t = 255 leaves the size
        // as it is.
        QTest::newRow("t = 4") << 100u << 4 << 112u;
        QTest::newRow("t = 8") << 100u << 8 << 256u;
        QTest::newRow("t = 0") << 100u << 0 << 100u;
        QTest::newRow("t = 255") << 100u << 255 << 100u;
        QTest::newRow("t = 36 counts as 4") << 100u << 36 << 112u;
        QTest::newRow("multiple already") << 128u << 4 << 128u;
        QTest::newRow("size 0") << 0u << 8 << 0u;
    }

    void ramRequestsAreRoundedByTheirExponent()
    {
        QFETCH(uint32_t, size);
        QFETCH(int, exponent);
        QFETCH(uint32_t, counted);
        // A size of 0 is checked only through the file's total below, not by a direct call.
        if (size != 0)
            QCOMPARE(DriverFileHeader::roundedRamSize(size, uint8_t(exponent)), counted);
        for (int generation : {1, 3}) {
            DriverFileSpec spec(generation);
            // All requests are cleared first, so the header's RAM total consists of the one
            // request under test and can be compared with counted directly.
            spec.ramRequests = {};
            spec.ramRequests[2] = {size, uint8_t(exponent)};
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("D") + QLatin1String(ModuleGenerations::extensions(generation).driver));
            QVERIFY(writeFile(path, DriverFileBuilder::driverFile(spec)));
            DriverFileHeader header;
            QCOMPARE(header.load(path), int(DriverFileHeader::Valid));
            QCOMPARE(header.ramSize(), counted);
        }
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated .moc has to be included
// after it.
QTEST_GUILESS_MAIN(TestDriverFileHeader)
#include "tst_driverfileheader.moc"
