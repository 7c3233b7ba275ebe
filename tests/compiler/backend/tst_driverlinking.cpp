// Device drivers installed by a program and linked into its run file, through whole compiles.
#include "DriverCompile.h"
#include "LittleEndianBytes.h"
#include "installation/generator/DriverFileBuilder.h"

#include "backend/DriverLinking.h"
#include "runfile/RunFile.h"
#include "sysfiles/InstalledFile.h"
#include "sysfiles/ModuleGeneration.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Small programs with INSTALL_DEVICE are compiled, and the run file that comes out is compared
// with driver files built from the same kind of specification. DriverCompile::run writes its
// output into a temporary directory, runFileOf names the run file there, and readRunFile loads it
// and picks out the driver sections. Successful cases check placement, relocation and counts;
// refused cases check the message numbers and that no run file exists. The last test calls the
// driver reader directly, without a compile.
const QString installedDrivers = QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
const QByteArray uartProgram = "TASK MAIN\r\n  INSTALL_DEVICE #1, \"UART\"\r\nEND\r\n";
// Offset of the driver part in our driver files: the image starts there.
constexpr uint32_t driverPartOffset = 36;

// Only the first character is looked at, so the string must not be empty. The letter is a makefile
// letter such as "P" and need not be a digit.
int generationOf(const QString &letter)
{
    return ModuleGenerations::fromMakefileLetter(letter.toLatin1().at(0));
}

