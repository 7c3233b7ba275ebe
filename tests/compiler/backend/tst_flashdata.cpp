// DATA statements and the data filters, through whole compiles of the console compiler run
// as a child process on the generated installation; the run file is read back.
#include "CompiledProgram.h"
#include "ConsoleCompilerProcess.h"
#include "DataFileMakers.h"

#include "runfile/RunFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Programs with DATA statements are compiled in one shared temporary directory, and the flash
// sections of the resulting run file are compared with bytes worked out by hand. The input files
// are written once before the first test. A test calls compile, which removes the previous run
// file first, and then reads the new one into m_contents; flashSections and codeEnd look only at
// that member, so they are meaningful only after a successful read. Failing programs are judged by
// their message lines and by the absence of a run file. Both outcomes also check that no converted
// files are left behind.
struct FlashSection
{
    // Counts from the start of the data area, not from the start of flash: the first DATA block
    // has address 0 wherever the code ends.
    uint32_t address;
    QByteArray bytes;
};

// Returns false if the file can't be opened or fewer bytes are taken than given. An existing file
// is replaced, and the file is closed on return, before a compiler process reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Builds the four-byte form in which addresses and sizes appear in the run file, for example 17 as
// 11 00 00 00.
QByteArray little(uint32_t value)
{
    QByteArray bytes;
    DataFileMakers::putLittle(bytes, value, 4);
    return bytes;
}

} // namespace

class TestFlashData : public QObject
{
    Q_OBJECT

private:
    // Holds the input files and the compiler's output together and is shared by the tests, so a
    // file left behind by one of them is seen by the next.
    QTemporaryDir m_dir;
    // The run file read last; each read replaces what the helpers below work on.
    RunFile::Contents m_contents;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QStringList compile(const QByteArray &statements, const QByteArray &makefileLines = QByteArray())
    {
        QFile::remove(path("prog.ovr"));
        return ConsoleCompilerProcess::compileProgram(m_dir.path(), "TASK MAIN\r\n" + statements + "\r\nEND\r\n", makefileLines);
    }

    // Keeps the order of the run file without sorting, so that the tests can check that the
    // compiler sorted the blocks by address.
    std::vector<FlashSection> flashSections() const
    {
        std::vector<FlashSection> sections;
        for (size_t i = 0; i < m_contents.sections.size(); ++i) {
            if (m_contents.sections[i].name == ".OVFLASH")
                sections.push_back({m_contents.sections[i].address, m_contents.sectionBytes[i]});
        }
        return sections;
    }

    // The end of the code and reserved blocks in the standard flash area.
    uint32_t codeEnd() const
    {
        uint32_t end = 0;
        for (const SectionRecord &section : m_contents.sections) {
            // Data sections are left out because their addresses count from the data area and
            // would distort the maximum; .OVSERV does not count towards the end either. Taking the
            // maximum makes the order of the sections irrelevant.
            if (section.areaType == 0 && section.name != ".OVFLASH" && section.name != ".OVSERV")
                end = qMax(end, section.address + section.size);
        }
        return end;
    }

