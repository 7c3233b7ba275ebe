/*
 * Builds a small program image in the global memory areas and section table, turns it into a run
 * file or library file, and checks the bytes. The path is the same in most tests: program() fills
 * the tables, collectRunFileContents() gathers them into RunFile::Contents, layOut() or
 * writeRunFile() makes the bytes, and RunFile::read() takes them apart again. layOut() gives the
 * file without its last six bytes, so sealed() adds them before such a body is read. The global
 * areas and the fixture's tables are shared by the tests, so each test calls program() again
 * before it collects.
 */
#include "GoldenFile.h"

#include "backend/IntList.h"
#include "backend/LineTable.h"
#include "backend/MemoryArea.h"
#include "backend/ReservedAreas.h"
#include "backend/RunFileWriter.h"
#include "backend/SectionTable.h"
#include "backend/SymbolSlots.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/OutputChecksum.h"

#include <QtEndian>
#include <QtTest>
#include <ctime>

namespace {

// Day, month, hour, minute and second are single digits, so a field written without its leading
// zero would shift the text that the tests compare.
const QDateTime compileTime(QDate(2026, 3, 7), QTime(9, 5, 3));

// A file that can't be opened gives an empty array, so the comparison in the calling test fails
// instead of the read.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Appends the single-lane checksum and the magic, as a writer would have.
QByteArray sealed(QByteArray body)
{
    // The trailer is six bytes: the sum of lane 0 in little-endian order, then the first two bytes
    // of the body once more. Tests that change a body seal it again, so that the reader gets past
    // the checksum to the check they are after.
    OutputChecksum checksum;
    checksum.reset();
    checksum.add(reinterpret_cast<const uint8_t *>(body.constData()), uint32_t(body.size()));
    char sum[4];
    qToLittleEndian<uint32_t>(checksum.sum(0), sum);
    return body + QByteArray(sum, 4) + body.left(2);
}

} // namespace

