/*
 * Feeds the readers of system images, header info files and plain checksummed files with built,
 * damaged and renamed input, and compares the status, sums, contents and names they give back.
 * Files are built plain and then sealed: damage done before sealing keeps the checksum right and
 * reaches the checks behind it, damage done afterwards is caught by the checksum. The one-reading
 * tests work out sum and contents on their own, hold a device reading against them, and then hold
 * the native file against the device. The slots share one temporary folder.
 */
#include "SeededBytes.h"
#include "SysfileFixtures.h"
#include "installation/generator/SystemFileBuilder.h"
#include "runfile/KeyStream.h"
#include "runfile/WeightedChecksum.h"
#include "sysfiles/DriverFileHeader.h"
#include "sysfiles/HeaderInfoFile.h"
#include "sysfiles/InstalledFile.h"
#include "sysfiles/ModuleFile.h"
#include "sysfiles/SystemImageFormat.h"

#include "platform/NativeFile.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace SysfileFixtures;

namespace {

QByteArray sealedImage(int generation, const QVector<BuiltinFunctionSpec> &functions = {})
{
    SystemFileSpec spec(generation);
    spec.functions = functions;
    return InstalledFile::seal(SystemFileBuilder::systemImage(spec));
}

QByteArray sealedHeaderInfo(int generation)
{
    return InstalledFile::seal(SystemFileBuilder::headerInfoFile(SystemFileSpec(generation)));
}

// Reads four bytes, lowest first, at any alignment. The caller keeps at + 4 within the size of the
// bytes.
uint32_t wordAt(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + at);
}

// A damaged image whose checksum is made right again, so only the damage is tested.
// The value goes at a fixed offset, or, with a distance, that far behind the offset held there.
QByteArray resealedWith(int at, uint32_t value, int width = 4, int distance = -1)
{
    // One function is enough to give the image a function table with a count and a first entry,
    // which the callers damage.
    SystemFileSpec spec(1);
    spec.functions = {function("BCD", 2, {2})};
    QByteArray plain = SystemFileBuilder::systemImage(spec);
    // With a distance, the word at this place is followed as an offset: if it holds 500, a
    // distance of 2 writes at 502. The default of -1 writes at the given place itself.
    const int position = distance >= 0 ? int(wordAt(plain, at)) + distance : at;
    // The lowest byte goes first, so 0x8000 with a width of 2 becomes the bytes 00 80 and what
    // follows stays as built.
    for (int i = 0; i < width; ++i)
        plain[position + i] = static_cast<char>(value >> (8 * i));
    return InstalledFile::seal(plain);
}

} // namespace