// Reads four bytes without a bounds check, so offset + 4 must lie within the array. The offset
// need not be a multiple of four.
uint32_t wordAt(const QByteArray &bytes, uint32_t offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Gives the four bytes as they stand in a file, so a value can be searched for in a section:
// 0x12345678 becomes 78 56 34 12.
QByteArray littleEndian(uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

struct Linked
{
    RunFile::Contents contents;
    // They index both contents.sections and contents.sectionBytes, which run in parallel, and keep
    // the order of the run file.
    QList<int> driverSections; // indices
};

// A failed read is not handed back to the caller: the reason is printed as a warning and the scan
// goes on over whatever contents holds. Callers therefore check the number of driver sections
// before they use an index.
Linked readRunFile(const QString &path)
{
    Linked linked;
    QString reason;
    if (!RunFile::read(DriverCompile::readFile(path), linked.contents, &reason))
        qWarning("%s: %s", qPrintable(path), qPrintable(reason));
    for (int i = 0; i < int(linked.contents.sections.size()); ++i) {
        if (linked.contents.sections[size_t(i)].name == ".OVDDRV")
            linked.driverSections << i;
    }
    return linked;
}

// Depends on the compile naming its program "prog"; the extension comes from the generation, so
// the wrong generation makes an existing run file look absent.
QString runFileOf(const QTemporaryDir &dir, int generation)
{
    return dir.filePath(QStringLiteral("prog") + QLatin1String(ModuleGenerations::extensions(generation).run));
}

} // namespace

class TestDriverLinking : public QObject
{
    Q_OBJECT

private slots:
    void installedDriverIsLinkedAndRelocated_data()
    {
        QTest::addColumn<QString>("letter");
        for (const char *letter : {"1", "2", "3", "P", "4"})
            QTest::newRow(letter) << QString::fromLatin1(letter);
    }

    // The generated driver of every generation: its address words moved to where it landed,
    // the kept markers as they were, its RAM served, the slot's address in the service block.
    void installedDriverIsLinkedAndRelocated()
    {
        QFETCH(QString, letter);
        const int generation = generationOf(letter);
        QTemporaryDir dir;
        // The program installs one driver in slot 1, which is why one section and a driver count
        // of 1 are expected further down.
        const QList<DriverCompile::Message> messages = DriverCompile::run(dir.path(), letter, uartProgram, installedDrivers);
        QCOMPARE(DriverCompile::numbers(messages), QList<int>());

        const Linked linked = readRunFile(runFileOf(dir, generation));
        // QCOMPARE leaves the test method on a mismatch, so driverSections[0] is not reached with
        // an empty list.
        QCOMPARE(linked.driverSections.size(), 1);
        const SectionRecord &section = linked.contents.sections[size_t(linked.driverSections[0])];
        const QByteArray image = linked.contents.sectionBytes[size_t(linked.driverSections[0])];
        const uint32_t base = section.address;
        QCOMPARE(linked.contents.info.driverCount, uint16_t(1));
        QCOMPARE(linked.contents.info.driverTotal, section.size);
        // The order of sections is part of the check: the driver lies directly between .OVDATA and
        // .OVSTRINIT.
        QCOMPARE(linked.contents.sections[size_t(linked.driverSections[0]) - 1].name, QByteArray(".OVDATA"));
        QCOMPARE(linked.contents.sections[size_t(linked.driverSections[0]) + 1].name, QByteArray(".OVSTRINIT"));

        // The expected bytes come from a default specification for this generation, so the
        // installed UART driver has to be built from the same defaults for the comparisons to
        // hold.
        const DriverFileSpec spec(generation);
        const DriverFileBuilder::Layout layout = DriverFileBuilder::layoutOf(spec);
        const QByteArray plain = DriverFileBuilder::plainFile(spec);
        // Layout offsets count from the start of the file, while the image begins at the driver
        // part. The first four bytes stay as they are in the file, without relocation.
        QCOMPARE(image.left(4), plain.mid(int(driverPartOffset), 4));
        for (int i = 0; i < 24; ++i) {
            // The words 0 and 0xFFFF are markers and must not move; other words get the load
            // address added. With a base of 0x8000, 0x0120 becomes 0x8120 but 0xFFFF stays 0xFFFF.
            const uint32_t word = spec.addressWords[size_t(i)];
            const uint32_t expected = word == 0 || word == 0xFFFF ? word : word + base;
            QCOMPARE(wordAt(image, layout.addressTable - driverPartOffset + 4 * uint32_t(i)), expected);
        }
        // An entry address of 0 stays 0 instead of turning into the base address. Unlike in the
        // address table, 0xFFFF is not treated as a marker here.
        for (int i = 0; i < 10; ++i) {
            const uint32_t address = spec.entries[size_t(i)].address;
            QCOMPARE(wordAt(image, layout.entryAddresses[i] - driverPartOffset), address ? address + base : 0u);
        }
        // The request words are overwritten with the addresses handed out. The first block is
        // non-zero, the second is a multiple of 16 and lies above the first, and the third request
        // stays 0.
        const uint32_t upward = wordAt(image, layout.ramRequests[0] - driverPartOffset);
        const uint32_t aligned = wordAt(image, layout.ramRequests[1] - driverPartOffset);
        QVERIFY(upward != 0);
        QCOMPARE(aligned % 16, 0u);
        QVERIFY2(aligned > upward, "the aligned block comes from the top of RAM");
        QCOMPARE(wordAt(image, layout.ramRequests[2] - driverPartOffset), 0u);
        // Relocation is confined to the tables: the code must arrive byte for byte.
        QCOMPARE(image.mid(int(layout.code - driverPartOffset), spec.code.size()), spec.code);

        // The first section is taken as the service block. The search shows that the address is
        // present, not at which offset it stands.
        const QByteArray system = linked.contents.sectionBytes[0];
        QVERIFY2(system.contains(littleEndian(base)), "the service block holds the driver's address");
    }

    // One slot installed twice with one file, and under two spellings of its extension,
    // links one driver; another file for the same slot is refused.
    void slotsInstalledTwice_data()
    {
        QTest::addColumn<QByteArray>("statements");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<int>("drivers");
        // Message 6147 does not stop the compile: the run file is still written, with one driver.
        QTest::newRow("same file") << QByteArray("INSTALL_DEVICE #5, \"UART\"\r\nINSTALL_DEVICE #5, \"UART\"") << QList<int>{6147} << 1;
        // Both the extension and the case of the name differ, yet the two spellings must count as
        // the same file.
        QTest::newRow("other extension") << QByteArray("INSTALL_DEVICE #5, \"UART.ODV\"\r\nINSTALL_DEVICE #5, \"uart\"") << QList<int>{6147} << 1;
        // Slot 63 is the highest one used successfully here. The same file in two slots gives two
        // driver sections, not a shared one.
        QTest::newRow("two slots") << QByteArray("INSTALL_DEVICE #5, \"UART\"\r\nINSTALL_DEVICE #63, \"UART.ODV\"") << QList<int>() << 2;
        // A driver count of -1 marks the rows in which no run file may be written.
        QTest::newRow("other file") << QByteArray("INSTALL_DEVICE #5, \"UART\"\r\nINSTALL_DEVICE #5, \"OTHER\"") << QList<int>{6160} << -1;
        QTest::newRow("missing file") << QByteArray("INSTALL_DEVICE #2, \"NOPE\"") << QList<int>{6002} << -1;
        // SLOT is the constant 64 declared in the program text of the test method, one above the
        // last accepted slot.
        QTest::newRow("slot above 63") << QByteArray("INSTALL_DEVICE #SLOT, \"UART\"") << QList<int>{6086} << -1;
    }

    void slotsInstalledTwice()
    {
        QFETCH(QByteArray, statements);
        QFETCH(QList<int>, messages);
        QFETCH(int, drivers);
        QTemporaryDir dir;
        const QList<DriverCompile::Message> reported = DriverCompile::run(dir.path(), "3", "CONST LONG SLOT = 64\r\nTASK MAIN\r\n" + statements + "\r\nEND\r\n", installedDrivers);
        QCOMPARE(DriverCompile::numbers(reported), messages);
        if (drivers < 0) {
            // The directory is new for this row, so an existing run file could only come from this
            // compile.
            QVERIFY(!QFile::exists(runFileOf(dir, 3)));
            return;
        }
        const Linked linked = readRunFile(runFileOf(dir, 3));
        QCOMPARE(linked.driverSections.size(), drivers);
        QCOMPARE(int(linked.contents.info.driverCount), drivers);
    }

    // Damaged driver files: each refused with a message naming it, never linked in part.
    void damagedDriverFiles_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("message");

        // The change is made before sealing, so the seal fits the damaged content and the refusal
        // has to come from checking the content itself.
        const auto sealed = [](const DriverFileSpec &spec, const std::function<void(QByteArray &)> &change) {
            QByteArray plain = DriverFileBuilder::plainFile(spec);
            change(plain);
            return InstalledFile::seal(plain);
        };
        const auto setWord = [](QByteArray &plain, int offset, uint32_t value) { putLittleEndian32(plain, offset, value); };
        const DriverFileSpec g1(1);
        const DriverFileSpec g3(3);
        // The header words follow four leading bytes. Word 5 is at 4 + 4 * 5 = 24 and word 7 at
        // 32, so the header ends at 36, where the driver part starts.
        const int sizeWord = 4;
        const int partWord = 4 + 4 * 5;
        const int fixedEndWord = 4 + 4 * 6;
        const int lengthWord = 4 + 4 * 7;

        // A message of 0 stands for a driver that links without messages.
        QTest::newRow("intact") << "3" << DriverFileBuilder::driverFile(g3) << 0;
        // The file is saved under generation 2's extension, so it is found by name and must be
        // refused for its content.
        QTest::newRow("other generation's driver") << "2" << DriverFileBuilder::driverFile(g3) << 6087;
        QTest::newRow("wrong version magic") << "3" << sealed(g3, [](QByteArray &p) { p[36] = char(p[36] ^ 1); }) << 6087;
        // Changing the last byte after sealing spoils the checksum alone. One wrong value out of
        // size and checksum is tolerated; the driver is refused when both are wrong.
        QByteArray badSum = DriverFileBuilder::driverFile(g3);
        badSum[badSum.size() - 1] = char(badSum[badSum.size() - 1] ^ 0x55);
        QTest::newRow("checksum wrong, size right") << "3" << badSum << 0;
        QTest::newRow("size wrong, checksum right") << "3" << sealed(g3, [&](QByteArray &p) { setWord(p, sizeWord, 7); }) << 0;
        QByteArray both = sealed(g3, [&](QByteArray &p) { setWord(p, sizeWord, 7); });
        both[both.size() - 1] = char(both[both.size() - 1] ^ 0x55);
        QTest::newRow("size and checksum wrong") << "3" << both << 6087;
        QTest::newRow("truncated") << "3" << sealed(g3, [](QByteArray &p) { p.truncate(150); }) << 6087;
        // Twenty bytes end before the header words at 24, 28 and 32, so these must not be read.
        QTest::newRow("shorter than its header") << "1" << sealed(g1, [](QByteArray &p) { p.truncate(20); }) << 6087;
        QTest::newRow("empty") << "1" << QByteArray() << 6087;
        // An offset this close to the top of 32 bits wraps when a length is added: 0xFFFFFFF0 +
        // 0x20 gives 0x10, which would pass a plain comparison with the file size.
        QTest::newRow("driver part outside") << "3" << sealed(g3, [&](QByteArray &p) { setWord(p, partWord, 0xFFFFFFF0); }) << 6087;
        QTest::newRow("fixed part ends before the entries") << "3" << sealed(g3, [&](QByteArray &p) { setWord(p, fixedEndWord, 60); }) << 6087;
        QTest::newRow("fixed part ends outside") << "3" << sealed(g3, [&](QByteArray &p) { setWord(p, fixedEndWord, 0x7FFFFFFF); }) << 6087;
        QTest::newRow("length past the end") << "1" << sealed(g1, [&](QByteArray &p) { setWord(p, lengthWord, 0x10000); }) << 6087;
        QTest::newRow("length inside the fixed part") << "1" << sealed(g1, [&](QByteArray &p) { setWord(p, lengthWord, 8); }) << 6087;
    }

    void damagedDriverFiles()
    {
        QFETCH(QString, letter);
        QFETCH(QByteArray, file);
        QFETCH(int, message);
        const int generation = generationOf(letter);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("drivers"));
        // The file name must carry the generation's own driver extension, since the program asks
        // for "UART" without one.
        const QString name = QStringLiteral("UART") + QLatin1String(ModuleGenerations::extensions(generation).driver);
        QVERIFY(DriverCompile::writeFile(dir.filePath("drivers/" + name), file));
        const QList<DriverCompile::Message> reported = DriverCompile::run(dir.path(), letter, uartProgram, dir.filePath("drivers"));
        if (message == 0) {
            QCOMPARE(DriverCompile::numbers(reported), QList<int>());
            const Linked linked = readRunFile(runFileOf(dir, generation));
            QCOMPARE(linked.driverSections.size(), 1);
            QVERIFY2(linked.contents.sectionBytes[size_t(linked.driverSections[0])].contains(DriverFileSpec(generation).code),
                     "the driver's code is linked whole");
            return;
        }
        // The list must hold exactly this one message, which also makes reported[0] valid in the
        // next check.
        QCOMPARE(DriverCompile::numbers(reported), QList<int>{message});
        QVERIFY2(reported[0].text.contains(name), qPrintable(reported[0].text));
        QVERIFY(!QFile::exists(runFileOf(dir, generation)));
    }

    // A driver larger than the module's flash fails the compile instead of writing files.
    void driverLargerThanTheFlash()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("drivers"));
        DriverFileSpec spec(3);
        // One MiB of code makes the driver too large while its file stays well formed, so the
        // failure comes from placing it and not from reading it.
        spec.code = QByteArray(1024 * 1024, char(0x5A));
        QVERIFY(DriverCompile::writeFile(dir.filePath("drivers/UART.od3"), DriverFileBuilder::driverFile(spec)));
        const QList<DriverCompile::Message> reported = DriverCompile::run(dir.path(), "3", uartProgram, dir.filePath("drivers"), "-u\n");
        QVERIFY(!reported.isEmpty());
        // Only the type of the first message is compared, so its number and wording are left open.
        QCOMPARE(reported[0].type, 2);
        QVERIFY(!QFile::exists(runFileOf(dir, 3)));
        QVERIFY(!QFile::exists(dir.filePath("prog.o3u")));
    }

    // The image never reaches outside the file, whatever its words say.
    void imageStaysInsideTheFile()
    {
        const QByteArray plain = DriverFileBuilder::plainFile(DriverFileSpec(4));
        // A step of 7 is odd, so the cuts fall at every position relative to the four-byte words:
        // 0, 7, 14 and 21 leave remainders 0, 3, 2 and 1. The first cut is an empty file.
        for (int cut = 0; cut < plain.size(); cut += 7) {
            DriverImage image;
            // Refusing a shortened file is as good as accepting it; what counts is that an
            // accepted image holds no more bytes than were given.
            if (readDriverImage(plain.left(cut), 4, true, image))
                QVERIFY(image.bytes.size() <= cut);
        }
        DriverImage image;
        // Extra bytes behind the driver are no reason to refuse it.
        QVERIFY(readDriverImage(plain + QByteArray(4, '\0'), 4, true, image));
    }
};

// Runs without a GUI application, so no display is needed. The moc include has to follow because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDriverLinking)
#include "tst_driverlinking.moc"
