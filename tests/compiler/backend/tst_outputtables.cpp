#include "PageAccess.h"
#include "ReportedMessages.h"
#include "backend/LineTable.h"
#include "backend/MemoryArea.h"
#include "backend/OutputFileKinds.h"
#include "backend/SectionTable.h"
#include "backend/SymbolSlots.h"
#include "common/MessageIds.h"

#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <vector>

class TestOutputTables : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        initMemoryAreas();
        rewindMemoryAreas();
        selectMemoryArea(MemoryArea::Standard);
        sectionTable().reserve(SectionTable::growth);
    }

    void dataSectionsArePaddedToWholeWords()
    {
        SectionTable &table = sectionTable();
        MemoryArea &area = currentArea();
        area.appendFill(5, 0x11);
        table.addSectionRecord(".OVDATA", 5, area.base(), 0);
        QCOMPARE(table[0].size, 8u);
        QCOMPARE(area.length(), 8u);
        QCOMPARE(area.readValue(4, 4), 0xFFFFFF11u);
        area.appendFill(3, 0);
        table.addSectionRecord(".OVCODE", 3, area.base() + 8, 0);
        QCOMPARE(table[1].size, 3u);
        QCOMPARE(area.length(), 11u);
    }

    void recordsRememberTheirAreaAndTheTableGrows()
    {
        SectionTable &table = sectionTable();
        selectMemoryArea(MemoryArea::Internal);
        table.fillSection(".OVDATA", 4, 0xFA0000, 0xEE);
        selectMemoryArea(MemoryArea::Standard);
        for (int i = 0; i < 40; ++i)
            table.fillSection(".OVFLASH", 2, 0x400000 + 2 * i, 0xFF);
        table.growLastSection(6);
        QCOMPARE(table.count(), 41);
        QCOMPARE(table.capacity(), 64);
        QCOMPARE(table[0].areaType, uint8_t(1));
        QCOMPARE(table[1].areaType, uint8_t(0));
        QCOMPARE(table.sumFlashSectionSizes(), 86u);
        QCOMPARE(table.sumSizes(".OVDATA"), 4u);
        table.addSectionRecord(".A_VERY_LONG_NAME", 0, 0, 0);
        QCOMPARE(table[41].name, QByteArray(".A_VERY_LONG"));
    }

    void lineTableStaysSortedAndBounded()
    {
        LineTable table;
        table.allocate(4);
        table.addLineRecord(20, 0x100);
        table.addLineRecord(10, 0x200);
        int procedure = 0;
        table.addProcedureStart(20, &procedure);
        table.addLineRecord(5, 0x300);
        table.addLineRecord(1, 0x400);
        const auto &records = table.records();
        QCOMPARE(records[0].line, 5);
        QCOMPARE(records[1].line, 10);
        QCOMPARE(records[2].value, 0x100u);
        QCOMPARE(records[3].kind, LineRecord::ProcedureStart);
        table.resolveProcedureSlots([&procedure](const void *symbol) { return symbol == &procedure ? 7u : 0u; });
        QCOMPARE(table.records()[3].value, 7u);
        table.compact();
        QCOMPARE(table.capacity(), 4);
    }

    void statementRecordsKeepLineOrder_data()
    {
        // Statement records (record i has the code address i) at the given lines into a table
        // of `capacity` records; the kept records' addresses in table order.
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QList<uint>>("addresses");
        // Whether the kept records came in line order.
        QTest::addColumn<bool>("inOrder");
        QTest::newRow("in line order") << 8 << QList<int>{1, 2, 7} << QList<uint>{0, 1, 2} << true;
        QTest::newRow("one line keeps arrival order") << 8 << QList<int>{4, 4, 4} << QList<uint>{0, 1, 2} << true;
        QTest::newRow("an earlier line goes before later ones")
            << 8 << QList<int>{3, 6, 6, 2, 6, 9} << QList<uint>{3, 0, 1, 2, 4, 5} << false;
        QTest::newRow("an earlier line goes after its equals") << 8 << QList<int>{5, 8, 5} << QList<uint>{0, 2, 1} << false;
        QTest::newRow("a line before the first") << 8 << QList<int>{-1, 2} << QList<uint>{0, 1} << false;
        QTest::newRow("in-order ones beyond the capacity are dropped") << 2 << QList<int>{1, 2, 3} << QList<uint>{0, 1} << true;
        QTest::newRow("earlier ones beyond the capacity are dropped") << 2 << QList<int>{5, 6, 1} << QList<uint>{0, 1} << true;
        QTest::newRow("a table without capacity keeps none") << 0 << QList<int>{1} << QList<uint>{} << true;
    }
    void statementRecordsKeepLineOrder()
    {
        QFETCH(int, capacity);
        QFETCH(QList<int>, lines);
        QFETCH(QList<uint>, addresses);
        QFETCH(bool, inOrder);
        LineTable table;
        table.allocate(capacity);
        for (int i = 0; i < lines.size(); ++i)
            table.addLineRecord(lines[i], uint32_t(i));
        QList<uint> kept;
        for (const LineRecord &record : table.records()) {
            // Packed records: their fields are read into values, never bound to references.
            const auto line = record.line;
            const auto value = record.value;
            QCOMPARE(line, lines[int(value)]);
            kept.append(value);
        }
        QCOMPARE(kept, addresses);
        QCOMPARE(table.inLineOrder(), inOrder);
        if (inOrder) {
            QList<uint> handedOver;
            table.forEachInLineOrder([&handedOver](const LineRecord &record) { handedOver.append(uint(record.value)); });
            QCOMPARE(handedOver, addresses);
        }
    }

    // A table in line order is handed over as records() reads it: procedure starts with their
    // slots, and the zero record that closes a table short of its capacity.
    void tableInLineOrderIsHandedOverAsRead()
    {
        LineTable table;
        table.allocate(6);
        int procedure = 0;
        table.addProcedureStart(3, &procedure);
        table.addLineRecord(4, 0x40);
        table.addLineRecord(4, 0x48);
        table.addLineRecord(900, 0x5000);
        table.resolveProcedureSlots([&procedure](const void *symbol) { return symbol == &procedure ? 12u : 0u; });
        table.compact();
        QVERIFY(table.inLineOrder());
        std::vector<LineRecord> handedOver;
        table.forEachInLineOrder([&handedOver](const LineRecord &record) { handedOver.push_back(record); });
        const std::vector<LineRecord> &read = table.records();
        QCOMPARE(handedOver.size(), size_t(5));
        QCOMPARE(size_t(table.count()), handedOver.size());
        QVERIFY(std::equal(read.begin(), read.end(), handedOver.begin(), handedOver.end(), [](const LineRecord &a, const LineRecord &b) {
            return a.kind == b.kind && a.line == b.line && a.value == b.value;
        }));
        QCOMPARE(handedOver[0].value, 12u);
        QCOMPARE(handedOver[4].line, 0);
        QCOMPARE(handedOver[4].value, 0u);
    }

    // Records are kept short while a statement follows the last one closely and in full
    // otherwise: every step, at the edges of the short form and beyond, from either form to
    // the other and around a procedure start, reads back as it was added.
    void recordsOfEveryStepReadBackAsAdded_data()
    {
        // Records at the given lines with the given code addresses; the one at `start`, if any,
        // is a procedure start instead, whose slot is 7.
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QList<uint>>("values");
        QTest::addColumn<int>("start");
        QTest::newRow("the largest one-byte steps") << QList<int>{1, 2, 3} << QList<uint>{127, 254, 254} << -1;
        QTest::newRow("just past the one-byte steps") << QList<int>{1, 2, 2} << QList<uint>{128, 256, 256} << -1;
        QTest::newRow("the largest two-byte steps") << QList<int>{126, 252, 252} << QList<uint>{255, 510, 510} << -1;
        QTest::newRow("just past the two-byte steps") << QList<int>{127, 127, 254} << QList<uint>{0, 256, 256} << -1;
        QTest::newRow("backward steps") << QList<int>{10, 9, 9} << QList<uint>{100, 101, 99} << -1;
        QTest::newRow("the ends of the ranges")
            << QList<int>{INT32_MIN, INT32_MIN + 1, INT32_MAX - 1, INT32_MAX} << QList<uint>{0xFFFFFFFFu, 0, 0xFFFFFFFEu, 0xFFFFFFFFu} << -1;
        // The statement after the start steps from the statement before it.
        QTest::newRow("around a procedure start") << QList<int>{5, 6, 7} << QList<uint>{0x1000, 0, 0x1010} << 1;
        QTest::newRow("a procedure start first") << QList<int>{3, 3, 4} << QList<uint>{0, 0x20, 0x30} << 0;
    }
    void recordsOfEveryStepReadBackAsAdded()
    {
        QFETCH(QList<int>, lines);
        QFETCH(QList<uint>, values);
        QFETCH(int, start);
        LineTable table;
        table.allocate(8);
        int procedure = 0;
        std::vector<LineRecord> expected;
        for (int i = 0; i < lines.size(); ++i) {
            if (i == start) {
                table.addProcedureStart(lines[i], &procedure);
                expected.emplace_back(LineRecord::ProcedureStart, lines[i], 7u);
            } else {
                table.addLineRecord(lines[i], values[i]);
                expected.emplace_back(LineRecord::Statement, lines[i], values[i]);
            }
        }
        table.resolveProcedureSlots([&procedure](const void *symbol) { return symbol == &procedure ? 7u : 0u; });
        std::stable_sort(expected.begin(), expected.end(), [](const LineRecord &a, const LineRecord &b) { return a.line < b.line; });
        const std::vector<LineRecord> kept = table.takeRecords();
        QCOMPARE(kept.size(), expected.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            QCOMPARE(kept[i].kind, expected[i].kind);
            QCOMPARE(kept[i].line, expected[i].line);
            QCOMPARE(kept[i].value, expected[i].value);
        }
        QCOMPARE(table.count(), 0);
    }

    // Tables filled to the first step in which their memory is asked for, one past it, past
    // the largest step, to the run file's limit, and reused after being filled, keep every
    // record in line order.
    void fullTablesKeepEveryRecord_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<bool>("reused");
        // Records on consecutive lines, a code byte apart, take one byte each.
        const int step = 4096;
        QTest::newRow("one step of records") << step << false;
        QTest::newRow("a record into the second step") << step + 1 << false;
        QTest::newRow("past the largest step") << 12000 << false;
        QTest::newRow("the run file's limit") << LineTable::maxRecords << false;
        QTest::newRow("reused after being filled") << 6000 << true;
    }
    void fullTablesKeepEveryRecord()
    {
        QFETCH(int, capacity);
        QFETCH(bool, reused);
        LineTable table;
        table.allocate(capacity);
        if (reused) {
            for (int i = 0; i < capacity; ++i)
                table.addLineRecord(i, 0);
            table.allocate(capacity);
        }
        // Now and then a record goes before all earlier ones, so that records also move.
        for (int i = 0; i < capacity; ++i)
            table.addLineRecord(i % 1000 == 999 ? -i : i, uint32_t(i));
        const auto &kept = table.records();
        QCOMPARE(int(kept.size()), capacity);
        for (size_t i = 0; i < kept.size(); ++i) {
            QCOMPARE(kept[i].line, int(kept[i].value) % 1000 == 999 ? -int(kept[i].value) : int(kept[i].value));
            if (i > 0)
                QVERIFY(kept[i - 1].line <= kept[i].line);
        }
    }

    void procedureStartsResolveToTheirOwnSlots_data()
    {
        // Procedure starts at the given lines (procedure i has slot 10 + i) into a table of
        // `capacity` records, reallocated once first when `reused`; the kept records' values in order.
        QTest::addColumn<int>("capacity");
        QTest::addColumn<bool>("reused");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QList<uint>>("values");
        QTest::newRow("in line order") << 8 << false << QList<int>{1, 5, 9} << QList<uint>{10, 11, 12};
        QTest::newRow("out of line order") << 8 << false << QList<int>{9, 1, 5} << QList<uint>{11, 12, 10};
        QTest::newRow("ones beyond the capacity are dropped") << 2 << false << QList<int>{4, 2, 3} << QList<uint>{11, 10};
        QTest::newRow("a reused table forgets earlier procedures") << 8 << true << QList<int>{3, 2} << QList<uint>{11, 10};
    }
    void procedureStartsResolveToTheirOwnSlots()
    {
        QFETCH(int, capacity);
        QFETCH(bool, reused);
        QFETCH(QList<int>, lines);
        QFETCH(QList<uint>, values);
        std::vector<int> procedures(size_t(lines.size()));
        LineTable table;
        if (reused) {
            int earlier = 0;
            table.allocate(capacity);
            table.addProcedureStart(1, &earlier);
        }
        table.allocate(capacity);
        for (int i = 0; i < lines.size(); ++i)
            table.addProcedureStart(lines[i], &procedures[size_t(i)]);
        table.addLineRecord(0, 0x500);
        table.resolveProcedureSlots([&procedures](const void *symbol) {
            const auto found = std::find_if(procedures.begin(), procedures.end(), [symbol](const int &p) { return &p == symbol; });
            return found == procedures.end() ? 99u : uint32_t(10 + (found - procedures.begin()));
        });
        QList<uint> kept;
        for (const LineRecord &record : table.records()) {
            if (record.kind == LineRecord::ProcedureStart)
                kept.append(uint(record.value));
            else
                QCOMPARE(uint(record.value), 0x500u);
        }
        QCOMPARE(kept, values);
    }

    // A full table's last procedure start keeps its own procedure; the ones dropped past the
    // limit take no place among the procedures.
    void procedureStartsFillTheLargestTable()
    {
        std::vector<char> procedures(size_t(LineTable::maxRecords) + 2);
        LineTable table;
        table.allocate(LineTable::maxRecords);
        for (size_t i = 0; i < procedures.size(); ++i)
            table.addProcedureStart(int32_t(i), &procedures[i]);
        table.resolveProcedureSlots([&procedures](const void *symbol) { return uint32_t(static_cast<const char *>(symbol) - procedures.data()); });
        const auto &records = table.records();
        QCOMPARE(int(records.size()), LineTable::maxRecords);
        QCOMPARE(records.front().value, 0u);
        QCOMPARE(records.back().value, uint32_t(LineTable::maxRecords - 1));
        QCOMPARE(records.back().line, LineTable::maxRecords - 1);
    }

    void lineTableFitsItsSixteenBitCount()
    {
        LineTable table;
        table.allocate(100000);
        QCOMPARE(table.capacity(), LineTable::maxRecords);
        table.allocate(-5);
        QCOMPARE(table.capacity(), 0);
        table.addLineRecord(1, 1);
        QCOMPARE(table.capacity(), 0);
    }

    // A table that cannot reserve its memory ends the compile with the fatal message, and is
    // left empty, without capacity: records still coming are dropped, and it serves again.
    void aFailedReservationLeavesAnEmptyTable()
    {
        const ReportedMessages reported;
        LineTable table;
        table.allocate(100);
        for (int line = 1; line <= 10; ++line)
            table.addLineRecord(line, uint32_t(line));
        table.addLineRecord(0, 0x10000);
        // The limit below leaves room for the report only while the table's region is one
        // growth step.
        QCOMPARE(ReservedRegion(1).size(), ReservedRegion::growthStep);
        const size_t mapped = mappedBytes();
        QVERIFY(mapped > 0);
        bool stopped = false;
        {
            // The table's own region goes back before the new one is reserved: the limit keeps
            // half of it, room for the report, too little for a region.
            const AddressSpaceLimit limit(mapped - ReservedRegion::growthStep / 2);
            if (limit.alreadyLower())
                QSKIP("the address space is limited below what the test sets already");
            QVERIFY(limit.applied());
            try {
                table.allocate(100);
            } catch (int) {
                stopped = true;
            }
        }
        QVERIFY(stopped);
        QCOMPARE(reported.numbers(), std::vector<int>{MessageId::MemoryExhausted});
        QCOMPARE(table.capacity(), 0);
        QCOMPARE(table.count(), 0);
        table.addLineRecord(11, 11);
        table.addLineRecord(0, 0x20000);
        QCOMPARE(table.count(), 0);
        QVERIFY(table.records().empty());
        table.allocate(100);
        table.addLineRecord(12, 12);
        QCOMPARE(table.count(), 1);
        QCOMPARE(table.records().front().value, 12u);
    }

    void compactionLeavesOneEmptyRecord()
    {
        LineTable table;
        table.allocate(10);
        table.addLineRecord(3, 1);
        table.compact();
        QCOMPARE(table.capacity(), 2);
        QCOMPARE(int(table.records().size()), 2);
        QCOMPARE(table.records()[1].kind, LineRecord::Statement);
        QCOMPARE(table.records()[1].line, 0);
        QCOMPARE(table.records()[1].value, 0u);
        table.compact();
        QCOMPARE(int(table.records().size()), 2);
    }

    // A compacted table is full: a record after it, even in line order, is dropped.
    void compactedTableTakesNoMoreRecords()
    {
        LineTable table;
        table.allocate(100);
        table.addLineRecord(3, 1);
        table.compact();
        table.addLineRecord(4, 2);
        table.addLineRecord(5, 3);
        QCOMPARE(table.capacity(), 2);
        QCOMPARE(int(table.records().size()), 2);
        QCOMPARE(table.records()[0].value, 1u);
        QCOMPARE(table.records()[1].line, 0);
    }

    // Reading the records between additions, across the steps in which their memory is asked
    // for, shows the records in use only, and later additions still land in line order.
    void recordsReadBetweenAdditionsAreTheOnesInUse()
    {
        const int capacity = 3 * 4096 / 2;
        LineTable table;
        table.allocate(capacity);
        // Every 50th record goes back to line 0. Each read decodes and sorts the whole table:
        // it is read every 61st addition, a stride that also meets those records, and after
        // the last.
        for (int i = 0; i < capacity; ++i) {
            const bool back = i % 50 == 49;
            table.addLineRecord(back ? 0 : i, uint32_t(i));
            QCOMPARE(table.count(), i + 1);
            if (i % 61 != 0 && i != capacity - 1)
                continue;
            const auto &records = table.records();
            QCOMPARE(int(records.size()), i + 1);
            QVERIFY(std::is_sorted(records.begin(), records.end(),
                                   [](const LineRecord &a, const LineRecord &b) { return a.line < b.line; }));
            QCOMPARE(records.back().value, uint32_t(back ? i - 1 : i));
            // The records of line 0 keep the order they were added in.
            for (int k = 0; k <= (i + 1) / 50; ++k)
                QCOMPARE(records[size_t(k)].value, uint32_t(k == 0 ? 0 : 50 * k - 1));
        }
        const std::vector<LineRecord> taken = table.takeRecords();
        QCOMPARE(int(taken.size()), capacity);
        QVERIFY(table.records().empty());

        // An empty table compacts to its one zero record.
        table.allocate(10);
        table.compact();
        QCOMPARE(int(table.records().size()), 1);
        QCOMPARE(table.records()[0].line, 0);
        QCOMPARE(table.records()[0].value, 0u);
    }

    void symbolSlotsKeepLongNamesInTheStringTable()
    {
        SymbolSlots symbols;
        SymbolSlots::Symbol counter;
        counter.name = "COUNTER";
        counter.kind = 400;
        counter.typeCode = 2;
        counter.size = 4;
        counter.address = 0x1234;
        QCOMPARE(symbols.addSymbol(counter), 0);
        SymbolSlots::Symbol matrix = counter;
        matrix.name = "MATRIX_VALUES";
        matrix.shapeByte = 2;
        matrix.parent = 0;
        QCOMPARE(symbols.addSymbol(matrix, {3, 4}), 1);
        QCOMPARE(symbols.count(), 3);
        QCOMPARE(symbols.stringTableLength(), 4u + 14u);

        const QByteArray bytes = symbols.slotBytes();
        QCOMPARE(bytes.size(), 3 * SymbolSlots::slotSize);
        QCOMPARE(bytes.mid(5, 8), QByteArray("COUNTER\0", 8));
        QCOMPARE(qFromLittleEndian<uint16_t>(bytes.constData() + 15), uint16_t(400));
        QCOMPARE(qFromLittleEndian<int32_t>(bytes.constData() + 29), -1);
        const char *second = bytes.constData() + 33;
        QCOMPARE(qFromLittleEndian<uint32_t>(second + 5), 0u);
        QCOMPARE(qFromLittleEndian<uint32_t>(second + 9), 4u);
        QCOMPARE(int(second[20]), 2);
        const char *dimensions = bytes.constData() + 66;
        QCOMPARE(int(dimensions[0]), 2);
        QCOMPARE(qFromLittleEndian<uint32_t>(dimensions + 1), 3u);
        QCOMPARE(qFromLittleEndian<uint32_t>(dimensions + 5), 4u);
        QCOMPARE(symbols.stringTable(), QByteArray("\x12\0\0\0MATRIX_VALUES\0", 18));
    }

    void fileKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("download file of generation 3") << "/home/u/prog.O3U" << 50;
        QTest::newRow("dot in a directory name") << "/home/u.v2/prog.o3u" << 50;
        QTest::newRow("backslash path") << "C:\\x.y\\prog" << 0;
        QTest::newRow("no dot") << "/home/u.v2/prog" << 0;
        QTest::newRow("source") << "main.ORV" << 1;
        QTest::newRow("library") << "lib.ovl" << 132;
        QTest::newRow("intermediate") << "a.oip" << 129;
        QTest::newRow("run file 1") << "a.ovr" << 17;
        QTest::newRow("driver 5") << "a.od4" << 87;
        QTest::newRow("system image 4") << "oac0100.oap" << 69;
        QTest::newRow("check file 2") << "a.cr2" << 36;
        QTest::newRow("unknown") << "a.txt" << 0;
    }

    void fileKinds()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QCOMPARE(fileKindOfExtension(path), kind);
    }
};

QTEST_GUILESS_MAIN(TestOutputTables)
#include "tst_outputtables.moc"