// Each test sees the tables as the one before it left them; program() is what brings them back to
// a known state.
class TestRunFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // RunFileSources holds pointers to these four tables, not copies. What a test adds to them
    // after program() still reaches the file, and a second call of program() changes what sources
    // from an earlier call point to.
    LineTable m_lines;
    SymbolSlots m_symbols;
    IntList m_fixups;
    IntList m_operandAddresses;

    // A small program image: system data, string literals, code, the reserved area and one
    // FLASH data block; for generation 2 the data section lives in the internal area.
    RunFileSources program(int generation, bool library)
    {
        // The memory areas and the section table are global and still hold the previous test's
        // image, so they are set up anew before anything is appended. The tests count on exactly
        // five sections afterwards, six for a library.
        initMemoryAreas();
        rewindMemoryAreas();
        SectionTable &sections = sectionTable();
        sections.reserve(SectionTable::growth);
        selectMemoryArea(generation == 2 ? MemoryArea::Internal : MemoryArea::Standard);
        MemoryArea &data = currentArea();
        // Ten bytes, the digits '0' to '9', are deliberately no multiple of four: the file carries
        // this section padded to twelve.
        for (int i = 0; i < 10; ++i)
            data.emitByte(MemoryArea::Append, uint8_t(0x30 + i));
        sections.addSectionRecord(".OVDATA", 10, data.base(), 0);

        MemoryArea &standard = selectMemoryArea(MemoryArea::Standard);
        const uint32_t stringsAt = standard.currentAddress();
        // The length 0 takes the text up to its terminator, which is not stored: the section reads
        // back as five bytes and the code starts five bytes behind it.
        standard.appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>("HELLO"), 0);
        sections.addSectionRecord(".OVSTRINIT", 5, stringsAt, 0);
        const uint32_t codeAt = standard.currentAddress();
        const uint8_t code[] = {0x80, 0x04, 0x00, 0x00, 0x80, 0x20, 0x00, 0x00};
        standard.appendBytes(MemoryArea::Append, code, sizeof code);
        sections.addSectionRecord(".OVCODE", sizeof code, codeAt, 0);
        // Both fills start at the area's current address, so the second must follow the first: the
        // reserved bytes lie right behind the code and the FLASH block right behind them.
        sections.fillSection(".OVSECAR", reservedAreaSize, standard.currentAddress(), 255);
        sections.fillSection(".OVFLASH", 3, standard.currentAddress(), 0x7E);
        // The service record has no bytes of its own; it comes last, and a library's test finds it
        // at the back of the section list.
        if (library)
            sections.addSectionRecord(".OVSERV", 0, standard.base(), 0x20000);

        m_lines.allocate(4);
        m_lines.addLineRecord(12, codeAt + 4);
        m_lines.addProcedureStart(11, this);
        // A procedure start is entered with a pointer that merely identifies the procedure, and is
        // given its symbol slot later. Here that is slot 1, because MAIN is added below as the
        // second symbol and slots count from 0.
        m_lines.resolveProcedureSlots([](const void *) { return 1u; });
        m_lines.compact();

        m_symbols.clear();
        SymbolSlots::Symbol counter;
        counter.name = "COUNTER";
        counter.kind = 400;
        counter.typeCode = 2;
        counter.size = 4;
        counter.address = 0x20010;
        m_symbols.addSymbol(counter);
        SymbolSlots::Symbol main;
        main.name = "MAIN";
        main.kind = 428;
        main.parent = 0;
        m_symbols.addSymbol(main);

        m_fixups.clear();
        m_operandAddresses.clear();
        // These three addresses lie within the eight code bytes. One fixup and two operand
        // addresses give the two relocation lists different lengths, so a mix-up of the lists
        // shows.
        m_fixups.append(codeAt + 1);
        m_operandAddresses.append(codeAt + 5);
        m_operandAddresses.append(codeAt + 6);

        RunFileSources sources;
        sources.generation = generation;
        sources.library = library;
        sources.compileTime = compileTime;
        sources.programId = 0xC0FFEE11;
        sources.securityFieldPosition = 0x1234;
        sources.ramSize = 0x8000;
        sources.ramUsed = 0x140;
        sources.sectorSize = 0x10000;
        sources.includes = {{"/work/prog/main.orv", 1, 20, 0}, {"/work/prog/defs.inc", 21, 30, 20}};
        sources.sections = &sections;
        sources.lines = &m_lines;
        sources.symbols = &m_symbols;
        sources.fixups = &m_fixups;
        sources.operandAddresses = &m_operandAddresses;
        return sources;
    }

    // Collects, writes and reads back the raw bytes of one program. A failure ends the process
    // with qFatal, since QVERIFY returns without a value and can't be used in a function that has
    // a result. Calls with the same generation and kind write to the same path, so callers work on
    // the returned bytes.
    QByteArray writeProgram(int generation, bool library, RunFile::Contents &written)
    {
        QString reason;
        if (!collectRunFileContents(program(generation, library), written, &reason))
            qFatal("collect failed: %s", qPrintable(reason));
        const QString path = m_dir.filePath(QStringLiteral("prog%1%2").arg(generation).arg(library ? ".ovl" : ".run"));
        if (!writeRunFile(path, written, &reason))
            qFatal("write failed: %s", qPrintable(reason));
        return readAll(path);
    }

