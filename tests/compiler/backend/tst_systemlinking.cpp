/*
 * Writes header-info files for the five generations, links them into a memory area and checks the
 * resulting image and program header. install() puts the sealed file on disk, prepare() sets up
 * the compiler state and the area, and facts() supplies the matching description of the system
 * image; linkSystemFiles() needs all three. The service block tests then call fillServiceBlock(),
 * which works on the header addresses that linking has left behind. Compiler messages are
 * collected by a signal spy, so a test can demand that there are none or name the exact ones. The
 * check sum and port slot functions are tested on their own, without a link.
 */
#include "backend/BackendState.h"
#include "backend/ServiceBlock.h"
#include "backend/SystemLinking.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/MessageTable.h"
#include "common/RuntimeErrorTexts.h"
#include "driver/OrvanCompiler.h"
#include "frontend/PseudoInstructions.h"
#include "installation/generator/InstallationLayout.h"
#include "installation/generator/SystemFileBuilder.h"
#include "platform/SystemClock.h"
#include "sysfiles/InstalledFile.h"
#include "sysfiles/ModuleGeneration.h"

#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace Layout = InstallationLayout;

namespace {

// Through a word of its own: the compiler cannot see that data() of the patched bytes is large enough.
void putWord(QByteArray &bytes, int at, uint32_t value)
{
    uchar word[4];
    qToLittleEndian<uint32_t>(value, word);
    // Four bytes replace four bytes, so nothing behind the word moves.
    bytes.replace(at, 4, reinterpret_cast<const char *>(word), 4);
}

} // namespace