    // QDir matches name filters without regard to case by default, so "*.GR?" finds pic.gr0 as
    // well as PIC.GR0.
    QStringList filesLike(const QString &pattern) const
    {
        return QDir(m_dir.path()).entryList({pattern}, QDir::Files);
    }

private slots:
    // Qt Test runs this once before the other tests; if a check fails here, they are not run.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Each byte equals its own offset, so the expected bytes of a file part can be read off
        // directly: offset 10 and length 20 give 0a to 1d.
        QByteArray hundred;
        for (int i = 0; i < 100; ++i)
            hundred += char(i);
        QVERIFY(writeFile(path("hundred.bin"), hundred));
        // A directory with a file's name exists but can't be opened as a data file.
        QVERIFY(QDir(m_dir.path()).mkdir("folder.bin"));
        QVERIFY(writeFile(path("empty.bin"), QByteArray()));
        QVERIFY(writeFile(path("aaaa.txt"), "AAAA"));
        QVERIFY(writeFile(path("pic.bmp"), DataFileMakers::monochrome8(DataFileMakers::whiteBlackPalette(), QByteArray::fromHex("81ff"))));
        // One pixel of 24 bits takes three bytes, and bitmap rows are padded to a multiple of
        // four, hence the four zero bytes.
        QVERIFY(writeFile(path("colour.bmp"), DataFileMakers::bitmap(1, 1, 24, QByteArray(), QByteArray(4, '\0'))));
        QVERIFY(writeFile(path("tone.wav"), DataFileMakers::wave(1, 44100, 8, QByteArray::fromHex("0a141e29"))));
    }

    // The addresses and sections columns are parallel lists: entry i of one belongs to entry i of
    // the other.
    void placesData_data()
    {
        QTest::addColumn<QByteArray>("statements");
        QTest::addColumn<QList<uint32_t>>("addresses");
        QTest::addColumn<QList<QByteArray>>("sections");
        auto hex = [](const char *text) { return QByteArray::fromHex(text); };
        QTest::newRow("bytes") << QByteArray("DATA BYTE 1, 2, 3") << QList<uint32_t>{0} << QList<QByteArray>{hex("010203")};
        // A type modifier holds for the constants after it until the next one: 1 and 2 are both
        // words, and -2 as a long is fe ff ff ff.
        QTest::newRow("words and a negative long") << QByteArray("DATA WORD 1, 2; LONG -2") << QList<uint32_t>{0} << QList<QByteArray>{hex("01000200feffffff")};
        // Without a modifier the constant decides its own size: 2.5 is an eight-byte double, 7 one
        // byte, and 300, which is 0x012c, a word stored as 2c 01.
        QTest::newRow("own types") << QByteArray("DATA 2.5, 7, 300") << QList<uint32_t>{0} << QList<QByteArray>{hex("0000000000000440"
                                                                                                                    "07"
                                                                                                                    "2c01")};
        // STRING puts a 16-bit length before the characters, BYTE writes the characters alone, and
        // a string without a modifier is written like STRING.
        QTest::newRow("strings") << QByteArray("DATA STRING \"ab\"; BYTE \"ab\"; \"c\"") << QList<uint32_t>{0} << QList<QByteArray>{hex("02006162"
                                                                                                                                        "6162"
                                                                                                                                        "010063")};
        // Each further block starts a section of its own at its data address.
        QTest::newRow("two blocks") << QByteArray("DATA BYTE 1, 2, 3\r\nDATA BYTE 4") << QList<uint32_t>{0, 3} << QList<QByteArray>{hex("010203"), hex("04")};
        // The program sets the higher address first, but the sections must come out in ascending
        // order.
        QTest::newRow("blocks sorted by address") << QByteArray("SET_DATA_ADDR 100\r\nDATA BYTE 9\r\nSET_DATA_ADDR 50\r\nDATA BYTE 8")
                                                  << QList<uint32_t>{50, 100} << QList<QByteArray>{hex("08"), hex("09")};
        // The whole file counts for the data address, whatever part of it is placed.
        QTest::newRow("file part") << QByteArray("DATA FILE \"hundred.bin\", 10, 20\r\nDATA BYTE 7") << QList<uint32_t>{0, 100}
                                   << QList<QByteArray>{hex("0a0b0c0d0e0f10111213141516171819"
                                                            "1a1b1c1d"),
                                                        hex("07")};
        QByteArray rest;
        for (int i = 90; i < 100; ++i)
            rest += char(i);
        // A length of 0 means up to the end of the file: from offset 90 that is the ten bytes 90
        // to 99.
        QTest::newRow("file from an offset to its end") << QByteArray("DATA FILE \"hundred.bin\", 90, 0") << QList<uint32_t>{0} << QList<QByteArray>{rest};
        // L1 stands behind three bytes and so is 3. L2 stands behind two more longs, 3 + 2 * 4 =
        // 11 or 0x0b, and is used before its position is known.
        QTest::newRow("data label") << QByteArray("DATALABEL L1, L2\r\nDATA BYTE 1, 2, 3\r\nL1::\r\nDATA LONG L1, L2\r\nL2::")
                                    << QList<uint32_t>{0, 3} << QList<QByteArray>{hex("010203"), hex("03000000"
                                                                                                     "0b000000")};
        // Bitmap files store the bottom row first, while the filter puts out the top row first, so
        // 81 ff becomes ff 81. The filter name is also accepted in lower case.
        QTest::newRow("bitmap filter") << QByteArray("DATA FILTER \"pic.bmp\", \"graphflt\", 0") << QList<uint32_t>{0} << QList<QByteArray>{hex("ff81")};
        // Id 1 puts the width 8 and the height 2 before the rows, as 16-bit words, followed by one
        // zero byte.
        QTest::newRow("bitmap with size") << QByteArray("DATA FILTER \"pic.bmp\", \"GRAPHFLT\", 1") << QList<uint32_t>{0}
                                          << QList<QByteArray>{hex("0800020000ff81")};
        // The parameters 4, 4 split a row into two groups of four bits, and each group fills the
        // upper half of a byte of its own: ff gives f0 f0, and 81 gives 80 10.
        QTest::newRow("bit groups") << QByteArray("DATA FILTER \"pic.bmp\", \"GRAPHFLT\", 2, 4, 4") << QList<uint32_t>{0}
                                    << QList<QByteArray>{hex("f0f0"
                                                             "8010")};
        // Filters are chained: the second one gets the output of the first, and the rows ff 81 are
        // still visible inside the compressed bytes.
        QTest::newRow("bitmap compressed") << QByteArray("DATA FILTER \"pic.bmp\", \"GRAPHFLT\", 0; \"COMPRESS\", 0") << QList<uint32_t>{0}
                                           << QList<QByteArray>{hex("0001ff810100")};
        // Pairs of samples are averaged and the fraction dropped: (10 + 20) / 2 = 15 or 0f, and
        // (30 + 41) / 2 = 35.5 becomes 35 or 23.
        QTest::newRow("wave") << QByteArray("DATA FILTER \"tone.wav\", \"WAVEFLT\", 0") << QList<uint32_t>{0} << QList<QByteArray>{hex("0f23")};
        // Compressed output can be longer than its input: four bytes become seven here.
        QTest::newRow("compress") << QByteArray("DATA FILTER \"aaaa.txt\", \"COMPRESS\", 0") << QList<uint32_t>{0} << QList<QByteArray>{hex("00010104410100")};
        // The empty result still gets a section, but it does not advance the data address, so both
        // blocks are at 0.
        QTest::newRow("midi gives nothing") << QByteArray("DATA FILTER \"aaaa.txt\", \"MIDIFLT\", 0\r\nDATA BYTE 5") << QList<uint32_t>{0, 0}
                                            << QList<QByteArray>{QByteArray(), hex("05")};
    }

    void placesData()
    {
        QFETCH(QByteArray, statements);
        QFETCH(QList<uint32_t>, addresses);
        QFETCH(QList<QByteArray>, sections);
        QCOMPARE(compile(statements), QStringList());
        QVERIFY(CompiledProgram::read(m_dir.path(), m_contents));
        const std::vector<FlashSection> found = flashSections();
        // The number of sections is checked first because the loop indexes found with the expected
        // count.
        QCOMPARE(int(found.size()), sections.size());
        for (int i = 0; i < sections.size(); ++i) {
            QCOMPARE(found[size_t(i)].address, addresses[i]);
            // Comparing hex text makes a mismatch readable in the test log.
            QCOMPARE(found[size_t(i)].bytes.toHex(), sections[i].toHex());
        }
        // The converted files are gone with the compile.
        QCOMPARE(filesLike("*.GR?") + filesLike("*.CM?") + filesLike("*.SN1") + filesLike("*.MI0"), QStringList());
    }

    // The data area begins at the sector boundary behind the code, or directly behind it
    // with a sector size of 0; the service record holds its start and room.
    void dataAreaStart_data()
    {
        QTest::addColumn<QByteArray>("sectorLine");
        QTest::addColumn<uint32_t>("sectorSize");
        // No makefile line is given, so this row checks the default sector size.
        QTest::newRow("4096") << QByteArray() << 4096u;
        QTest::newRow("0") << QByteArray("-F0\n") << 0u;
    }

    void dataAreaStart()
    {
        QFETCH(QByteArray, sectorLine);
        QFETCH(uint32_t, sectorSize);
        // The start of the data area must be recorded even for a program without DATA statements,
        // so both kinds are compiled.
        for (const QByteArray &statements : {QByteArray("DATA BYTE 1"), QByteArray()}) {
            QCOMPARE(compile(statements, sectorLine), QStringList());
            QVERIFY(CompiledProgram::read(m_dir.path(), m_contents));
            QCOMPARE(m_contents.info.sectorSize, sectorSize);
            QCOMPARE(int(flashSections().size()), statements.isEmpty() ? 0 : 1);
            const uint32_t end = codeEnd();
            // Rounds up to the next sector boundary: with 4096, an end of 5000 gives 9095 / 4096 *
            // 4096 = 8192, while an end of 4096 stays 4096. A size of 0 must take the other
            // branch, as it would divide by zero.
            const uint32_t start = sectorSize ? (end + sectorSize - 1) / sectorSize * sectorSize : end;
            QVERIFY(sectorSize == 0 || start % sectorSize == 0);
            // The sections are joined so that the record can be searched for without knowing which
            // section holds it or at which offset.
            QByteArray all;
            for (const QByteArray &bytes : m_contents.sectionBytes)
                all += bytes;
            // The start must be followed directly by the room up to 0x800000: a start of 0x2000
            // goes with 0x7fe000.
            QVERIFY2(all.contains(little(start) + little(0x800000 - start)), qPrintable(QString::number(start, 16)));
        }
    }

    void messages_data()
    {
        QTest::addColumn<QByteArray>("statements");
        QTest::addColumn<QStringList>("messages");
        const QString at2 = QStringLiteral("prog.orv(3) : ");
        const QString at1 = QStringLiteral("prog.orv(2) : ");
        QTest::newRow("string modifier with a number") << QByteArray("BYTE X\r\nDATA STRING 5")
                                                       << QStringList{at2 + "Error[6100]: [100] Illegal use of \"STRING\"-typemodifier with numerical constant"};
        // Only the string among the three constants is reported, and only once.
        QTest::newRow("numeric modifier with a string") << QByteArray("BYTE X\r\nDATA WORD 1, \"a\", 2")
                                                        << QStringList{at2 + "Error[6101]: [101] Illegal use of numerical typemodifier with string constant"};
        // The string takes 2 + 58 = 60 bytes from address 50 and so ends at 110, inside the block
        // at 100. The message names the address of the higher block and carries no source line.
        QTest::newRow("overlap") << QByteArray("SET_DATA_ADDR 100\r\nDATA BYTE 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\r\nSET_DATA_ADDR 50\r\nDATA STRING \"" + QByteArray(58, 'x') + "\"")
                                 << QStringList{QStringLiteral("Error[6102]: [102] Data Sections of \"DATA\" overlap. Check : SET_DATA_ADDR 100")};
        QTest::newRow("same address") << QByteArray("DATA BYTE 1\r\nSET_DATA_ADDR 0\r\nDATA BYTE 2")
                                      << QStringList{QStringLiteral("Error[6102]: [102] Data Sections of \"DATA\" overlap. Check : SET_DATA_ADDR 0")};
        QTest::newRow("missing file") << QByteArray("BYTE X\r\nDATA FILE \"missing.bin\"") << QStringList{at2 + "Error[6103]: [103] FLASH Data File cannot be opened missing.bin"};
        // A folder must give the same message as a file that does not exist.
        QTest::newRow("folder") << QByteArray("DATA FILE \"folder.bin\"") << QStringList{at1 + "Error[6103]: [103] FLASH Data File cannot be opened folder.bin"};
        // The file has 100 bytes, so 99 is the last valid offset and 100 is the first one refused.
        QTest::newRow("offset beyond the file") << QByteArray("DATA FILE \"hundred.bin\", 100, 1")
                                                << QStringList{at1 + "Error[6105]: [105] Offset exceeds the file length in the \"DATA\" instruction for the file hundred.bin"};
        QTest::newRow("data label twice") << QByteArray("DATALABEL L\r\nL::\r\nL::") << QStringList{QStringLiteral("prog.orv(4) : Error[6140]: [140] Double definition of data-label L")};
        QTest::newRow("unknown filter") << QByteArray("DATA FILTER \"pic.bmp\", \"SHRINK\", 0") << QStringList{at1 + "Error[6110]: [110] This filter is not available SHRINK"};
        // Ids are checked per filter: 2 is valid for GRAPHFLT but not for COMPRESS.
        QTest::newRow("wrong id") << QByteArray("DATA FILTER \"pic.bmp\", \"COMPRESS\", 2") << QStringList{at1 + "Error[6110]: [110] This filter is not available COMPRESS"};
        QTest::newRow("id above 15") << QByteArray("DATA FILTER \"pic.bmp\", \"GRAPHFLT\", 16") << QStringList{at1 + "Error[6110]: [110] This filter is not available GRAPHFLT"};
        // One statement is expected to give the same message twice, and since the number of lines
        // is compared, both entries are needed.
        QTest::newRow("unreadable filter input") << QByteArray("DATA FILTER \"nothing.bmp\", \"GRAPHFLT\", 0")
                                                 << QStringList{at1 + "Error[6103]: [103] FLASH Data File cannot be opened nothing.bmp",
                                                                at1 + "Error[6103]: [103] FLASH Data File cannot be opened nothing.bmp"};
        QTest::newRow("not monochrome") << QByteArray("DATA FILTER \"colour.bmp\", \"GRAPHFLT\", 0") << QStringList{at1 + "Error[6106]: [106] This is not monochrome bitmap"};
        // The second filter does not run on the failed output of the first.
        QTest::newRow("first of two filters fails") << QByteArray("DATA FILTER \"colour.bmp\", \"GRAPHFLT\", 0; \"COMPRESS\", 0")
                                                    << QStringList{at1 + "Error[6106]: [106] This is not monochrome bitmap"};
        QTest::newRow("wave parameter") << QByteArray("DATA FILTER \"tone.wav\", \"WAVEFLT\", 0, 8, 1234")
                                        << QStringList{at1 + "Error[6131]: [131] Incorrect parameter for SamplesPerSec"};
        // The space at the end belongs to the expected text. The comparison looks for the whole
        // string, so trimming it would loosen the check.
        QTest::newRow("not a wave") << QByteArray("DATA FILTER \"aaaa.txt\", \"WAVEFLT\", 0") << QStringList{at1 + "Error[6130]: [130] Source file is not of WAVE format "};
        QTest::newRow("empty input") << QByteArray("DATA FILTER \"empty.bin\", \"COMPRESS\", 1") << QStringList{at1 + "Error[6137]: [137] Length of source file is NULL "};
    }

    void messages()
    {
        QFETCH(QByteArray, statements);
        QFETCH(QStringList, messages);
        const QStringList lines = compile(statements);
        // Extra messages fail the test as well, and the equal sizes keep the index into messages
        // valid.
        QCOMPARE(lines.size(), messages.size());
        // The expected text may stand anywhere in the line, which leaves room for a source
        // position in front of it or more text behind it.
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(messages[i]) || lines[i].contains(messages[i]), qPrintable(lines[i] + " / " + messages[i]));
        QVERIFY(!QFile::exists(path("prog.ovr")));
        // A filter that fails must clean up its partial output too.
        QCOMPARE(filesLike("*.GR?") + filesLike("*.CM?") + filesLike("*.SN1"), QStringList());
    }

    // A converted file never takes the place of a file of the user's.
    void userFilesStay()
    {
        // This is the name the converted file would otherwise have, so the compile has to choose
        // another one.
        QVERIFY(writeFile(path("PIC.GR0"), "mine"));
        QCOMPARE(compile("DATA FILTER \"pic.bmp\", \"GRAPHFLT\", 0"), QStringList());
        QVERIFY(CompiledProgram::read(m_dir.path(), m_contents));
        // The section must hold the converted bitmap and not the content of the existing file.
        QCOMPARE(flashSections().at(0).bytes.toHex(), QByteArray("ff81"));
        QFile mine(path("PIC.GR0"));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("mine"));
        QCOMPARE(filesLike("*.GR0"), QStringList{"PIC.GR0"});
        // The directory is shared, so a file left here would fail the leftover checks of other
        // tests that ran after this one.
        QVERIFY(QFile::remove(path("PIC.GR0")));
    }

    void exampleCompiles()
    {
        // The example's bitmap and wave are the project's own, made as these makers make them.
        const QString example = QStringLiteral(ORVAN_SOURCE_DIR "/examples/flashdata/");
        QFile logo(example + "logo.bmp");
        QVERIFY(logo.open(QIODevice::ReadOnly));
        // The example's files are compared byte for byte with the makers' output, so a change to
        // either side must be made to both.
        QCOMPARE(logo.readAll().toHex(), DataFileMakers::monochrome8(DataFileMakers::whiteBlackPalette(), QByteArray::fromHex("183c7eff")).toHex());
        QFile tone(example + "tone.wav");
        QVERIFY(tone.open(QIODevice::ReadOnly));
        QCOMPARE(tone.readAll().toHex(), DataFileMakers::wave(1, 44100, 8, QByteArray::fromHex("80a5c4d9e0d9c4a5805b3c2720273c5b")).toHex());

        // The example gets its own directory, apart from the input files and leftovers of the
        // other tests.
        QTemporaryDir dir;
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::compileExample("flashdata", dir.path());
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QFile file(dir.filePath("flashdata.ovr"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString reason;
        QVERIFY2(RunFile::read(file.readAll(), m_contents, &reason), qPrintable(reason));
        const std::vector<FlashSection> sections = flashSections();
        QCOMPARE(int(sections.size()), 3);
        // Reads as the bytes 1, 2, 3, the word 1000, the long -5 and the double 2.5, which is 3 +
        // 2 + 4 + 8 = 17 bytes.
        QCOMPARE(sections[0].bytes.toHex(), QByteArray("010203e803fbffffff0000000000000440"));
        // The logo's rows behind its size, top row first.
        QVERIFY(sections[1].bytes.startsWith(QByteArray::fromHex("050048656c6c6f") + "Hello from the flash\r\n" + QByteArray::fromHex("0800040000ff7e3c18")));
        // The list of the data labels' addresses at 4096.
        QCOMPARE(sections[2].address, 4096u);
        QCOMPARE(sections[2].bytes.left(12).toHex(), (little(0) + little(17) + little(46)).toHex());
        QCOMPARE(QDir(dir.path()).entryList({"*.GR?", "*.CM?", "*.SN1", "*.MI0"}, QDir::Files), QStringList());
    }
};

// Runs on a plain core application, so no display is needed; the moc include below supplies the
// meta-object code of the class defined here.
QTEST_GUILESS_MAIN(TestFlashData)
#include "tst_flashdata.moc"