private slots:
    void initTestCase()
    {
        // The golden stamps are in UTC, and a zone spelled out in full needs no zone files.
        qputenv("TZ", "<+00>0");
        // The C library need not look at TZ again by itself after the variable has changed.
        tzset();
    }

    void writtenFileReadsBackWithEveryInvariant_data()
    {
        QTest::addColumn<int>("generation");
        for (int generation = 1; generation <= 5; ++generation)
            QTest::addRow("generation %d", generation) << generation;
    }

    // Runs once for each generation. The expected numbers follow from the image that program()
    // builds, so a change there has to be carried over to this list.
    void writtenFileReadsBackWithEveryInvariant()
    {
        QFETCH(int, generation);
        RunFile::Contents written;
        const QByteArray file = writeProgram(generation, false, written);
        RunFile::Contents read;
        QString reason;
        QVERIFY2(RunFile::read(file, read, &reason), qPrintable(reason));

        QCOMPARE(read.magic, RunFile::magicOf(generation, false));
        QCOMPARE(file.right(2), read.magic);
        QCOMPARE(read.programId, 0xC0FFEE11u);
        QCOMPARE(read.compileTime.date(), compileTime.date());
        QCOMPARE(read.compileTime.time(), compileTime.time());
        // Twelve digits of date and time, day first, then six characters of version text: 7 March
        // 2026, 09:05:03 gives 070326 and 090503. They fill bytes 12 to 29.
        QCOMPARE(file.mid(12, 18), QByteArray("070326090503") + "6.1.4 ");
        QCOMPARE(read.sections.size(), size_t(5));
        // The ten bytes of system data are filled up with 0xFF to a multiple of four, and the
        // section's size in the file is the padded one, 12.
        QCOMPARE(read.sectionBytes[0], QByteArray("0123456789\xff\xff"));
        QCOMPARE(read.sections[0].size, 12u);
        QCOMPARE(read.sectionBytes[1], QByteArray("HELLO"));
        QCOMPARE(read.sectionBytes[3], QByteArray(516, '\xff'));
        // The string literals are not padded: five bytes of HELLO put the code at the string
        // address plus 5.
        QCOMPARE(read.sections[2].address, read.sections[1].address + 5);
        // The code total is the eight code bytes plus the 516 reserved ones, 524. The data total
        // takes the padded system data, the strings and the FLASH block: 12 + 5 + 3 = 20.
        QCOMPARE(read.info.codeTotal, 8u + 516u);
        QCOMPARE(read.info.dataTotal, 12u + 5u + 3u);
        QCOMPARE(read.info.driverTotal, 0u);
        QCOMPARE(read.info.securityFieldPosition, uint16_t(0x1234));
        QCOMPARE(read.info.ramSize, 0x8000u);
        QCOMPARE(read.info.sectorSize, 0x10000u);
        QCOMPARE(read.includes.size(), size_t(2));
        QCOMPARE(read.includes[1].name, QByteArray("/work/prog/defs.inc"));
        QCOMPARE(read.includes[1].lineOffset, 20);
        QCOMPARE(read.lines.size(), size_t(3));
        QCOMPARE(read.lines[0].kind, uint16_t(1));
        QCOMPARE(read.lines[0].value, 1u);
        QCOMPARE(read.lines[1].line, 12);
        QCOMPARE(read.lines[2].line, 0);
        QCOMPARE(read.info.symbolSlotCount, uint16_t(2));
        // Both symbol names fit into their slots, so the string table is no more than its own
        // four-byte length, which counts itself. The extra length in the info block leaves those
        // four bytes out and is therefore 0.
        QCOMPARE(read.stringTable, QByteArray("\x04\0\0\0", 4));
        QCOMPARE(read.info.stringTableExtra, uint16_t(0));
        QVERIFY(!read.hasRelocations);
        if (generation == 2)
            QCOMPARE(read.sections[0].address, 0xFA0000u);
    }

    // A library differs from a program by its magic, the service record at the end of the sections
    // and the relocation lists, which an ordinary run file does not have.
    void libraryFileCarriesServiceRecordAndRelocations()
    {
        RunFile::Contents written;
        const QByteArray file = writeProgram(3, true, written);
        QVERIFY(file.startsWith("GL"));
        QVERIFY(file.endsWith("GL"));
        RunFile::Contents read;
        QString reason;
        QVERIFY2(RunFile::read(file, read, &reason), qPrintable(reason));
        QCOMPARE(read.sections.back().name, QByteArray(".OVSERV"));
        QCOMPARE(read.sections.back().size, 0u);
        QCOMPARE(read.sections.back().extra, 0x20000u);
        QVERIFY(read.hasRelocations);
        QCOMPARE(read.fixups.size(), size_t(1));
        QCOMPARE(read.operandAddresses.size(), size_t(2));
        // The relocation lists stand right before the checksum.
        const QByteArray lists = file.mid(file.size() - 6 - 8 - 4 - 8 - 8, 8 + 4 + 8 + 8);
        QCOMPARE(qFromLittleEndian<uint32_t>(lists.constData()), 1u);
        QCOMPARE(qFromLittleEndian<uint32_t>(lists.constData() + 4), 4u);
        QCOMPARE(qFromLittleEndian<uint32_t>(lists.constData() + 12), 2u);
    }

    void longNamesFillTheStringTable()
    {
        RunFileSources sources = program(5, false);
        SymbolSlots::Symbol longName;
        longName.name = "TEMPERATURE";
        // Added after program() has returned; it is still collected because the sources point to
        // m_symbols. It becomes the third slot.
        m_symbols.addSymbol(longName);
        RunFile::Contents written;
        QString reason;
        QVERIFY(collectRunFileContents(sources, written, &reason));
        const QByteArray body = RunFile::layOut(written);
        RunFile::Contents read;
        QVERIFY2(RunFile::read(sealed(body), read, &reason), qPrintable(reason));
        // TEMPERATURE is too long for its slot and moves to the string table: 4 bytes of length,
        // 11 letters and a terminator make 16, hence the 0x10 in front. The info block's count
        // leaves out the length field: 12.
        QCOMPARE(read.stringTable, QByteArray("\x10\0\0\0TEMPERATURE\0", 16));
        QCOMPARE(read.info.stringTableExtra, uint16_t(12));
        QCOMPARE(read.info.symbolSlotCount, uint16_t(3));
    }

    // The info block has 16 bits for the length of the long names, but too long a string table is
    // no reason to refuse the file: the four-byte length at the table's own start still holds the
    // whole size.
    void stringTableBeyondSixteenBitsKeepsItsLowBits()
    {
        RunFileSources sources = program(2, false);
        SymbolSlots::Symbol longName;
        for (int i = 0; i < 7000; ++i) {
            // Each name has 10 + 5 characters and takes 16 bytes with its terminator. 7000 of them
            // make 112000 bytes, of which the info block keeps 112000 - 65536 = 46464.
            const QByteArray name = "LONG_NAME_" + QByteArray::number(i).rightJustified(5, '0');
            longName.name = std::string_view(name.constData(), size_t(name.size()));
            m_symbols.addSymbol(longName);
        }
        RunFile::Contents written;
        QString reason;
        QVERIFY(collectRunFileContents(sources, written, &reason));
        RunFile::Contents read;
        QVERIFY2(RunFile::read(sealed(RunFile::layOut(written)), read, &reason), qPrintable(reason));
        QCOMPARE(uint32_t(read.stringTable.size()), 4u + 7000u * 16u);
        QCOMPARE(read.info.stringTableExtra, uint16_t(7000u * 16u));
    }

    // Tables handed over while the file is laid out give the file that the same tables
    // collected beforehand give: line records over several batches, with procedure starts and
    // the closing zero record, slots, and long names in the string table; their counts are
    // bounded as the collected ones are.
    void streamedTablesLayOutTheSameFile()
    {
        RunFileSources sources = program(3, false);
        m_lines.allocate(1000);
        const int procedures[] = {0, 1};
        // Stops at 999 records so that the closing zero record makes it a round 1000.
        for (int line = 1; m_lines.count() < 999; ++line) {
            // Every form of record: one-byte steps, a longer line step now and then, and code
            // steps too far for the short forms.
            const int at = line + line / 50 * 3;
            if (line % 101 == 0)
                m_lines.addProcedureStart(at, &procedures[line % 2]);
            else
                m_lines.addLineRecord(at, uint32_t(line) * (line % 7 == 0 ? 300 : 5));
        }
        m_lines.resolveProcedureSlots([&procedures](const void *procedure) { return procedure == &procedures[0] ? 3u : 4u; });
        m_lines.compact();
        QVERIFY(m_lines.inLineOrder());
        SymbolSlots::Symbol longName;
        longName.name = "TEMPERATURE";
        m_symbols.addSymbol(longName);
        const QByteArray slotBytes = m_symbols.slotBytes();
        // The first four bytes are the table's length, which is not part of the names handed over.
        const QByteArray longNames = m_symbols.stringTable().mid(4);

        RunFile::StreamedTables streamed;
        streamed.lineCount = size_t(m_lines.count());
        // The callback reads m_lines when it is called, not now. The table must therefore still
        // hold its records when the file is laid out.
        streamed.forEachLine = [this](const std::function<void(const LineRecord &)> &take) { m_lines.forEachInLineOrder(take); };
        streamed.slotCount = uint32_t(m_symbols.count());
        streamed.stringTableLength = m_symbols.stringTableLength();
        streamed.writeSlots = [&slotBytes](const RunFile::ByteSink &sink) {
            for (int at = 0; at < slotBytes.size(); at += SymbolSlots::slotSize)
                sink(slotBytes.constData() + at, SymbolSlots::slotSize);
        };
        streamed.writeLongNames = [&longNames](const RunFile::ByteSink &sink) { sink(longNames.constData(), uint32_t(longNames.size())); };
        sources.streamed = &streamed;
        RunFile::Contents handedOver;
        QString reason;
        QVERIFY(collectRunFileContents(sources, handedOver, &reason));
        // The records are not copied into the contents; laying out fetches them through the
        // callbacks.
        QVERIFY(handedOver.lines.empty());
        const QByteArray body = RunFile::layOut(handedOver);

        // The collected variant has to come second: collecting without streamed tables takes the
        // records out of m_lines, and the callback above would find nothing left.
        sources.streamed = nullptr;
        RunFile::Contents collected;
        QVERIFY(collectRunFileContents(sources, collected, &reason));
        QCOMPARE(collected.lines.size(), size_t(1000));
        QCOMPARE(RunFile::layOut(collected), body);
        RunFile::Contents read;
        QVERIFY2(RunFile::read(sealed(body), read, &reason), qPrintable(reason));
        QCOMPARE(read.lines.size(), size_t(1000));
        QCOMPARE(read.lines[100].kind, uint16_t(LineRecord::ProcedureStart));
        QCOMPARE(read.lines[100].value, 4u);
        QCOMPARE(read.stringTable, QByteArray("\x10\0\0\0TEMPERATURE\0", 16));

        // One more than 16 bits can count. The handed-over count alone decides, before any slot is
        // asked for.
        streamed.slotCount = 65536;
        sources.streamed = &streamed;
        QVERIFY(!collectRunFileContents(sources, handedOver, &reason));
        QCOMPARE(reason, QStringLiteral("too many symbol-table slots for the run file: 65536, at most 65535"));
    }

    // A full line table goes into the file as the table holds it, sorted by line with every
    // procedure start's slot, and the table is left empty: the contents took its records.
    void theWholeLineTableIsLaidOutInItsOrder()
    {
        RunFileSources sources = program(1, false);
        m_lines.allocate(LineTable::maxRecords);
        const int procedures[] = {0, 1, 2};
        // Mostly in line order, as code is generated, with some records for earlier lines.
        for (int line = 1; m_lines.count() < LineTable::maxRecords; ++line) {
            if (line % 97 == 0)
                m_lines.addProcedureStart(line, &procedures[line % 3]);
            else
                m_lines.addLineRecord(line, uint32_t(line) * 3 + 0x10000);
            if (line % 5 == 0)
                m_lines.addLineRecord(line - 30, uint32_t(line) * 3 + 0x10001);
        }
        m_lines.resolveProcedureSlots([&procedures](const void *procedure) {
            return uint32_t(static_cast<const int *>(procedure) - procedures) + 100;
        });
        m_lines.compact();
        // A copy, taken after compact() has sorted the table and before collecting empties it; it
        // is what the file is compared with.
        const std::vector<LineRecord> table = m_lines.records();
        RunFile::Contents contents;
        QString reason;
        QVERIFY2(collectRunFileContents(sources, contents, &reason), qPrintable(reason));
        QVERIFY(m_lines.records().empty());
        QCOMPARE(m_lines.capacity(), 0);

        RunFile::Contents read;
        QVERIFY2(RunFile::read(sealed(RunFile::layOut(contents)), read, &reason), qPrintable(reason));
        QCOMPARE(read.info.lineCount, uint16_t(LineTable::maxRecords));
        QCOMPARE(read.lines.size(), table.size());
        int procedureStarts = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const RunFile::LineEntry &entry = read.lines[i];
            // Compared position by position, so records of the same line must also keep the order
            // that the table gave them.
            QVERIFY2(entry.kind == table[i].kind && entry.line == table[i].line && entry.value == table[i].value,
                     qPrintable(QStringLiteral("record %1: line %2").arg(i).arg(entry.line)));
            QVERIFY(i == 0 || read.lines[i - 1].line <= entry.line);
            if (entry.kind == LineRecord::ProcedureStart) {
                QCOMPARE(entry.value, uint32_t(entry.line % 3) + 100);
                ++procedureStarts;
            }
        }
        // Guards the test itself: without enough procedure starts the slot check in the loop would
        // prove little.
        QVERIFY(procedureStarts > 300);
    }

    // Line tables that end just before, at and after a batch of records read back whole.
    void lineTablesOfEveryLengthReadBack_data()
    {
        QTest::addColumn<int>("count");
        for (int count : {0, 1, 255, 256, 257, 512, 1000})
            QTest::addRow("%d records", count) << count;
    }
    void lineTablesOfEveryLengthReadBack()
    {
        QFETCH(int, count);
        RunFile::Contents contents;
        QString reason;
        QVERIFY2(collectRunFileContents(program(1, false), contents, &reason), qPrintable(reason));
        // Replaces the three collected records directly in the contents. Nothing else needs
        // adjusting, because laying out counts the records itself; a count of 0 must also read
        // back as an empty table.
        contents.lines.clear();
        for (int i = 0; i < count; ++i)
            contents.lines.push_back({uint16_t(i % 2), int32_t(i * 7 + 1), uint32_t(0x9000000u + uint32_t(i) * 13)});
        RunFile::Contents read;
        QVERIFY2(RunFile::read(sealed(RunFile::layOut(contents)), read, &reason), qPrintable(reason));
        QCOMPARE(read.lines.size(), size_t(count));
        for (int i = 0; i < count; ++i) {
            const RunFile::LineEntry &entry = read.lines[size_t(i)];
            QVERIFY2(entry.kind == uint16_t(i % 2) && entry.line == i * 7 + 1 && entry.value == 0x9000000u + uint32_t(i) * 13,
                     qPrintable(QStringLiteral("record %1").arg(i)));
        }
        // The slots must still be found, however long the line table is.
        QCOMPARE(read.symbolSlots, contents.symbolSlots);
    }

    // The program-info block counts each table in 16 bits; the reason names the one that is
    // too long.
    void tablesBeyondTheirCountsAreRefused_data()
    {
        QTest::addColumn<int>("includes");
        QTest::addColumn<int>("symbolSlots");
        QTest::addColumn<QString>("reason");
        // 65536 is the first count that 16 bits can't hold. The last row has both tables at 65535
        // and expects success, shown by the empty reason.
        QTest::newRow("include files") << 65536 << 100 << QStringLiteral("too many include files for the run file: 65536, at most 65535");
        QTest::newRow("symbol-table slots") << 2 << 65536 << QStringLiteral("too many symbol-table slots for the run file: 65536, at most 65535");
        QTest::newRow("both at their limit") << 65535 << 65535 << QString();
    }

    void tablesBeyondTheirCountsAreRefused()
    {
        QFETCH(int, includes);
        QFETCH(int, symbolSlots);
        QFETCH(QString, reason);
        RunFileSources sources = program(1, false);
        sources.includes.resize(size_t(includes));
        SymbolSlots::Symbol symbol;
        symbol.name = "V";
        // program() has already put two symbols in, so the loop fills up to the wanted number
        // instead of adding that many.
        while (m_symbols.count() < symbolSlots)
            m_symbols.addSymbol(symbol);
        RunFile::Contents contents;
        QString given;
        // An empty expected reason stands for a successful collect, and then the reason handed in
        // must have stayed empty too.
        QCOMPARE(collectRunFileContents(sources, contents, &given), reason.isEmpty());
        QCOMPARE(given, reason);
    }

    // Each row overwrites one byte. With reseal the checksum is made to match again, so the check
    // named by the reason has to catch the damage; without it the trailer or checksum check must.
    // A negative position counts from the end of the file, except in the resealed row, where it
    // means the first byte of the string table.
    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("reseal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("flipped section byte") << 150 << 0x55 << false << "checksum does not match";
        QTest::newRow("section count") << 2 << 6 << true << "section 0 is not at its file offset";
        QTest::newRow("include offset") << 30 << 0x7F << true << "include-file table is not behind the sections";
        QTest::newRow("symbol offset") << 38 << 0x01 << true << "table offsets differ from the table sizes";
        // The low byte of the count turns 3 records into 0x70 = 112, and the tables behind no
        // longer start where the sizes say.
        QTest::newRow("line count") << 48 + 36 << 0x70 << true << "table offsets differ from the table sizes";
        // Section 0 claims 0xF0 = 240 bytes instead of 12, so section 1 would have to start 228
        // bytes further on.
        QTest::newRow("section size") << 92 + 12 << 0xF0 << true << "section 1 is not at its file offset";
        // The total of 524 is 0x20C; with its low byte cleared it says 512.
        QTest::newRow("code total") << 48 + 4 << 0x00 << true << "code, data and driver totals differ from the sections";
        QTest::newRow("string table length") << -1 << 0 << true << "string table length does not fit";
        QTest::newRow("trailer") << -2 << int('X') << false << "trailer does not repeat the magic";
        QTest::newRow("magic") << 0 << int('Q') << true << "unknown magic";
        QTest::newRow("time text") << 12 << int('x') << true << "date or time text is not six digits";
    }

    void damagedFilesAreRefused()
    {
        QFETCH(int, at);
        QFETCH(int, value);
        QFETCH(bool, reseal);
        QFETCH(QString, reason);
        RunFile::Contents written;
        QByteArray file = writeProgram(1, false, written);
        if (reseal) {
            QByteArray body = file.left(file.size() - 6);
            // The header keeps the string table's offset as four bytes at position 42. Without
            // long names the byte found there is the 4 of the table's length, which the row turns
            // into 0.
            const int stringOffset = int(qFromLittleEndian<uint32_t>(body.constData() + 42));
            body[at >= 0 ? at : stringOffset] = char(value);
            file = sealed(body);
            if (at == 0)
                file[file.size() - 2] = char(value);
        } else {
            file[at >= 0 ? at : file.size() + at] = char(value);
        }
        RunFile::Contents read;
        QString got;
        QVERIFY(!RunFile::read(file, read, &got));
        QCOMPARE(got, reason);
    }

    void everyTruncationIsRefused()
    {
        RunFile::Contents written;
        const QByteArray file = writeProgram(3, true, written);
        RunFile::Contents read;
        for (int size = 0; size < file.size(); ++size) {
            QVERIFY(!RunFile::read(file.left(size), read, nullptr));
            // Sealed again, a shortened file has a valid trailer, so the reader must notice the
            // missing bytes from its tables. Cutting exactly six bytes and sealing restores the
            // original file, which is why that one length is exempt. A library is used so that the
            // cuts also fall into the relocation lists.
            QVERIFY(!RunFile::read(sealed(file.left(size)), read, nullptr) || size == file.size() - 6);
        }
    }

    void sectionOutsideItsImageIsRefused()
    {
        RunFileSources sources = program(1, false);
        // The sources point to this same global table, so the extra section is collected although
        // it was added after program(). No bytes were ever emitted at its address.
        sectionTable().addSectionRecord(".OVFLASH", 100, 0x400000, 0);
        RunFile::Contents contents;
        QString reason;
        QVERIFY(!collectRunFileContents(sources, contents, &reason));
        QCOMPARE(reason, QStringLiteral("section .OVFLASH lies outside its memory image"));
    }

    void failedWriteLeavesNoFile()
    {
        RunFile::Contents contents;
        QString reason;
        QVERIFY(collectRunFileContents(program(1, false), contents, &reason));
        const QString missingFolder = m_dir.filePath("missing/prog.ovr");
        QVERIFY(!writeRunFile(missingFolder, contents, &reason));
        QCOMPARE(reason, QStringLiteral("cannot write %1").arg(missingFolder));
        // A folder holds the target's name, so the finished file can't take its place. The folder
        // must survive, and the wildcard below would show a working file left beside it.
        const QString folder = m_dir.filePath("taken.ovr");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!writeRunFile(folder, contents, &reason));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("taken.ovr*")}), QStringList{QStringLiteral("taken.ovr")});
    }

    // Leftovers of runs that ended early, write-protected ones too, never keep a later write
    // from writing what a write to a free name does, and are not the later write's to remove.
    void leftoversDoNotStandInTheWay()
    {
        RunFile::Contents written;
        // Serves as the expected content: the same program is collected again below, and equal
        // input gives equal bytes.
        const QByteArray fresh = writeProgram(1, false, written);
        RunFile::Contents contents;
        QString reason;
        QVERIFY(collectRunFileContents(program(1, false), contents, &reason));
        const QString path = m_dir.filePath(QStringLiteral("leftover.run"));
        const QString leftover = path + QStringLiteral(".part");
        QFile stale(leftover);
        QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("stale") == 5);
        stale.close();
        // Read-only, so that opening this name for writing would fail for an ordinary user; the
        // write has to get by without it.
        QVERIFY(QFile::setPermissions(leftover, QFile::ReadOwner));
        QVERIFY2(writeRunFile(path, contents, &reason), qPrintable(reason));
        QCOMPARE(readAll(path), fresh);
        // The target is there, the old leftover is still there, and the write has added no third
        // file.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("leftover.run*")}), (QStringList{QStringLiteral("leftover.run"), QStringLiteral("leftover.run.part")}));
    }

    // A write whose file is to be moved into place by its caller leaves the target as it was
    // and hands over the name of the finished file.
    void writeHeldForTheCaller()
    {
        RunFile::Contents written;
        const QByteArray fresh = writeProgram(1, false, written);
        RunFile::Contents contents;
        QString reason;
        QVERIFY(collectRunFileContents(program(1, false), contents, &reason));
        const QString path = m_dir.filePath(QStringLiteral("held.run"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QString finished;
        // The fourth argument turns the last step over to the caller: the target keeps its old
        // bytes, and the finished file lies under the name returned here.
        QVERIFY2(writeRunFile(path, contents, &reason, &finished), qPrintable(reason));
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(readAll(finished), fresh);
        // The finished file belongs to the caller, who has to move or remove it.
        QVERIFY(QFile::remove(finished));
    }

    // A large file goes out in pieces: each section image as it lies in memory, the tables
    // through a buffer of bounded size. Joined, the pieces form the file that is read back
    // whole, and the file on disk carries the checksum of exactly those bytes.
    void largeFileIsWrittenInPiecesOfBoundedSize()
    {
        RunFile::Contents contents;
        QString reason;
        QVERIFY(collectRunFileContents(program(3, true), contents, &reason));
        const auto code = std::find_if(contents.sections.begin(), contents.sections.end(),
                                       [](const SectionRecord &section) { return section.name == ".OVCODE"; });
        QVERIFY(code != contents.sections.end());
        // The iterator and this reference point into two parallel vectors with the same index.
        // Both stay valid because nothing below changes the number of sections.
        QByteArray &codeBytes = contents.sectionBytes[size_t(code - contents.sections.begin())];
        QByteArray image(300000, '\0');
        // i * 7 alone would repeat every 256 bytes; i / 256 shifts each block by one, so byte 0 is
        // 0 and byte 256 is 1. A block that is lost or swapped shows.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7 + i / 256);
        // The reader compares the totals with the sections, so the total grows along: 524 + 300000
        // - 8 = 300516. This must come before the next line, which overwrites the old size.
        contents.info.codeTotal += uint32_t(image.size()) - code->size;
        code->size = uint32_t(image.size());
        codeBytes = image;
        // The two collected entries stay in front; the other 698 are copies of the given one.
        contents.includes.resize(700, {"/work/prog/part.inc", 1, 2, 0});
        // Fills the line table up to the highest count that the info block can hold.
        while (contents.lines.size() < 65535)
            contents.lines.push_back({uint16_t(contents.lines.size() % 3), int32_t(contents.lines.size()), uint32_t(contents.lines.size()) * 4});
        // At four bytes each, more than 160000 bytes of fixups: one list alone exceeds the 128 KiB
        // allowed for a piece and has to be split.
        for (uint32_t i = 0; i < 40000; ++i)
            contents.fixups.push_back(i * 2);

        QByteArray joined;
        bool imagePassedAsItIs = false;
        int largestTablePiece = 0;
        RunFile::layOut(contents, [&](const char *bytes, uint32_t n) {
            // The address tells whether the image is passed on without a copy. The length must
            // match as well: an image cut into pieces would begin at the same address with a
            // smaller n.
            if (bytes == codeBytes.constData())
                imagePassedAsItIs = n == uint32_t(codeBytes.size());
            else
                largestTablePiece = qMax(largestTablePiece, int(n));
            joined.append(bytes, int(n));
        });
        QVERIFY(imagePassedAsItIs);
        QVERIFY2(largestTablePiece <= 128 * 1024, qPrintable(QString::number(largestTablePiece)));
        QVERIFY(joined.size() > 1024 * 1024);
        QCOMPARE(RunFile::layOut(contents), joined);

        RunFile::Contents read;
        QVERIFY2(RunFile::read(sealed(joined), read, &reason), qPrintable(reason));
        QCOMPARE(read.sectionBytes[size_t(code - contents.sections.begin())], image);
        QCOMPARE(read.includes.size(), size_t(700));
        QCOMPARE(read.includes.front().name, contents.includes.front().name);
        QCOMPARE(read.includes.back().name, QByteArray("/work/prog/part.inc"));
        QCOMPARE(read.lines.size(), contents.lines.size());
        QCOMPARE(read.lines.back().value, contents.lines.back().value);
        QCOMPARE(read.fixups, contents.fixups);
        QCOMPARE(read.operandAddresses, contents.operandAddresses);

        const QString path = m_dir.filePath(QStringLiteral("large.ovl"));
        QVERIFY(writeRunFile(path, contents, &reason));
        // writeRunFile() works out the checksum on its own; equality with sealed() shows that it
        // covers the joined bytes and nothing else.
        QCOMPARE(readAll(path), sealed(joined));
    }

    void runFileIsByteForByteStable_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<bool>("library");
        QTest::newRow("generation 1") << 1 << false;
        QTest::newRow("generation 4") << 4 << false;
        QTest::newRow("library") << 3 << true;
    }

    // Compares with stored files such as writer_g1 and writer_g3_library. This works because
    // program() sets the compile time and program id to fixed values; a change to its image
    // changes the expected bytes too.
    void runFileIsByteForByteStable()
    {
        QFETCH(int, generation);
        QFETCH(bool, library);
        RunFile::Contents written;
        const QByteArray file = writeProgram(generation, library, written);
        compareWithGolden(file, QStringLiteral(ORVAN_SOURCE_DIR "/tests/compiler/backend/golden/writer_g%1%2")
                                    .arg(generation)
                                    .arg(library ? "_library" : ""));
    }
};

QTEST_GUILESS_MAIN(TestRunFile)
#include "tst_runfile.moc"