class TestSystemLinking : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The job is given the address of this flag, so it has to outlive the job; being declared
    // first, it is destroyed later.
    char m_break = 0;
    std::unique_ptr<OrvanCompiler> m_job;
    // Listens to m_job and is therefore recreated with each new job and dropped before it.
    std::unique_ptr<QSignalSpy> m_messages;

    // Installs the header-info file of a generation, after `change` edited its plain bytes.
    void install(int generation, const std::function<void(QByteArray &)> &change = {})
    {
        // The edit is made on the plain bytes and sealing comes last, so an altered file still has
        // a valid checksum. That lets the tests reach the checks that lie behind the checksum. The
        // file is closed when the function returns, before anything is linked.
        QByteArray plain = SystemFileBuilder::headerInfoFile(SystemFileSpec(generation));
        if (change)
            change(plain);
        QFile file(m_dir.filePath(QString::fromLatin1(ModuleGenerations::systemFileNames(generation).headerInfo)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(InstalledFile::seal(plain));
    }

    // A compile state for a generation whose system area lies at the installation's address.
    MemoryArea &prepare(int generation)
    {
        // The common state is reset before the job is created, and the spy is attached before
        // anything is linked, so that messages from the link are caught. The memory areas are set
        // up after the back end is reset; the returned reference belongs to them and is valid for
        // this setup only.
        resetCommonState();
        m_job = std::make_unique<OrvanCompiler>(QString(), &m_break, OrvanCompiler::englishLanguage);
        initMessageTable();
        m_messages = std::make_unique<QSignalSpy>(m_job.get(), &OrvanCompiler::signalCompileMessage);
        MakefileOptions &options = compilerState().options;
        options.generation = quint8(generation);
        options.systemPaths = QFile::encodeName(m_dir.path());
        options.reserveSecondSystemFile = true;
        resetBackend();
        initMemoryAreas();
        // Generation 2 links into the internal area and keeps the base that area already has. The
        // others use the standard area, which is given the generation's image base.
        MemoryArea &area = selectMemoryArea(generation == 2 ? MemoryArea::Internal : MemoryArea::Standard);
        if (generation != 2)
            area.setBase(Layout::imageBaseOf(generation));
        backend().header.programName = "/WORK/BLINKY.O3R";
        return area;
    }

    static SystemImageFacts facts(int generation)
    {
        SystemImageFacts image;
        image.imageName = ModuleGenerations::systemFileNames(generation).systemImage;
        image.secondFileName = ModuleGenerations::systemFileNames(generation).secondSystemCode;
        // The extra header words are present only for a format number above 2.
        image.hasHeaderWords = SystemFileBuilder::defaultFormatNumber(generation) > 2;
        image.systemAreaEnd = Layout::systemAreaEndOf(generation);
        image.secondFileSize = Layout::secondFileSize;
        image.paddingEnd = Layout::paddingEndOf(generation);
        return image;
    }

    // Takes the first argument of each signal, the message text, in the order of arrival.
    QStringList messages() const
    {
        QStringList out;
        for (const QList<QVariant> &message : *m_messages)
            out << message.at(0).toString();
        return out;
    }

    // Takes an absolute address, as the program header stores it, and subtracts the base to get
    // the offset that readValue() expects.
    static uint32_t at(const MemoryArea &area, uint32_t address, int width = 4)
    {
        return area.readValue(address - area.base(), width);
    }

private slots:
    void cleanup()
    {
        // The spy goes before the job it watches. The clock and random sources are cleared so that
        // fixed values from one test do not reach the next.
        m_messages.reset();
        m_job.reset();
        SystemClock::setNowSource({});
        SystemClock::setRandomSource({});
    }

    void systemFilesAreLinked_data()
    {
        QTest::addColumn<int>("generation");
        for (int generation = 1; generation <= 5; ++generation)
            QTest::addRow("generation %d", generation) << generation;
    }

    void systemFilesAreLinked()
    {
        QFETCH(int, generation);
        install(generation);
        MemoryArea &area = prepare(generation);
        const bool linked = linkSystemFiles(0, targetOptionsOf(compilerState()), facts(generation));
        // Checked before the result, so that a failed link shows its messages and not just a false
        // value.
        QCOMPARE(messages().join('|'), QString());
        QVERIFY(linked);
        QCOMPARE(area.base(), Layout::imageBaseOf(generation));
        const ProgramHeader &header = backend().header;
        QCOMPARE(header.imageBase, Layout::imageBaseOf(generation));
        QCOMPARE(header.addressTable[ProgramHeader::systemEndWord], Layout::paddingEndOf(generation));
        // The generator's system code holds 0x30 + (offset mod 64) outside its service slots.
        QCOMPARE(at(area, Layout::imageBaseOf(generation) + 0x20), 0x53525150u);
        // At offset 0x20 the pattern gives the bytes 0x50 to 0x53, read above as one little-endian
        // word. The byte at the end of the system area belongs to the padding, which is filled
        // with 255.
        QCOMPARE(at(area, Layout::systemAreaEndOf(generation), 1), 255u);
        QCOMPARE(at(area, Layout::paddingEndOf(generation)), 0x1158051Eu);
        QCOMPARE(at(area, Layout::paddingEndOf(generation) + 4, 1), 0x05u);
        const int lengthWidth = ModuleGenerations::stringLengthWidth(generation);
        // These codes are the ends of two ranges: 0 and 111 use address words 6 and 117, while 112
        // and 127 use words 118 and 133.
        for (int code : {0, 111, 112, 127}) {
            const char *text = RuntimeErrorTexts::text(code);
            const uint32_t word = header.addressTable[size_t(code < 112 ? 6 + code : 118 + code - 112)];
            // A code without a text has address 0, so there is nothing to read in the image.
            if (!text) {
                QCOMPARE(word, 0u);
                continue;
            }
            // A text is stored as its length, in the width of the generation, followed directly by
            // its characters.
            QCOMPARE(at(area, word, lengthWidth), uint32_t(qstrlen(text)));
            QCOMPARE(at(area, word + uint32_t(lengthWidth), 1), uint32_t(uint8_t(text[0])));
        }
        const ServiceRecord &record = header.service;
        QCOMPARE(int(record.bytes[397]), 1);
        QCOMPARE(int(record.bytes[398]), generation == 4 ? 1 : 0);
        if (generation == 2) {
            QCOMPARE(memoryArea(MemoryArea::Internal).end(), Layout::internalFlashBase + Layout::internalFlashSize);
            QCOMPARE(area.type(), MemoryArea::Internal);
        }
    }

    void serviceDefaultsComeFromTheSystemCode()
    {
        install(3, [](QByteArray &plain) {
            // The header length is in bytes 4 to 7 and the header starts at byte 8, so the code
            // begins at 8 plus that length.
            const uint32_t codeStart = 8 + qFromLittleEndian<uint32_t>(plain.constData() + 4);
            // Word 28 of the header is the absolute address of the security field; subtracting the
            // image base turns it into an offset within the code.
            const uint32_t securityField = qFromLittleEndian<uint32_t>(plain.constData() + 8 + 4 * 28);
            // A string with the 2-byte length 3 and the text ABC. The literal is split because the
            // letters would otherwise be read as more digits of the hexadecimal escape.
            plain.replace(int(codeStart + securityField - Layout::imageBaseOf(3)), 5, QByteArray("\x03\x00"
                                                                                                 "ABC",
                                                                                                 5));
        });
        prepare(3);
        QVERIFY(linkSystemFiles(0, targetOptionsOf(compilerState()), facts(3)));
        const ServiceRecord &record = backend().header.service;
        // The defaults must arrive in the service record in the same form, with the length in the
        // first two bytes and the text after it.
        QCOMPARE(record.value(0, 2), 3u);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(record.bytes.data()) + 2, 3), QByteArray("ABC"));
    }

    // The number picks the damage: 0 leaves no file, 1 changes a byte after sealing, and 2 to 4
    // change a header word before sealing. The messages are compared only as prefixes.
    void damagedHeaderInfoFiles_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << 0 << "[3] Orvan system file cannot be opened ohinfo0.oh3";
        QTest::newRow("checksum") << 1 << "[5] Orvan system file corrupted ";
        QTest::newRow("header longer than the file") << 2 << "[152] File is no current version or corrupted: ";
        QTest::newRow("header too short for its words") << 3 << "[152] File is no current version or corrupted: ";
        QTest::newRow("address word outside the code") << 4 << "[152] File is no current version or corrupted: ";
    }

    void damagedHeaderInfoFiles()
    {
        QFETCH(int, damage);
        QFETCH(QString, message);
        const QString path = m_dir.filePath("ohinfo0.oh3");
        // The rows share one directory, so a file left by an earlier row has to go before the
        // missing file can be tested.
        QFile::remove(path);
        if (damage == 1) {
            install(3);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Overwrites a byte of the sealed file, so the checksum no longer fits the content.
            file.seek(100);
            file.write("x");
        } else if (damage >= 2) {
            install(3, [damage](QByteArray &plain) {
                // Case 2 gives the header the length of the whole file, which together with the 8
                // bytes before it runs past the end. Case 3 leaves 100 bytes, room for only 25
                // words. Case 4 puts an address into word 30 that no code offset can match.
                if (damage == 2)
                    putWord(plain, 4, uint32_t(plain.size()));
                else if (damage == 3)
                    putWord(plain, 4, 100);
                else
                    putWord(plain, 8 + 4 * 30, 0xFFFFFFF0);
            });
        }
        prepare(3);
        QVERIFY(!linkSystemFiles(0, targetOptionsOf(compilerState()), facts(3)));
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().first().startsWith(message), qPrintable(messages().first()));
    }

    void systemCodeBeyondItsAreaIsReported()
    {
        install(1);
        MemoryArea &area = prepare(1);
        // Fills the area by the full size of the system area first. Linking then starts at its
        // end, and whatever it adds lies beyond the limit. The link still returns true and reports
        // the overrun through two messages.
        area.appendFill(Layout::systemAreaEnd - Layout::imageBase, 0);
        QVERIFY(linkSystemFiles(area.writePosition(), targetOptionsOf(compilerState()), facts(1)));
        QCOMPARE(messages(), (QStringList{"Please contact dealer. System error Nr.: 308",
                                          "Please contact dealer. System error Nr.: 309"}));
    }

    void serviceBlockIsFilled_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QList<uint>>("tasks");
        // Index of the last task counted. The count stops at the first zero, so in the first row
        // the value after the gap is ignored and the result is 2. A zero at the very start gives
        // 0.
        QTest::addColumn<int>("lastTask");
        QTest::newRow("generation 1, three tasks") << 1 << QList<uint>{0x400100, 0x400200, 0x400300, 0, 0x400500} << 2;
        QTest::newRow("generation 3, no task value") << 3 << QList<uint>{0, 0x400200} << 0;
        QTest::newRow("generation 4") << 4 << QList<uint>{0x400100} << 0;
        QTest::newRow("generation 2") << 2 << QList<uint>{0x10100, 0x10200} << 1;
    }

    void serviceBlockIsFilled()
    {
        QFETCH(int, generation);
        QFETCH(QList<uint>, tasks);
        QFETCH(int, lastTask);
        install(generation);
        MemoryArea &area = prepare(generation);
        QVERIFY(linkSystemFiles(0, targetOptionsOf(compilerState()), facts(generation)));
        // Fixed sources make the date, time and program number in the block predictable.
        SystemClock::setNowSource([] { return QDateTime(QDate(2031, 12, 24), QTime(18, 7, 9)); });
        SystemClock::setRandomSource([] { return 0xDEADBEEFu; });
        ServiceBlockInputs inputs;
        for (uint value : tasks)
            inputs.taskValues.push_back(value);
        inputs.taskKinds = {1, 2};
        inputs.driverAddresses[3] = 0x4000AA;
        inputs.ramBase = 0x20000000;
        inputs.ramEnd = 0x20008000;
        inputs.ramNext = 0x20000400;
        inputs.taskStackSize = 2048;
        // Set after the link and before the block is filled, which copies this address into the
        // image.
        backend().header.addressTable[ProgramHeader::reservedAreaWord] = 0x400800;
        fillServiceBlock(inputs, generation, facts(generation));
        QCOMPARE(messages(), QStringList());

        const ProgramHeader &header = backend().header;
        // The header holds absolute addresses of the fields, so each field is read through the
        // address found at its index.
        const auto word = [&header](int index) { return header.addressHeader[size_t(index)]; };
        // The task values lie one after another, 4 bytes each. A zero must follow the last one
        // counted, and the byte at word 10 holds the index of that last task.
        for (int k = 0; k <= lastTask; ++k)
            QCOMPARE(at(area, word(11) + 4 * uint32_t(k)), uint32_t(tasks[k]));
        QCOMPARE(at(area, word(11) + 4 * uint32_t(lastTask + 1)), 0u);
        QCOMPARE(at(area, word(10), 1), uint32_t(lastTask));
        // Driver 3 has its address at 3 * 4 = 12 bytes into the table.
        QCOMPARE(at(area, word(13) + 12), 0x4000AAu);
        QCOMPARE(at(area, word(14)), 0xDEADBEEFu);
        QCOMPARE(header.programId, 0xDEADBEEFu);
        // Reads byte by byte, so zero bytes inside a field are kept.
        const auto text = [&area](uint32_t address, int n) {
            QByteArray out;
            for (int i = 0; i < n; ++i)
                out += char(area.readValue(address - area.base() + uint32_t(i), 1));
            return out;
        };
        // A 2-byte length of 6 and then day, month and year with two digits each; the time below
        // has the same form with hours, minutes and seconds.
        QCOMPARE(text(word(15), 8), QByteArray("\x06\x00"
                                               "241231",
                                               8));
        QCOMPARE(text(word(16), 8), QByteArray("\x06\x00"
                                               "180709",
                                               8));
        QCOMPARE(text(word(17), 8), QByteArray("\x06\x00"
                                               "6.1.4 ",
                                               8));
        // The length field holds 0x80 = 128, the full width, not the 16 characters of the name;
        // the rest is filled with blanks, of which two are checked.
        QCOMPARE(text(word(21), 20), QByteArray("\x80\x00"
                                                "/WORK/BLINKY.O3R  ",
                                                20));
        QCOMPARE(text(word(27), 1), QByteArray("Y"));
        QCOMPARE(at(area, word(66)), 0x400800u);
        QCOMPARE(at(area, word(51)), 2048u);
        QCOMPARE(at(area, word(60)), 0x20000400u);
        QCOMPARE(at(area, word(49)), 192u);
        // This position is kept relative to the start of the image, unlike the absolute address in
        // word 28.
        QCOMPARE(header.securityFieldPosition, word(28) - area.base());
        // Word 46 is the address of the first table of error texts and word 47 the number of its
        // entries, so the second table follows 4 bytes per entry later. It begins with the text
        // for code 112, while entry 1 of the first table is the text for code 1.
        const uint32_t secondTexts = word(46) + 4 * word(47);
        QCOMPARE(at(area, secondTexts), header.addressTable[118]);
        QCOMPARE(at(area, word(46) + 4), header.addressTable[7]);
        if (generation >= 3) {
            // The kinds of the tasks are stored as single bytes, one after the other.
            QCOMPARE(at(area, header.extraWords[1], 1), 1u);
            QCOMPARE(at(area, header.extraWords[1] + 1, 1), 2u);
            QCOMPARE(at(area, header.extraWords[5]), 1u);
        }
        if (generation == 2)
            QCOMPARE(at(area, header.extraWords[3], 1), 238u);
        if (generation == 4)
            QCOMPARE(at(area, header.extraWords[6]), 1u);
    }

    void programCheckBlock_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<uint>("block");
        QTest::addColumn<uint>("length");
        QTest::newRow("generation 1") << 1 << Layout::checkBlockOffset << Layout::checkBlockLength;
        // The summed range starts at 4096 and has a length of secondFileSize - 47, so it ends at
        // secondFileSize + 4049, exactly where the block begins. Storing the sums there does not
        // change them.
        QTest::newRow("generation 5") << 5 << Layout::secondFileSize + 4049 << Layout::secondFileSize - 47;
    }

    void programCheckBlock()
    {
        QFETCH(int, generation);
        QFETCH(uint, block);
        QFETCH(uint, length);
        install(generation);
        MemoryArea &area = prepare(generation);
        QVERIFY(linkSystemFiles(0, targetOptionsOf(compilerState()), facts(generation)));
        fillServiceBlock(ServiceBlockInputs(), generation, facts(generation));
        QCOMPARE(messages(), QStringList());
        const CheckSums sums = programCheckSums(area.data() + 4096, length);
        // Rules out a pass in which both sides are zero because nothing was summed.
        QVERIFY(sums.weighted7 != 0);
        // The block is given as an offset into the area, so it is read directly and not through
        // at(). The three sums follow one another at 4, 8 and 12.
        QCOMPARE(area.readValue(block + 4, 4), sums.weighted7);
        QCOMPARE(area.readValue(block + 8, 4), sums.weighted111);
        QCOMPARE(area.readValue(block + 12, 4), sums.wordXor);
    }

    void memoryRangeTableTakesItsEntryCount()
    {
        install(3);
        MemoryArea &area = prepare(3);
        SystemImageFacts image = facts(3);
        // The facts give the table as an absolute address, 0x10 past the system area; the same
        // place is computed below as an offset into the area.
        image.memoryRangeTable = Layout::systemAreaEndOf(3) + 0x10;
        QVERIFY(linkSystemFiles(0, targetOptionsOf(compilerState()), image));
        const uint32_t table = Layout::systemAreaEnd - Layout::imageBase + 0x10;
        // The table's entry count is 2 bytes wide and has to be in the image before the block is
        // filled. The 4-byte values therefore start at offset 2.
        QVERIFY(area.patchValue(table, 3, 2));
        area.trackRange();
        fillServiceBlock(ServiceBlockInputs(), 3, image);
        QCOMPARE(area.readValue(table + 2, 4), area.lowestAddress());
        QCOMPARE(area.readValue(table + 6, 4), 0u);
        QCOMPARE(area.readValue(table + 10, 4), memoryArea(MemoryArea::Internal).lowestAddress());
        QCOMPARE(area.readValue(table + 14, 4), 0xFFFFFFFFu);
    }

    void checkSums()
    {
        // A length of zero gives a sum of zero, and a null pointer is accepted with it.
        QCOMPARE(programCheckSums(nullptr, 0).weighted7, 0u);
        const uint8_t bytes[5] = {1, 1, 1, 1, 2};
        const CheckSums sums = programCheckSums(bytes, 5);
        // The weight starts at 7 and grows by 2 per byte, so the fifth byte, with value 2, counts
        // 2 * 15. In the other sum it starts at 111 and grows by 16.
        QCOMPARE(sums.weighted7, 7u + 9 + 11 + 13 + 2 * 15);
        QCOMPARE(sums.weighted111, 111u + 127 + 143 + 159 + 2 * 175);
        // Only whole 4-byte words enter this value; the fifth byte is left out.
        QCOMPARE(sums.wordXor, 0x01010101u);
        std::vector<uint8_t> many(40000, 1);
        // The weights are 16 bits wide. The 32765th is 65535, so a length of 32767 adds exactly
        // two more after the wrap.
        const CheckSums wrapped = programCheckSums(many.data(), 32767);
        // 32764 weights rise from 7 to 65533, then 65535 wraps to 1 and 3.
        QCOMPARE(wrapped.weighted7, uint32_t((uint64_t(7 + 65535) * 32765 / 2) + 1 + 3));
    }

    // The slot index grows with the port number up to 25, and the larger numbers tried here, 15
    // and 200, stay at 25.
    void portSlots()
    {
        QCOMPARE(operandSlotIndex(0), 0u);
        QCOMPARE(operandSlotIndex(3), 7u);
        QCOMPARE(operandSlotIndex(9), 25u);
        QCOMPARE(operandSlotIndex(15), 25u);
        QCOMPARE(operandSlotIndex(200), 25u);
    }
};

QTEST_GUILESS_MAIN(TestSystemLinking)
#include "tst_systemlinking.moc"