class TestSystemFileReaders : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void moduleFileStatus_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        const QByteArray image1 = sealedImage(1);
        const QByteArray image5 = sealedImage(5);
        QByteArray badSum = image1;
        // Byte 100 of the sealed file has weight 201, so flipping its lowest bit moves the sum by
        // 201 and it no longer matches the stored one.
        badSum[100] = static_cast<char>(badSum[100] ^ 0x01);
        using SystemImageFormat::headerOffset;
        QTest::newRow("valid") << image1 << "oac0100.oac" << int(ModuleFile::Valid);
        QTest::newRow("extension in mixed case") << image1 << "OAC0100.OaC" << int(ModuleFile::Valid);
        QTest::newRow("generation 5") << image5 << "oac0100.oa4" << int(ModuleFile::Valid);
        QTest::newRow("magic of another generation") << image1 << "oac0100.oa2" << int(ModuleFile::Corrupt);
        QTest::newRow("not a system-image extension") << image1 << "oac0100.bin" << int(ModuleFile::Corrupt);
        QTest::newRow("bad checksum") << badSum << "oac0100.oac" << int(ModuleFile::ChecksumMismatch);
        QTest::newRow("zero length") << QByteArray() << "oac0100.oac" << int(ModuleFile::Corrupt);
        // Sealing the 30 bytes again makes the checksum right, so the image is refused for being
        // too short. The next row cuts the sealed file instead and fails at the checksum.
        QTest::newRow("truncated, resealed") << InstalledFile::seal(InstalledFile::unseal(image1).left(30)) << "oac0100.oac" << int(ModuleFile::Corrupt);
        QTest::newRow("truncated") << image1.left(image1.size() / 2) << "oac0100.oac" << int(ModuleFile::ChecksumMismatch);
        QTest::newRow("random") << seededBytes(4000, 7) << "oac0100.oac" << int(ModuleFile::ChecksumMismatch);
        QTest::newRow("random, sealed") << InstalledFile::seal(seededBytes(4000, 8)) << "oac0100.oac" << int(ModuleFile::Corrupt);
        // Word 1 of the header holds the offset of the second header, and word 3 that of the
        // function table.
        const int h1 = headerOffset + 4;
        const int h3 = headerOffset + 12;
        QTest::newRow("second header beyond the end") << resealedWith(h1, 0x7FFFFFF0) << "oac0100.oac" << int(ModuleFile::Corrupt);
        // The inner call serves only to get the length of the sealed file, which does not depend
        // on the value written. The offset 20 below it lies inside the file, but the header
        // starting there does not fit.
        QTest::newRow("second header cut by the end") << resealedWith(h1, uint32_t(resealedWith(h1, 64).size() - 20)) << "oac0100.oac" << int(ModuleFile::Corrupt);
        QTest::newRow("function table beyond the end") << resealedWith(h3, 0xFFFFFFF0) << "oac0100.oac" << int(ModuleFile::Corrupt);
        QTest::newRow("function count beyond the end") << resealedWith(h3, 0x7FFF, 2, 0) << "oac0100.oac" << int(ModuleFile::Corrupt);
        // As a signed 16-bit number 0x8000 is -32768, which leaves no entries to check, so the
        // image stays valid. The 0x7FFF of the row above is 32767 entries, far more than the file
        // holds.
        QTest::newRow("negative function count") << resealedWith(h3, 0x8000, 2, 0) << "oac0100.oac" << int(ModuleFile::Valid);
        // The table begins with its two-byte count, so a distance of 2 reaches the offset in the
        // first entry.
        QTest::newRow("record beyond the end") << resealedWith(h3, 0xFFFFFF00, 4, 2) << "oac0100.oac" << int(ModuleFile::Corrupt);
    }
    void moduleFileStatus()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(int, status);
        const QString path = writeFile(m_dir.path(), name, bytes);
        ModuleFile reader(path);
        QCOMPARE(reader.status, status);
        QCOMPARE(reader.isValid(), status == ModuleFile::Valid);
    }

    void moduleFileThatCannotBeOpened()
    {
        ModuleFile reader;
        QCOMPARE(reader.load(m_dir.filePath("missing.oac")), int(ModuleFile::CannotOpen));
    }

    void namesAreFoundInTheLetterCaseOnDisk()
    {
        // A folder of its own, because other tests write oac0100.oac in lower case into m_dir,
        // where it could be found without ignoring the letter case.
        QTemporaryDir dir;
        writeFile(dir.path(), "OAC0100.OAC", sealedImage(1));
        writeFile(dir.path(), "OHINFO0.OH4", sealedHeaderInfo(5));
        QVERIFY(ModuleFile(dir.path() + "\\oac0100.oac").isValid());
        QVERIFY(HeaderInfoFile(dir.path() + "/ohinfo0.oh4").isValid());
    }

    void oversizedFileIsRefusedWithoutReadingIt()
    {
        const QString path = m_dir.filePath("huge.oac");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit is enough, and resize sets the length without the test having to
        // produce the contents.
        QVERIFY(file.resize(ChecksummedFile::maximumSize + 1));
        file.close();
        QCOMPARE(ModuleFile(path).status, int(ModuleFile::ChecksumMismatch));
        // The same file is renamed for each reader, since the header info reader turns down a
        // foreign suffix before it opens anything.
        QFile::rename(path, m_dir.filePath("huge.oh2"));
        QCOMPARE(HeaderInfoFile(m_dir.filePath("huge.oh2")).status, int(HeaderInfoFile::ChecksumMismatch));
        QFile::rename(m_dir.filePath("huge.oh2"), m_dir.filePath("huge.odp"));
        QCOMPARE(DriverFileHeader().load(m_dir.filePath("huge.odp")), int(DriverFileHeader::ChecksumMismatch));
        QFile::remove(m_dir.filePath("huge.odp"));
    }

    // One reading gives the weighted sum of the bytes as stored before their checksum, the
    // stored checksum, and the whole file descrambled from the read seed.
    void checksumAndContentsFromOneReading_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray sealed = sealedImage(1);
        QByteArray damaged = sealed;
        damaged[100] = char(damaged[100] ^ 0x40);
        QTest::newRow("sealed image") << sealed;
        QTest::newRow("damaged image") << damaged;
        QTest::newRow("empty") << QByteArray();
        // Shorter than a stored checksum, so no byte is summed and the sum stays 0.
        QTest::newRow("only a stored sum") << QByteArray("\x01\x02\x03", 3);
        // The weights repeat after 32768 bytes, so 70001 bytes pass the wraps at 32768 and 65536
        // and end in the third round.
        QTest::newRow("past two weight wraps") << InstalledFile::seal(seededBytes(70001, 7));
    }
    void checksumAndContentsFromOneReading()
    {
        QFETCH(QByteArray, file);
        QBuffer device(&file);
        QVERIFY(device.open(QIODevice::ReadOnly));
        // The sum from the weights' definition: 1, 3, 5, ... and back to 1 past 65533.
        uint32_t expectedSum = 0;
        uint32_t weight = 1;
        // The last four bytes hold the stored sum and are left out. With i + 4 on the left, files
        // shorter than that end the loop at once.
        for (int i = 0; i + 4 < file.size(); ++i) {
            expectedSum += weight * uint8_t(file[i]);
            // 65533 is followed by 65535 and that by 1, which makes a round of 32768 odd weights.
            weight = weight >= 65534 ? 1 : weight + 2;
        }
        QByteArray descrambled = file;
        KeyStream stream;
        // The seed comes first, since the stream starts from it. It then runs over the whole file,
        // stored sum included, so the expected contents are as long as the file.
        stream.scrambleSeedRead();
        stream.scrambleBuffer(descrambled);
        ChecksummedFile oneReading;
        QVERIFY(oneReading.readAllWithChecksum(device));
        QCOMPARE(oneReading.sum, expectedSum);
        QCOMPARE(oneReading.stored, WeightedChecksum::storedIn(file));
        QCOMPARE(oneReading.checksumMatches(), expectedSum == WeightedChecksum::storedIn(file));
        QCOMPARE(oneReading.data, descrambled);
        QCOMPARE(oneReading.length, int32_t(file.size()));
    }

    // The same reading of the file on disk through the native file, and its sum alone.
    void checksumAndContentsFromOneReadingOfAFile_data() { checksumAndContentsFromOneReading_data(); }
    void checksumAndContentsFromOneReadingOfAFile()
    {
        QFETCH(QByteArray, file);
        QBuffer device(&file);
        QVERIFY(device.open(QIODevice::ReadOnly));
        // The device reading, checked by the slot above with the same rows, is the reference here.
        ChecksummedFile fromDevice;
        QVERIFY(fromDevice.readAllWithChecksum(device));
        const QString path = writeFile(m_dir.path(), "reading.bin", file);
        NativeFile native;
        QCOMPARE(int(native.openForReading(path)), int(NativeFile::Opened));
        // A reading starts at the file's start, wherever an earlier one left it.
        char skipped[2];
        native.read(skipped, sizeof skipped);
        ChecksummedFile fromFile;
        QVERIFY(fromFile.readAllWithChecksum(native));
        QCOMPARE(fromFile.sum, fromDevice.sum);
        QCOMPARE(fromFile.stored, fromDevice.stored);
        QCOMPARE(fromFile.checksumMatches(), fromDevice.checksumMatches());
        QCOMPARE(fromFile.data, fromDevice.data);
        QCOMPARE(fromFile.length, fromDevice.length);
        ChecksummedFile sumOnly;
        // The full reading has moved the file's position, so this one too has to go back to the
        // start to get the same sum. It keeps no contents.
        sumOnly.computeChecksum(native);
        QCOMPARE(sumOnly.sum, fromDevice.sum);
        QCOMPARE(sumOnly.checksumMatches(), fromDevice.checksumMatches());
        QVERIFY(sumOnly.data.isEmpty());
        // A closed file reads as nothing, and leaves nothing of the reading before.
        native.close();
        QVERIFY(!fromFile.readAllWithChecksum(native));
        QVERIFY(fromFile.data.isEmpty());
        QVERIFY(!fromFile.checksumMatches());
    }

    // A failed reading leaves nothing of the one before it.
    void oneReadingOfAnUnreadableDeviceFails()
    {
        QByteArray file = sealedImage(1);
        QBuffer good(&file);
        QVERIFY(good.open(QIODevice::ReadOnly));
        ChecksummedFile reader;
        QVERIFY(reader.readAllWithChecksum(good));
        QVERIFY(reader.checksumMatches());
        QCOMPARE(reader.length, int32_t(file.size()));
        QVERIFY(!reader.data.isEmpty());

        QBuffer closed;
        // QtTest fails the slot if this warning does not come, so the line also pins down that the
        // reading seeks before it reads.
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::seek (QBuffer): The device is not open");
        QVERIFY(!reader.readAllWithChecksum(closed));
        QVERIFY(!reader.checksumMatches());
        QVERIFY(reader.data.isEmpty());
        QCOMPARE(reader.length, 0);
    }

    void functionNamesAreFilteredAndUnique()
    {
        // ALPHA and ZETA are built with the same arguments as TWENTY_CHARACTERS_XY, which is kept,
        // so their names alone rule them out. The second BCD and bcd add nothing to the first.
        QVector<BuiltinFunctionSpec> functions = {
            function("BCD", 2, {2}), function("ALPHA", 2, {}), function("ZETA", 2, {}), function("=", 5, {4, 4}),
            function("HIDDEN", 2, {}), function("NORECORD", 2, {}), function("YES$", 4, {}), function("BCD", 2, {2}),
            function("bcd", 2, {2}), function("TWENTY_CHARACTERS_XY", 2, {})};
        // Index 4 is HIDDEN and index 5 is NORECORD, so these numbers must follow when an entry is
        // put in before them.
        functions[4].offered = false;
        functions[5].hasRecord = false;
        const QString path = writeFile(m_dir.path(), "names.oa3", sealedImage(3, functions));
        ModuleFile reader(path);
        QVERIFY(reader.isValid());
        QCOMPARE(reader.functionNames(), QStringList({"BCD", "YES$", "TWENTY_CHARACTERS_XY"}));
        QCOMPARE(QByteArray(reader.versionInfo().versionText, 6), QByteArray("1.00.0"));
        QCOMPARE(reader.versionInfo().formatNumber, uint16_t(3));
    }

    void headerInfoStatus_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        const QByteArray info = sealedHeaderInfo(2);
        QByteArray badSum = info;
        badSum[40] = static_cast<char>(badSum[40] ^ 0x80);
        QTest::newRow("valid") << info << "ohinfo0.oh2" << int(HeaderInfoFile::Valid);
        QTest::newRow("suffix upper case") << info << "ohinfo0.OH2" << int(HeaderInfoFile::Valid);
        // The suffix need not fit the generation of the contents, while a system image under
        // another generation's suffix counts as corrupt.
        QTest::newRow("other generation's suffix") << info << "ohinfo0.ohp" << int(HeaderInfoFile::Valid);
        QTest::newRow("system-image suffix") << info << "ohinfo0.oac" << int(HeaderInfoFile::WrongExtension);
        QTest::newRow("no suffix") << info << "ohinfo0" << int(HeaderInfoFile::WrongExtension);
        QTest::newRow("bad checksum") << badSum << "ohinfo0.oh2" << int(HeaderInfoFile::ChecksumMismatch);
        QTest::newRow("truncated") << info.left(info.size() - 1) << "ohinfo0.oh2" << int(HeaderInfoFile::ChecksumMismatch);
        // No bytes at all pass here, but not in moduleFileStatus, because an image also needs its
        // header.
        QTest::newRow("zero length") << QByteArray() << "ohinfo0.oh2" << int(HeaderInfoFile::Valid);
        QTest::newRow("random") << seededBytes(999, 3) << "ohinfo0.oh2" << int(HeaderInfoFile::ChecksumMismatch);
    }
    void headerInfoStatus()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        const QString path = writeFile(m_dir.path(), name, bytes);
        QTEST(HeaderInfoFile(path).status, "status");
    }

    void headerInfoWithWrongSuffixIsNotOpened()
    {
        // Neither file exists. The first still reports its suffix and not a failed opening, so the
        // suffix is checked first.
        QCOMPARE(HeaderInfoFile(m_dir.filePath("absent.oac")).status, int(HeaderInfoFile::WrongExtension));
        QCOMPARE(HeaderInfoFile(m_dir.filePath("absent.oh3")).status, int(HeaderInfoFile::CannotOpen));
    }
};

// The class is declared in a .cpp file, so moc's output has to be included after it for the
// program to link.
QTEST_GUILESS_MAIN(TestSystemFileReaders)
#include "tst_systemfilereaders.moc"
