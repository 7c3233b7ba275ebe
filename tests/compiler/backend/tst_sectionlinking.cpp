/*
 * Links small programs into run files inside the test process, reads them back and checks
 * sections, code bytes, line records and the service block. One path enters MAIN into the tables
 * by hand, another parses real source lines first; both load the system image, prepare the program
 * image, link, release the image and verify the file on disk. Further tests call the padding,
 * identification area, include table and file writing steps directly. The compiler options, back
 * end and memory areas are global state, so a test starts from a new fixture, and checks on that
 * state after a link run before cleanup() drops the fixture.
 */
#include "../frontend/FrontendFixture.h"
#include "GoldenFile.h"

#include "backend/BackendState.h"
#include "backend/CodegenSymbols.h"
#include "backend/RamAllocator.h"
#include "backend/ReservedAreas.h"
#include "backend/SectionLinking.h"
#include "backend/SystemLinking.h"
#include "common/IncludeFileRecord.h"
#include "frontend/DeclarationScan.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "installation/generator/InstallationLayout.h"
#include "installation/generator/SystemFileBuilder.h"
#include "platform/SystemClock.h"
#include "runfile/RunFile.h"
#include "sysfiles/SystemImage.h"

#include <QtEndian>
#include <QtTest>
#include <ctime>

namespace Layout = InstallationLayout;

// Links an empty MAIN on the generated installation and reads the run file back.
class TestSectionLinking : public QObject
{
    Q_OBJECT

    std::unique_ptr<FrontendFixture> m_fixture;
    // Shared by the tests of this class and deleted with it. compile() names its file after the
    // generation alone, so a later link for the same generation writes to the same path.
    QTemporaryDir m_dir;

    // Links a MAIN that has no source text: the task and its symbol are entered by hand, so the
    // parser is not involved. It returns a value, which rules out QVERIFY and QCOMPARE because
    // they expand to a plain return; a failure therefore ends the whole test program through
    // qFatal. Messages do not fail it as long as a run file was written, and callers check them
    // through m_fixture.
    RunFile::Contents compile(int generation, bool library, bool remoteLoading, QString *path = nullptr,
                              uint32_t flashSize = 0x100000)
    {
        // The assignment builds the new fixture before it destroys the old one. cleanup() leaves
        // the pointer empty, so one call per test never has two fixtures alive together; a second
        // call in the same test would.
        m_fixture = std::make_unique<FrontendFixture>();
        MakefileOptions &options = compilerState().options;
        options.generation = quint8(generation);
        options.systemPaths = ORVAN_PROGRAM_DIR "/Bin";
        // Generations 4 and 5 keep their system at the start of their own program flash.
        const uint32_t flashBase = Layout::plusLayout(generation) ? Layout::imageBaseOf(generation) : Layout::imageBase;
        // The end is base plus size, so flashSize is the capacity the link is measured against: 1
        // MB by default, 16 KB in the overflow test.
        options.standardFlash = {flashBase, flashBase + flashSize};
        options.sectorSize = 0x1000;
        options.libraryFile = library;
        options.remoteLoadingFile = remoteLoading;
        options.ramBase = Layout::ramBaseOf(generation);
        options.ramEnd = Layout::ramBaseOf(generation) + 0x8000;
        // Must agree with the distance from ramBase to ramEnd set above; the run file is later
        // expected to report 0x8000.
        compilerState().ramSize = 0x8000;
        if (!loadModuleSystemImage())
            qFatal("the generated system image of generation %d does not load", generation);

        // The facts describe the loaded image and the target is derived from the options, so both
        // are taken after loading and after the last option is set.
        const SystemImageFacts image = currentSystemImageFacts();
        const TargetOptions target = targetOptionsOf(compilerState());
        if (!prepareProgramImage("/work/blinky", target, image))
            qFatal("system files of generation %d do not link", generation);
        // MAIN needs both entries: one in the task table and one in the global symbol table, which
        // is handed to the linker below and yields the single symbol slot the tests expect.
        addTask("MAIN", TaskNormal);
        SymbolEntry *main = insertSymbol(globalTable(), SP_Process, "MAIN", 4);
        main->layoutWord2 = 3;

        LinkInputs inputs;
        inputs.globals = globalTable();
        inputs.linePoints = 4;
        inputs.includes = {{"/work/blinky.orv", 1, 5, 0}};
        inputs.runFilePath = m_dir.filePath(QStringLiteral("blinky%1").arg(generation));
        if (path)
            *path = inputs.runFilePath;
        // The image stays loaded until the link is over and is released straight after it, before
        // the file checks that can end the program.
        linkSections(inputs, target, image);
        releaseSystemImage();

        QFile file(inputs.runFilePath);
        if (!file.open(QIODevice::ReadOnly)) {
            QStringList texts;
            for (int i = 0; i < m_fixture->messageCount(); ++i)
                texts << m_fixture->messageText(i);
            // qFatal ends the process, so the compiler messages collected in the fixture are put
            // into its text; otherwise the reason for the missing file would be lost.
            qFatal("no run file for generation %d: %s", generation, qPrintable(texts.join(" | ")));
        }
        RunFile::Contents contents;
        QString reason;
        if (!RunFile::read(file.readAll(), contents, &reason))
            qFatal("run file of generation %d does not verify: %s", generation, qPrintable(reason));
        return contents;
    }

    // Parses the lines, links them on the generation-1 image without a message, the RAM of the
    // program laid out first when asked, and reads the run file back into contents.
    void linkParsed(const QByteArray &lines, const char *name, bool layoutRam, RunFile::Contents &contents)
    {
        // Returns void and fills contents through a reference so that the QtTest macros can be
        // used here. A failed macro leaves this function but not its caller, which is why callers
        // test currentTestFailed() before they touch contents.
        m_fixture = std::make_unique<FrontendFixture>();
        openSourceData(FrontendFixture::framed(lines));
        // The QCOMPARE inside the lambda returns from the lambda alone. A nonzero parser result is
        // recorded as a failure, but does not by itself leave linkParsed().
        QVERIFY(!FrontendFixture::stops([] {
            runFirstPass();
            QCOMPARE(runParser(), 0);
        }));
        MakefileOptions &options = compilerState().options;
        options.generation = 1;
        options.systemPaths = ORVAN_PROGRAM_DIR "/Bin";
        options.standardFlash = {Layout::imageBase, Layout::imageBase + 0x100000};
        options.sectorSize = 0x1000;
        // The RAM window has to be in the options before targetOptionsOf() derives the target from
        // them. Without layoutRam the fixture's own values stay in place.
        if (layoutRam) {
            options.ramBase = Layout::ramBase;
            options.ramEnd = Layout::ramBase + 0x8000;
        }
        QVERIFY(loadModuleSystemImage());
        const SystemImageFacts image = currentSystemImageFacts();
        const TargetOptions target = targetOptionsOf(compilerState());
        QVERIFY(prepareProgramImage(QByteArray("/work/") + name, target, image));
        // Runs between preparing the image and linking, because the link writes the resulting
        // addresses into the service block.
        if (layoutRam)
            layoutProgram(globalTable());
        LinkInputs inputs;
        inputs.globals = globalTable();
        inputs.linePoints = 8;
        inputs.runFilePath = m_dir.filePath(QLatin1String(name) + QStringLiteral(".ovr"));
        QVERIFY(!FrontendFixture::stops([&inputs, &target, &image] { linkSections(inputs, target, image); }));
        releaseSystemImage();
        QCOMPARE(m_fixture->messageCount(), 0);

        QFile file(inputs.runFilePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString reason;
        QVERIFY2(RunFile::read(file.readAll(), contents, &reason), qPrintable(reason));
    }

    // Keeps file order and repeated names, so a comparison also catches a moved section or a
    // missing second .OVSECAR.
    static QStringList sectionNames(const RunFile::Contents &contents)
    {
        QStringList names;
        for (const SectionRecord &section : contents.sections)
            names << QString::fromLatin1(section.name);
        return names;
    }

    // A fresh front end and back end on the installation's generation-1 system image.
    bool startWithGenerationOneImage()
    {
        // For tests that call back-end steps without a full link. The target generation is set by
        // hand after resetBackend(), as no prepareProgramImage() call follows. On success the
        // caller has to call releaseSystemImage() at its end.
        m_fixture = std::make_unique<FrontendFixture>();
        MakefileOptions &options = compilerState().options;
        options.generation = 1;
        options.systemPaths = ORVAN_PROGRAM_DIR "/Bin";
        if (!loadModuleSystemImage())
            return false;
        resetBackend();
        backend().target.generation = 1;
        return true;
    }

private slots:
    // Runs once before the first test. tzset() makes the C library read the changed TZ, so local
    // times are converted with offset zero on whatever machine runs the test.
    void initTestCase()
    {
        // The golden stamps are in UTC, and a zone spelled out in full needs no zone files.
        qputenv("TZ", "<+00>0");
        tzset();
    }

    // Runs before each test function and data row. The fixed time and random number make the
    // compile time and the program identifier repeatable: the identifier is expected as 0x5EED5EED
    // in the run file and in the service block, and the golden comparison depends on both.
    void init()
    {
        SystemClock::setNowSource([] { return QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1)); });
        SystemClock::setRandomSource([] { return 0x5EED5EEDu; });
    }

    // Runs after each data row, also a failed one, so neither the fixture nor the fixed sources
    // reach the next test.
    void cleanup()
    {
        m_fixture.reset();
        SystemClock::setNowSource({});
        SystemClock::setRandomSource({});
    }

    void emptyMainLinksIntoAVerifiedRunFile_data()
    {
        QTest::addColumn<int>("generation");
        QTest::newRow("generation 1") << 1;
        QTest::newRow("generation 2") << 2;
        QTest::newRow("generation 4") << 4;
        QTest::newRow("generation 5") << 5;
    }

    // Checks the layout of the smallest program. Section indexes used below follow the expected
    // name list: 0 is .OVDATA, 2 is .OVCODE and 3 is the first .OVSECAR, so a section inserted
    // before them shifts these checks.
    void emptyMainLinksIntoAVerifiedRunFile()
    {
        QFETCH(int, generation);
        const RunFile::Contents contents = compile(generation, false, false);
        QCOMPARE(m_fixture->messageCount(), 0);
        QCOMPARE(contents.magic, RunFile::magicOf(generation, false));
        QCOMPARE(contents.programId, 0x5EED5EEDu);
        QCOMPARE(contents.compileTime.date(), QDate(2026, 5, 4));
        QStringList expected{".OVDATA", ".OVSTRINIT", ".OVCODE", ".OVSECAR"};
        // Every format above 2 (generations 2 to 5) declares an identification area.
        if (generation >= 2)
            expected << ".OVSECAR";
        QCOMPARE(sectionNames(contents), expected);
        // Generation 2 keeps its system in the internal area, everything else in the standard one.
        QCOMPARE(backend().sections[0].areaType, uint8_t(generation == 2 ? 1 : 0));
        QCOMPARE(backend().sections[2].areaType, uint8_t(0));
        QCOMPARE(contents.sections[0].address, Layout::imageBaseOf(generation));
        // The expected bytes are built with an explicit length because they contain zeros, at
        // which a plain C string would end. Generation 1 compares two bytes, the others four.
        const QByteArray &code = contents.sectionBytes[2];
        const int opcodeWidth = generation == 1 ? 1 : 3;
        QCOMPARE(code.left(1 + opcodeWidth), QByteArray("\x80\x04\0\0", 1 + opcodeWidth));
        QCOMPARE(contents.sections[3].size, 516u);
        QCOMPARE(contents.info.codeTotal, contents.sections[2].size + 516u + (generation >= 2 ? Layout::identificationAreaSize : 0));
        QCOMPARE(contents.info.ramSize, 0x8000u);
        QCOMPARE(contents.info.sectorSize, 0x1000u);
        QCOMPARE(contents.includes.size(), size_t(1));
        QCOMPARE(contents.lines.front().kind, uint16_t(1));
        QCOMPARE(contents.info.symbolSlotCount, uint16_t(1));
        QCOMPARE(contents.symbolSlots.mid(5, 5), QByteArray("MAIN\0", 5));
        // The service block carries the same program identifier.
        const QByteArray &image = contents.sectionBytes[0];
        // The address header holds absolute addresses. Subtracting the image base turns entry 14
        // into an offset into the bytes of section 0.
        const uint32_t idField = backend().header.addressHeader[14] - backend().header.imageBase;
        QCOMPARE(qFromLittleEndian<uint32_t>(image.constData() + idField), 0x5EED5EEDu);
    }

    void linkedRunFileIsByteForByteStable_data()
    {
        QTest::addColumn<int>("generation");
        QTest::newRow("generation 1") << 1;
        QTest::newRow("generation 4") << 4;
    }

    // Compares the raw file bytes, not the parsed contents, so a change in field order or padding
    // shows too. It holds only with the time, random number and zone fixed by init() and
    // initTestCase().
    void linkedRunFileIsByteForByteStable()
    {
        QFETCH(int, generation);
        QString path;
        compile(generation, false, false, &path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        compareWithGolden(file.readAll(),
                          QStringLiteral(ORVAN_SOURCE_DIR "/tests/compiler/backend/golden/empty_main_g%1").arg(generation));
    }

    void parsedTasksLinkIntoTheRunFile()
    {
        RunFile::Contents contents;
        linkParsed("TASK MAIN\r\nEND\r\n\r\nTASK OTHER\r\nEND\r\n", "tasks", false, contents);
        if (QTest::currentTestFailed())
            return;
        // MAIN: program start, release loop; OTHER: its task end with index 1.
        const QByteArray &code = contents.sectionBytes[2];
        QCOMPARE(code.left(8), QByteArray::fromHex("80040000"
                                                   "80200000"));
        // OTHER's code begins 17 bytes into the section, directly where the second word of the
        // task address table points below. If the code of MAIN changes length, both numbers have
        // to change together.
        QCOMPARE(code.mid(17, 6), QByteArray::fromHex("801d02002001"));
        const ProgramHeader &header = backend().header;
        const QByteArray &system = contents.sectionBytes[0];
        const auto word = [&system, &header](uint32_t address) {
            return qFromLittleEndian<uint32_t>(system.constData() + (address - header.imageBase));
        };
        QCOMPARE(word(header.addressHeader[11]), contents.sections[2].address);
        QCOMPARE(word(header.addressHeader[11] + 4), contents.sections[2].address + 17);
        QCOMPARE(uint8_t(system[int(header.addressHeader[10] - header.imageBase)]), uint8_t(1));
        // Each task starts at its header line; the task end of an empty task follows on the next line.
        QStringList lines;
        for (const RunFile::LineEntry &line : contents.lines)
            lines << QStringLiteral("%1:%2").arg(line.kind).arg(line.line);
        QCOMPARE(lines.join(' '), QStringLiteral("1:1 0:2 1:4 0:5 0:0"));
    }

    // The layout words of the service block describe the RAM of the parsed program: two
    // task blocks and stacks of the stack size it asks for, then the local block, then its
    // variables.
    void serviceBlockCarriesTheRamLayout()
    {
        // With two tasks, blocks of 192 bytes and stacks of 1024, the first stack starts at base +
        // 192 and the second at base + 1408. The stacks end at base + 2432, the local block takes
        // 4 bytes, and G, the first variable, lands at base + 2436.
        RunFile::Contents contents;
        linkParsed("USER_STACK_SIZE 1024\r\nLONG G\r\nTASK MAIN\r\nEND\r\nTASK OTHER\r\nEND\r\n", "layout", true, contents);
        if (QTest::currentTestFailed())
            return;
        const ProgramHeader &header = backend().header;
        const QByteArray &system = contents.sectionBytes[0];
        const auto word = [&system, &header](int index) {
            return qFromLittleEndian<uint32_t>(system.constData() + (header.addressHeader[size_t(index)] - header.imageBase));
        };
        const uint32_t base = Layout::ramBase;
        QCOMPARE(word(48), 12u);
        QCOMPARE(word(49), 192u);
        QCOMPARE(word(50), base + 192);
        QCOMPARE(word(51), 1024u);
        QCOMPARE(word(52), base + 2 * 192 + 1024);
        QCOMPARE(word(59), base);
        QCOMPARE(word(62), base + 0x8000);
        QCOMPARE(word(70), base);
        QCOMPARE(word(71), base + 0x8000);
        // Compared with the live allocator state, which linkParsed() leaves in place because the
        // fixture is still alive.
        QCOMPARE(word(60), ramState().next);
        const uint32_t userVariables = base + 2 * 192 + 2 * 1024 + 4;
        QCOMPARE(ramState().userVariablesStart, userVariables);
        const SymbolEntry *g = symtabFind(globalTable(), "G");
        QVERIFY(g);
        QCOMPARE(uint32_t(g->value.words[0]), userVariables);
        // An entry of 0xFFFFFFFF holds no address in the image. Reading through it would give an
        // offset far outside the section, so entries 75 and 76 are checked before use.
        if (header.addressHeader[75] != 0xFFFFFFFFu)
            QCOMPARE(word(75), base);
        if (header.addressHeader[76] != 0xFFFFFFFFu)
            QCOMPARE(word(76), userVariables);
    }

    // The 0x4000 bytes of flash are the 16384 in the message. compile() would have ended the
    // program had no run file been written, so reaching the checks shows that the overflow is
    // reported although the file exists and verifies.
    void flashOverflowIsReportedOnceAfterWriting()
    {
        const RunFile::Contents contents = compile(1, false, false, nullptr, 0x4000);
        QCOMPARE(m_fixture->messageIds(), QList<int>{6098});
        uint32_t total = 0;
        for (const SectionRecord &section : contents.sections)
            total += section.size;
        QCOMPARE(m_fixture->messageText(0),
                 QStringLiteral("[98] Module does not have enough space in the Standard-FLASH %1( Modul ROM: 16384 )").arg(total));
        // The area goes on growing past its limit, so its length still equals the sum of the
        // section sizes and the message can name the full amount needed.
        QCOMPARE(memoryArea(MemoryArea::Standard).length(), total);
    }

    // A library link carries its own magic, relocation data and a last section whose extra field
    // holds the RAM base of the generation.
    void libraryFileEndsWithTheServiceRecord()
    {
        const RunFile::Contents contents = compile(4, true, false);
        QCOMPARE(contents.magic, QByteArray("GL"));
        QCOMPARE(contents.sections.back().name, QByteArray(".OVSERV"));
        QCOMPARE(contents.sections.back().extra, Layout::ramBaseOf(4));
        QVERIFY(contents.hasRelocations);
        QVERIFY(!contents.fixups.empty());
    }

    void remoteLoadingReservesTheUpdateArea_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<bool>("update");
        QTest::newRow("generation 1 has none") << 1 << false;
        QTest::newRow("generation 5") << 5 << true;
    }

    // Generation 1 accepts the option but gets no update section. For generation 5 the area is
    // section 4, filled with 0xFF, the value of erased flash.
    void remoteLoadingReservesTheUpdateArea()
    {
        QFETCH(int, generation);
        QFETCH(bool, update);
        const RunFile::Contents contents = compile(generation, false, true);
        QCOMPARE(sectionNames(contents).contains(".OVUPDATE"), update);
        if (update) {
            QCOMPARE(contents.sections[4].size, 128u);
            QCOMPARE(contents.sectionBytes[4], QByteArray(128, '\xff'));
        }
    }

    // The area is filled to 300 bytes before the sector boundary at 0x11000. The filler must cover
    // 302 bytes, two past the boundary; 4 bytes of frame and length field and the leading 0xA8
    // leave 302 - 6 + 1 = 297 filling instructions.
    void codeIsPaddedBeforeAReservedAreaThatWouldCrossASector()
    {
        QVERIFY(startWithGenerationOneImage());
        MemoryArea &area = selectMemoryArea(MemoryArea::Standard);
        area.setBase(0x10000);
        area.appendFill(0x1000 - 300, 0);
        QVERIFY(padCodeBeforeReservedArea(0x1000, 0));
        // d = 300 + 2 bytes: instruction 48 and 0xA8, then instruction 7 (d - 4 - 2) times and
        // once more.
        const QByteArray seven = SystemFileBuilder::instructionCode(Layout::IndexedTable, 7, 0);
        // Takes what was appended after the initial fill. QByteArray copies the bytes, so the
        // later call cannot invalidate them even if it makes the area move its storage.
        const QByteArray filler(reinterpret_cast<const char *>(area.data()) + 0x1000 - 300, int(area.length()) - (0x1000 - 300));
        const int sevens = 302 - 6 + 1;
        QCOMPARE(filler.left(2), QByteArray::fromHex("8030"));
        QCOMPARE(qFromLittleEndian<uint16_t>(filler.constData() + 2), uint16_t(1 + sevens * seven.size()));
        QCOMPARE(filler.mid(4, 1), QByteArray::fromHex("a8"));
        QCOMPARE(filler.mid(5), seven.repeated(sevens));
        const uint32_t before = area.currentAddress();
        // The address now lies just behind the boundary, so a repeated call succeeds and adds
        // nothing. A sector size of zero is refused with false.
        QVERIFY(padCodeBeforeReservedArea(0x1000, 0));
        QCOMPARE(area.currentAddress(), before);
        QVERIFY(!padCodeBeforeReservedArea(0, 0));
        releaseSystemImage();
    }

    // The filler is a chain of framed blocks, each counted by its length field in full, that
    // together hold every filling instruction.
    void fillerBlocksFitTheirLengthField_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gap");
        QTest::newRow("one-byte field, short gap") << 1 << 20;
        QTest::newRow("one-byte field") << 1 << 300;
        QTest::newRow("one-byte field, longest gap") << 1 << 515;
        QTest::newRow("two-byte field") << 2 << 515;
    }

    // Uses the same starting position with a variable gap and length field width. A one-byte field
    // can count no more than 255 bytes, so a long gap has to be split over several blocks.
    void fillerBlocksFitTheirLengthField()
    {
        QFETCH(int, width);
        QFETCH(int, gap);
        QVERIFY(startWithGenerationOneImage());
        // Set after startWithGenerationOneImage(), because that function resets the back end.
        backend().target.lengthFieldWidth = width;
        MemoryArea &area = selectMemoryArea(MemoryArea::Standard);
        area.setBase(0x10000);
        area.appendFill(uint32_t(0x1000 - gap), 0);
        QVERIFY(padCodeBeforeReservedArea(0x1000, 0));
        const QByteArray seven = SystemFileBuilder::instructionCode(Layout::IndexedTable, 7, 0);
        const QByteArray filler(reinterpret_cast<const char *>(area.data()) + 0x1000 - gap, int(area.length()) - (0x1000 - gap));
        QVERIFY(filler.size() >= gap + 2);
        int at = 0;
        int found = 0;
        int sevens = 0;
        // Walks the chain by the length fields: two frame bytes, the field itself and the counted
        // bytes lead to the next block. A wrong length makes the next frame comparison fail.
        while (at < filler.size()) {
            QCOMPARE(filler.mid(at, 2), QByteArray::fromHex("8030"));
            const int length = width == 1 ? uint8_t(filler[at + 2]) : qFromLittleEndian<uint16_t>(filler.constData() + at + 2);
            const QByteArray block = filler.mid(at + 2 + width, length);
            // mid() cuts off at the end of the data, so a length that runs past the filler shows
            // up here as a shorter block.
            QCOMPARE(block.size(), length);
            QCOMPARE(block.left(1), QByteArray::fromHex("a8"));
            // The division rounds down, so a block that ends in the middle of an instruction does
            // not match.
            QCOMPARE(block.mid(1), seven.repeated((length - 1) / seven.size()));
            sevens += (length - 1) / seven.size();
            at += 2 + width + length;
            ++found;
        }
        // For a gap of 300 and a one-byte field this is 300 + 2 - 4 - 1 + 1 = 298 instructions.
        // The frame and field are counted once, whatever the number of blocks.
        const int total = gap + 2 - 4 - width + 1;
        QCOMPARE(sevens, total);
        // Every block but the last is full.
        const int perBlock = ((1 << (8 * width)) - 2) / seven.size();
        // The largest field value less the 0xA8 byte is 254 for width 1. If instruction 7 takes
        // one byte, 298 instructions need two blocks; the expression rounds the quotient up.
        QCOMPARE(found, (total + perBlock - 1) / perBlock);
        releaseSystemImage();
    }

    // Ten bytes are left before the sector end at 0x11000, too few for an area of 64. A filler
    // section of 10 + 2 = 12 bytes comes first, so the area starts at 0x11002, and the header
    // records both numbers.
    void identificationAreaMovesBehindASectorBoundary()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        resetBackend();
        sectionTable().reserve(32);
        MemoryArea &area = selectMemoryArea(MemoryArea::Standard);
        area.setBase(0x10000);
        area.appendFill(0x1000 - 10, 0);
        appendIdArea(0x1000, 64);
        QCOMPARE(sectionTable().count(), 2);
        QCOMPARE(sectionTable()[0].size, 12u);
        QCOMPARE(sectionTable()[1].address, 0x11002u);
        QCOMPARE(backend().header.identificationAddress, 0x11002u);
        QCOMPARE(backend().header.identificationFiller, 12u);
        // An area of size zero adds neither a filler nor a section.
        appendIdArea(0x1000, 0);
        QCOMPARE(sectionTable().count(), 2);
    }

    void memoryWindowsInTheWrongOrderAreRefused_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("message");
        QTest::newRow("standard") << 0 << "Standard-FLASH end address (-Es) lies below its base address (-Eb)";
        QTest::newRow("internal") << 1 << "Speed-FLASH end address (-is) lies below its base address (-ib)";
        QTest::newRow("SPI") << 2 << "SPI-FLASH end address (-Ss) lies below its base address (-Sb)";
        QTest::newRow("RAM") << 3 << "RAM end address (-Rs) lies below the RAM base address (-Rb)";
    }

    // The row number indexes the array of flash windows, so the order there has to match the rows;
    // 3 stands for RAM, which has separate base and end options.
    void memoryWindowsInTheWrongOrderAreRefused()
    {
        QFETCH(int, window);
        QFETCH(QString, message);
        m_fixture = std::make_unique<FrontendFixture>();
        MakefileOptions &options = compilerState().options;
        AreaBounds *areas[] = {&options.standardFlash, &options.internalFlash, &options.spiFlash};
        if (window < 3)
            areas[window]->end = areas[window]->base - 1;
        else
            options.ramEnd = options.ramBase - 4;
        const TargetOptions target = targetOptionsOf(compilerState());
        // Empty image facts are enough, as no system image is loaded here. The wrong window must
        // give exactly one message and leave the current area empty.
        QVERIFY(!prepareProgramImage("/work/blinky", target, SystemImageFacts()));
        QCOMPARE(m_fixture->messageCount(), 1);
        QCOMPARE(m_fixture->messageText(0), message);
        QCOMPARE(currentArea().length(), 0u);
    }

    // A relative name is joined to the folder of the intermediate file, so blinky.orv becomes
    // /work/project/blinky.orv, while an absolute name stays as it is. The array is passed without
    // a count: the third record, left as constructed, ends the table after two entries. A null
    // pointer gives an empty table.
    void includeFilesAreMadeAbsolute()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        compilerState().options.intermediateName = "/work/project/blinky.oip";
        IncludeFileRecord records[3];
        qstrcpy(records[0].name, "blinky.orv");
        records[0].firstLine = 1;
        records[0].lastLine = 9;
        qstrcpy(records[1].name, "/usr/share/orvan/defs.inc");
        records[1].firstLine = 10;
        records[1].lastLine = 30;
        records[1].lineOffset = 9;
        const std::vector<RunFile::IncludeFile> table = includeFileTable(records);
        QCOMPARE(table.size(), size_t(2));
        QCOMPARE(table[0].name, QByteArray("/work/project/blinky.orv"));
        QCOMPARE(table[1].name, QByteArray("/usr/share/orvan/defs.inc"));
        QCOMPARE(table[1].lineOffset, 9);
        QVERIFY(includeFileTable(nullptr).empty());
    }

    void failedWriteIsAnErrorAndLeavesNoFile()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        resetBackend();
        RunFile::Contents contents;
        LinkInputs inputs;
        // The folders do not exist below the temporary directory, so the file cannot be created
        // there. The call must return false with a single message and leave nothing at that path.
        inputs.runFilePath = m_dir.filePath("missing/folder/blinky.ovr");
        const TargetOptions target = targetOptionsOf(compilerState());
        QVERIFY(!writeOutputFiles(inputs, target));
        QCOMPARE(m_fixture->messageIds(), QList<int>{6139});
        QVERIFY(!QFile::exists(inputs.runFilePath));
    }
};

// Runs the test slots with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSectionLinking)
#include "tst_sectionlinking.moc"
