/*
 * Builds system image files in a temporary folder, installs them, and checks which table entry
 * each instruction, function and opcode lookup reads. The builder gives every record code derived
 * from its table and entry number, so comparing code bytes shows where a lookup went. Tests patch
 * the plain image before it is installed to redirect entries, withdraw records or damage
 * positions. The image, the compile options and the decoded records are global state, so each test
 * loads its own image first. Compile messages arrive through the compiler's signal, and a lookup
 * that must fail is expected to report one and throw an int.
 */
#include "LittleEndianBytes.h"
#include "SysfileFixtures.h"
#include "SystemImageInstall.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "driver/OrvanCompiler.h"
#include "installation/generator/InstallationLayout.h"
#include "installation/generator/SystemFileBuilder.h"
#include "sysfiles/InstructionRecords.h"
#include "sysfiles/SysfilesState.h"
#include "sysfiles/SystemImage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace SysfileFixtures;
using namespace InstallationLayout;

namespace {

// The bytes are copied, so the result can still be compared after another image has been loaded. A
// null record gives an empty array, which the tests treat as no answer.
QByteArray codeOf(const InstructionRecord *record)
{
    return record ? QByteArray(reinterpret_cast<const char *>(record->code.data()), record->codeLength) : QByteArray();
}

// The entry number is passed as low byte and high byte: entry 57 goes in as 57 and 0. The builder
// makes the image with the same rule, so these bytes identify both table and entry.
QByteArray expected(uint8_t table, int entry)
{
    return SystemFileBuilder::instructionCode(table, uint8_t(entry), uint8_t(entry >> 8));
}

} // namespace

class TestInstructionRecords : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole run; loadImage installs each new image into it.
    QTemporaryDir m_dir;
    std::unique_ptr<OrvanCompiler> m_job;
    // Numbers and texts of the reported messages, filled side by side by the connection made in
    // initTestCase. An empty list after lookups means that nothing was reported.
    QList<int> m_numbers;
    QStringList m_texts;

    // Replaces the current image by one built from spec. The patch receives the plain image, so
    // its offsets are those of the header words and tables before installation.
    void loadImage(const SystemFileSpec &spec, const std::function<void(QByteArray &)> &patch = {})
    {
        // The old image has to go first, or lookups could still be answered from it after the file
        // is replaced.
        releaseSystemImage();
        selectSystemFolder(m_dir.path(), spec.generation);
        compilerState().options.intermediateName = m_dir.filePath("main.oip").toLatin1();
        QByteArray plain = SystemFileBuilder::systemImage(spec);
        // Calling an empty std::function would throw, and most callers pass no patch.
        if (patch)
            patch(plain);
        QVERIFY(installSystemImage(m_dir.path(), plain));
        // Cleared last, so that a test sees only the messages of its own lookups.
        m_numbers.clear();
        m_texts.clear();
    }
    // Runs a lookup that must stop the compile; the message and its extra text are checked.
    template <typename Lookup>
    void expectStop(Lookup lookup, int number, const QString &extra)
    {
        // Messages from earlier lookups must not count, because exactly one number is expected
        // below.
        m_numbers.clear();
        m_texts.clear();
        bool stopped = false;
        // A stopped compile shows itself as a thrown int. An exception of another type is not
        // caught here and fails the test.
        try {
            lookup();
        } catch (int) {
            stopped = true;
        }
        QVERIFY(stopped);
        QCOMPARE(m_numbers, QList<int>{number});
        QVERIFY2(m_texts.value(0).endsWith(extra), qPrintable(m_texts.value(0)));
    }

private slots:
    // Runs once before the first test. The compiler object is kept for all tests because its
    // signal is the channel through which lookups report; only text and number are recorded.
    void initTestCase()
    {
        m_job = std::make_unique<OrvanCompiler>(QString(), nullptr, OrvanCompiler::englishLanguage);
        connect(m_job.get(), &OrvanCompiler::signalCompileMessage, this,
                [this](QString text, int number, QString, int, int) { m_numbers << number; m_texts << text; });
    }
    void cleanupTestCase()
    {
        // The function table and the image are global and would otherwise outlive the tests.
        releaseSystemFunctionTable();
        releaseSystemImage();
    }

    void recordPositions_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("code");
        // Operator positions: SP_Plus 0, SP_BITAND 7, SP_SAL 10, others 35.
        QTest::newRow("AND, form 2, width 4 reads BITAND entry 18") << 0 << expected(OperatorTables + 7, 18);
        QTest::newRow("Plus, form 0 reads entry 2 + 4w") << 1 << expected(OperatorTables + 0, 2 + 8);
        QTest::newRow("SAL, form 1, width 2 reads entry 9") << 2 << expected(OperatorTables + 10, 9);
        QTest::newRow("unlisted operator uses entry 35") << 3 << expected(OperatorTables + 35, 2);
        QTest::newRow("width outside 1..4 uses the form") << 4 << expected(OperatorTables + 0, 3);
        // In the access and type lookups, direction 1 reads the load table and direction 2 the
        // store table.
        QTest::newRow("access: kind 3, load, a = 2, b = 7") << 5 << expected(LoadTable, 18);
        QTest::newRow("access: kind 4, store, a = 1, b = 5") << 6 << expected(StoreTable, 42);
        QTest::newRow("access: array element load, flag ignored") << 7 << expected(LoadTable, 36 + 4);
        QTest::newRow("type: kind 2, load, flag 1") << 8 << expected(LoadTable, 77);
        QTest::newRow("type: kind 4, store") << 9 << expected(StoreTable, 41);
        QTest::newRow("load/store by type 3, flag 1") << 10 << expected(LoadTable, 81);
        QTest::newRow("load/store by negative type") << 11 << expected(LoadTable, 0);
        QTest::newRow("element A: a 3, c 5, b 4") << 12 << expected(ElementTableA, 6 + 2);
        QTest::newRow("element B: a 4, c 4, flag 0, b 1") << 13 << expected(ElementTableB, 32);
        QTest::newRow("element B: c 4, flag 1, a 2") << 14 << expected(ElementTableB, 14);
        QTest::newRow("indexed 57") << 15 << expected(IndexedTable, 57);
    }
    void recordPositions()
    {
        QFETCH(int, which);
        loadImage(SystemFileSpec(3));
        const InstructionRecord *record = nullptr;
        switch (which) {
        case 0: record = lookupOperatorInstruction(300, 2, 4); break;
        case 1: record = lookupOperatorInstruction(311, 0, 2); break;
        case 2: record = lookupOperatorInstruction(321, 1, 2); break;
        case 3: record = lookupOperatorInstruction(310, 1, 0); break;
        case 4: record = lookupOperatorInstruction(311, 3, 7); break;
        case 5: record = lookupAccessInstruction(2, 7, 3, 1, 0); break;
        case 6: record = lookupAccessInstruction(1, 5, 4, 2, 0); break;
        case 7: record = lookupAccessInstruction(1, 4, 5, 1, 1); break;
        case 8: record = lookupTypeInstruction(2, 1, 1); break;
        case 9: record = lookupTypeInstruction(4, 2, 0); break;
        case 10: record = lookupLoadStoreInstruction(3, 1); break;
        case 11: record = lookupLoadStoreInstruction(-1, 0); break;
        case 12: record = lookupElementInstruction(3, 4, 5, 4, 0); break;
        case 13: record = lookupElementInstruction(4, 1, 4, 0, 0); break;
        case 14: record = lookupElementInstruction(2, 0, 4, 1, 1); break;
        case 15: record = instructionByIndex(57); break;
        }
        QTEST(codeOf(record), "code");
        // A null record yields empty code and has already ended the test at the comparison above,
        // so record can be dereferenced here.
        QCOMPARE(record->width1, uint8_t(4));
        QCOMPARE(record->width2, uint8_t(4));
        QCOMPARE(m_numbers, QList<int>());
    }

    void decodedRecordsFollowTheLoadedImage()
    {
        loadImage(SystemFileSpec(3));
        const InstructionRecord *indexed = instructionByIndex(57);
        QCOMPARE(codeOf(indexed), expected(IndexedTable, 57));
        // Other lookups in between leave a returned record as it was.
        QCOMPARE(codeOf(lookupTypeInstruction(4, 2, 0)), expected(StoreTable, 41));
        QCOMPARE(codeOf(indexed), expected(IndexedTable, 57));
        // Equal pointers show that the second request was answered with the record already
        // decoded.
        QCOMPARE(instructionByIndex(57), indexed);

        // The same image file with other code at the same position: the new bytes count.
        loadImage(SystemFileSpec(3), [](QByteArray &b) {
            // Header word n lies at byte 4 + 4 * n, so byte 36 is word 8, the indexed table.
            // Entries of 4 bytes start 2 bytes into a table, which puts entry 57 at table + 230.
            // In the record it points to, the code starts at byte 20.
            const uint32_t table = qFromLittleEndian<uint32_t>(b.constData() + 36);
            const uint32_t record = qFromLittleEndian<uint32_t>(b.constData() + table + 2 + 4 * 57);
            b[int(record) + 20] = char(0x5A);
        });
        QByteArray patched = expected(IndexedTable, 57);
        patched[0] = char(0x5A);
        // Guards the test itself: if the builder already produced 0x5A here, the comparison below
        // would prove nothing.
        QVERIFY(patched != expected(IndexedTable, 57));
        QCOMPARE(codeOf(instructionByIndex(57)), patched);

        releaseSystemImage();
        // Without an image, entry 57 must stop the compile although its record was decoded twice
        // before.
        expectStop([] { instructionByIndex(57); }, 6005, QString::fromLatin1(systemImageState().names.systemImage));
    }

    void repeatedLookupsReturnTheFirstRecord_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("code");
        // The rows sit at the edges of the kept ranges: indexed entries 0 and 255, the last
        // operator table with form 3 and width 4 (3 + 16 = 19), and SAL with form 0 and width 0,
        // which stays entry 0.
        QTest::newRow("indexed entry 0") << 0 << expected(IndexedTable, 0);
        QTest::newRow("indexed entry 255") << 1 << expected(IndexedTable, 255);
        QTest::newRow("last operator, entry 19") << 2 << expected(OperatorTables + 35, 19);
        QTest::newRow("first operator, entry 0 of a kept form") << 3 << expected(OperatorTables + 10, 0);
        QTest::newRow("load entry 127") << 4 << expected(LoadTable, 127);
        QTest::newRow("store entry 41") << 5 << expected(StoreTable, 41);
    }
    void repeatedLookupsReturnTheFirstRecord()
    {
        QFETCH(int, which);
        loadImage(SystemFileSpec(3));
        // Wrapping the request makes each repetition use exactly the same arguments.
        const auto lookup = [which]() -> const InstructionRecord * {
            switch (which) {
            case 0: return instructionByIndex(0);
            case 1: return instructionByIndex(255);
            case 2: return lookupOperatorInstruction(310, 3, 4);
            case 3: return lookupOperatorInstruction(321, 0, 0);
            case 4: return lookupAccessInstruction(1, 63, 2, 1, 1);
            default: return lookupTypeInstruction(4, 2, 0);
            }
        };
        const InstructionRecord *first = lookup();
        QTEST(codeOf(first), "code");
        // The same entry of other tables and other entries in between find their own records
        // and leave the answer as it was.
        for (int n = 0; n < 256; ++n)
            QCOMPARE(codeOf(instructionByIndex(n)), expected(IndexedTable, n));
        // Entry 19 again, but of table 0 instead of 35: a store keyed by entry number alone would
        // return the wrong record.
        QCOMPARE(codeOf(lookupOperatorInstruction(311, 3, 4)), expected(OperatorTables + 0, 19));
        QCOMPARE(codeOf(lookupOperatorInstruction(321, 2, 0)), expected(OperatorTables + 10, 2));
        QCOMPARE(codeOf(lookupAccessInstruction(2, 7, 3, 1, 0)), expected(LoadTable, 18));
        // The pointer shows that the same record is returned, and the code check after it shows
        // that the lookups in between did not overwrite it.
        QCOMPARE(lookup(), first);
        QTEST(codeOf(lookup()), "code");
        QCOMPARE(m_numbers, QList<int>());
    }

    // Every operator code reaches the record table of its place in the operator list, as a
    // search of the list finds it; codes of no place share the last table.
    void everyOperatorFindsItsTable()
    {
        loadImage(SystemFileSpec(3));
        // AND, OR and XOR (300 to 302) take the tables of their bitwise forms.
        const QHash<int, int> listed = {{311, 0}, {312, 1}, {313, 2}, {314, 3}, {315, 4}, {318, 5}, {300, 7}, {317, 6}, {316, 7}, {319, 8}, {320, 9}, {321, 10}, {322, 11}, {323, 12}, {324, 16}, {301, 6}, {302, 5}, {303, 24}, {306, 25}, {307, 26}, {309, 27}, {308, 28}, {305, 29}, {304, 30}, {488, 33}, {489, 34}};
        // Codes are cut to 16 bits before the search: 65536 + 311 counts as 311 and finds table 0,
        // and -65536 + 489 counts as 489 and finds table 34. The code -1 is a case of its own,
        // with table 13.
        QList<int> codes = {-1, 0, 65536 + 311, -65536 + 489, 1000};
        for (int code = 290; code <= 500; ++code)
            codes << code;
        for (int code : codes) {
            const int16_t narrowed = int16_t(code);
            const int table = narrowed == -1 ? 13 : listed.value(narrowed, 35);
            // Width 0 goes with form 3 and asks for entry 3; width 4 goes with form 2 and asks for
            // 2 + 16 = 18. Both forms are at least 2, so it does not matter here which operators
            // keep forms 0 and 1.
            for (int width : {0, 4}) {
                const int entry = width ? 2 + 4 * width : 3;
                // The probe comes first, so the lookup also has to work on an entry that was only
                // probed before.
                QVERIFY(probeOperatorInstruction(code, 3 - width / 4, width));
                const InstructionRecord *record = lookupOperatorInstruction(code, 3 - width / 4, width);
                QVERIFY2(codeOf(record) == expected(uint8_t(OperatorTables + table), entry), qPrintable(QString::number(code)));
                QCOMPARE(lookupOperatorInstruction(code, 3 - width / 4, width), record);
            }
        }
        QCOMPARE(m_numbers, QList<int>());
    }

    // A reloaded image answers every kind of lookup from its own tables, though the records
    // of the image before were found already, whether that image was released or the whole
    // state of the system files was reset.
    void reloadedImageAnswersEveryLookupAfresh_data()
    {
        QTest::addColumn<bool>("resetState");
        QTest::newRow("image released") << false;
        QTest::newRow("state reset") << true;
    }
    void reloadedImageAnswersEveryLookupAfresh()
    {
        QFETCH(bool, resetState);
        // One request for each kind of lookup, run unchanged before and after the reload. The
        // results are copied bytes, because records of the first image cannot be used once it is
        // gone.
        const auto lookups = [] {
            return QList<QByteArray>{codeOf(lookupOperatorInstruction(311, 2, 4)), codeOf(lookupAccessInstruction(2, 7, 3, 1, 0)),
                                     codeOf(lookupElementInstruction(3, 4, 5, 4, 0)), codeOf(instructionByIndex(57)),
                                     codeOf(lookupRegisterOperatorInstruction(311, 2))};
        };
        loadImage(SystemFileSpec(3));
        const QList<QByteArray> before = {expected(OperatorTables + 0, 18), expected(LoadTable, 18),
                                          expected(ElementTableA, 8), expected(IndexedTable, 57),
                                          expected(OperatorTables + 0, 2)};
        QCOMPARE(lookups(), before);
        // The reset clears more than the image. The loadImage call that follows selects folder and
        // generation again, so both rows continue from the same settings.
        if (resetState)
            resetSysfilesState();
        // Each entry asked for is made to name the record of its neighbour.
        loadImage(SystemFileSpec(3), [](QByteArray &b) {
            // Copies the record position of entry + 1 over that of entry. The record itself stays
            // where it was, so a fresh lookup of entry 18 must now deliver the code of entry 19.
            const auto redirect = [&b](uint32_t table, int entry) {
                const char *neighbour = b.constData() + table + 2 + 4 * (entry + 1);
                putLittleEndian32(b, int(table) + 2 + 4 * entry, qFromLittleEndian<uint32_t>(neighbour));
            };
            // Byte 12 holds the position of the operator list, whose first entry, 2 bytes in,
            // leads to the table of Plus. Bytes 20, 24 and 36 lead straight to the load table,
            // element table A and the indexed table.
            const uint32_t operators = qFromLittleEndian<uint32_t>(b.constData() + 12);
            redirect(qFromLittleEndian<uint32_t>(b.constData() + operators + 2), 18);
            redirect(qFromLittleEndian<uint32_t>(b.constData() + operators + 2), 2);
            redirect(qFromLittleEndian<uint32_t>(b.constData() + 20), 18);
            redirect(qFromLittleEndian<uint32_t>(b.constData() + 24), 8);
            redirect(qFromLittleEndian<uint32_t>(b.constData() + 36), 57);
        });
        const QList<QByteArray> after = {expected(OperatorTables + 0, 19), expected(LoadTable, 19),
                                         expected(ElementTableA, 9), expected(IndexedTable, 58),
                                         expected(OperatorTables + 0, 3)};
        QCOMPARE(lookups(), after);
        QCOMPARE(m_numbers, QList<int>());
    }

    void entriesBeyondTheIndexAreReadEachTime()
    {
        // Indexed entry 256 lies beyond the flat index; it is made to name entry 57's record.
        loadImage(SystemFileSpec(3), [](QByteArray &b) {
            const uint32_t table = qFromLittleEndian<uint32_t>(b.constData() + 36);
            putLittleEndian32(b, int(table) + 2 + 4 * 256, qFromLittleEndian<uint32_t>(b.constData() + table + 2 + 4 * 57));
        });
        // The entry beyond the index is asked for first, so the record is decoded through it and
        // entry 57 then has to find that same record.
        const InstructionRecord *beyond = instructionByIndex(256);
        QCOMPARE(codeOf(beyond), expected(IndexedTable, 57));
        QCOMPARE(instructionByIndex(57), beyond); // one decoded record per position
        QCOMPARE(instructionByIndex(256), beyond);
        // An operator entry past the index: form 20 and width 3 ask for entry 32, which the
        // entry of form 0 and width 3 is made to share.
        loadImage(SystemFileSpec(3), [](QByteArray &b) {
            const uint32_t operators = qFromLittleEndian<uint32_t>(b.constData() + 12);
            const uint32_t plus = qFromLittleEndian<uint32_t>(b.constData() + operators + 2);
            // Entry 32 is 20 + 4 * 3 and entry 12 is 0 + 4 * 3. A lookup with form 0 would not
            // reach entry 12, since Plus turns the form into 2 and reads entry 14, so the result
            // is checked by its code.
            putLittleEndian32(b, int(plus) + 2 + 4 * 32, qFromLittleEndian<uint32_t>(b.constData() + plus + 2 + 4 * 12));
        });
        QVERIFY(probeOperatorInstruction(311, 20, 3));
        const InstructionRecord *operatorBeyond = lookupOperatorInstruction(311, 20, 3);
        QCOMPARE(codeOf(operatorBeyond), expected(OperatorTables + 0, 12));
        QCOMPARE(lookupOperatorInstruction(311, 20, 3), operatorBeyond);
        QCOMPARE(m_numbers, QList<int>());
    }

    // The access and element lookups keep their records by argument set: each set, inside the
    // kept ranges or beyond them, finds the same record whichever sets were asked before it,
    // and asking again gives the record found first.
    void argumentSetsKeepTheirOwnRecords()
    {
        // The requests are stored as closures so that the same sequence can be run forward,
        // repeated and run backward. They capture by value, because the loop variables are gone
        // when they are called.
        QList<std::function<const InstructionRecord *()>> lookups;
        const QList<int16_t> types = {-1, 0, 1, 2, 3, 4, 7, 8, 12};
        for (int16_t a : types) {
            // The first argument also takes -1; the second starts at 0.
            for (int16_t b : types.mid(1)) {
                for (uint8_t kind = 0; kind <= 8; ++kind) {
                    for (uint8_t direction = 0; direction <= 4; ++direction) {
                        for (uint8_t flag = 0; flag <= 2; ++flag) {
                            lookups << [=] { return lookupAccessInstruction(a, b, kind, direction, flag); };
                            // For the element lookup, the loop's kind and direction merely supply
                            // values for its third and fourth arguments.
                            lookups << [=] { return lookupElementInstruction(a, b, kind, direction, flag); };
                        }
                    }
                }
            }
        }
        loadImage(SystemFileSpec(3));
        QList<const InstructionRecord *> first;
        QList<QByteArray> forward;
        for (const auto &lookup : lookups) {
            first << lookup();
            forward << codeOf(first.last());
        }
        for (int i = 0; i < lookups.size(); ++i)
            QCOMPARE(lookups[i](), first[i]);
        // A new load drops the kept records, so the backward run decodes them in the opposite
        // order. Pointers of the two loads cannot be compared, so the code bytes are.
        loadImage(SystemFileSpec(3));
        QList<QByteArray> backward;
        // Prepending puts the results back in forward order, which lets the two lists be compared
        // as wholes.
        for (int i = int(lookups.size()) - 1; i >= 0; --i)
            backward.prepend(codeOf(lookups[i]()));
        QCOMPARE(backward, forward);
        // Had a lookup returned null in both runs, the lists would still be equal; this rules that
        // out.
        QVERIFY(!forward.contains(QByteArray()));
        QCOMPARE(m_numbers, QList<int>());
    }

    // A record the system does not offer is no answer to keep: every request stops, also after a
    // neighbouring argument set found its record.
    void recordsNotOfferedStopEveryRequest()
    {
        // Load entry 18 (kind 3, a = 2, flag 0) and element A entry 8 (a 0, c 0) are withdrawn.
        const auto patch = [](QByteArray &b) {
            for (const auto &[headerWord, entry] : {std::pair<int, int>{4, 18}, {5, 8}}) {
                const uint32_t table = qFromLittleEndian<uint32_t>(b.constData() + 4 + 4 * headerWord);
                b[int(qFromLittleEndian<uint32_t>(b.constData() + table + 2 + 4 * entry))] = char(1);
            }
        };
        // Type 9 and flag 2 lie beyond the kept ranges and name the same entries.
        for (bool beyond : {false, true}) {
            const int16_t b = beyond ? 9 : 7;
            const uint8_t flag = beyond ? 2 : 0;
            loadImage(SystemFileSpec(3), patch);
            // With flag 1 the same arguments read entry 34, which is still offered. The request
            // with flag 0 then reads the withdrawn entry 18 and must stop, not fall back on the
            // record just found.
            QCOMPARE(codeOf(lookupAccessInstruction(2, b, 3, 1, 1)), expected(LoadTable, 34));
            expectStop([b] { lookupAccessInstruction(2, b, 3, 1, 0); }, 6200, "301");
            // The stop above has released the image, so the element lookups need it loaded again.
            loadImage(SystemFileSpec(3), patch);
            QCOMPARE(codeOf(lookupElementInstruction(0, 3, 0, 4, flag)), expected(ElementTableA, 9));
            expectStop([flag] { lookupElementInstruction(0, 1, 0, 4, flag); }, 6200, "304");
        }
    }

    void operatorForms()
    {
        loadImage(SystemFileSpec(3));
        // The answer depends on the record reached and not only on the form asked for: form 0
        // gives 2 for Plus, which turns it into form 2, but 1 for SAL, which keeps it.
        QCOMPARE(operatorInstructionForm(311, 0, 1), 2);
        // SAL keeps forms 0 and 1: entry 1 + 4 has form flag 1, entry 0 + 4 form flag 0.
        QCOMPARE(operatorInstructionForm(321, 0, 1), 1);
        QCOMPARE(operatorInstructionForm(321, 1, 1), 2);
        QVERIFY(probeOperatorInstruction(311, 0, 1));
    }

    void recordsNotOffered()
    {
        // Entry 5 of SP_Minus (position 1) gets availability 255, entry 10 availability 1,
        // and the operator table entry of SP_Times (position 2) becomes 0.
        const auto patch = [](QByteArray &b) {
            // The operator list has 4-byte entries after its first 2 bytes, so SP_Minus is at + 6
            // and SP_Times at + 10. Entry 5 stands for form 1 with width 1, and entry 10 for form
            // 2 with width 2.
            const uint32_t operators = qFromLittleEndian<uint32_t>(b.constData() + 12);
            const uint32_t minus = qFromLittleEndian<uint32_t>(b.constData() + operators + 2 + 4);
            b[int(qFromLittleEndian<uint32_t>(b.constData() + minus + 2 + 4 * 5))] = char(255);
            b[int(qFromLittleEndian<uint32_t>(b.constData() + minus + 2 + 4 * 10))] = char(1);
            qToLittleEndian<uint32_t>(0, b.data() + operators + 2 + 8);
        };
        loadImage(SystemFileSpec(3), patch);
        // The probe takes the form as given: form 1 with width 1 is entry 5, whose availability
        // 255 means no. Entry 10 with availability 1 still passes the probe, although the lookup
        // further down stops on it.
        QVERIFY(!probeOperatorInstruction(312, 1, 1));
        QVERIFY(probeOperatorInstruction(312, 2, 2));
        QVERIFY(lookupOperatorInstruction(312, 3, 1));
        QVERIFY(probeOperatorInstruction(312, 3, 1));
        // Asked again after entry 7 was found and kept, so that a neighbour's success does not
        // change the answer for entry 5.
        QVERIFY(!probeOperatorInstruction(312, 1, 1));
        // A table position of 0 means that the operator has no table: the probe answers no, and
        // the lookup below stops with 6200.
        QVERIFY(!probeOperatorInstruction(313, 2, 2));
        // Form 0 becomes 2 here, so the lookup reads 2 + 8 = 10, the entry with availability 1.
        expectStop([] { lookupOperatorInstruction(312, 0, 2); }, 6200, "300");
        // A stop releases the image with the other tables of the compile.
        QVERIFY(!systemImageState().loaded);
        loadImage(SystemFileSpec(3), patch);
        expectStop([] { lookupOperatorInstruction(313, 2, 2); }, 6200, "300");
    }

    void damagedPositionsStopWithCorruptImage_data()
    {
        QTest::addColumn<int>("headerWord");
        QTest::addColumn<uint32_t>("value");
        QTest::newRow("load table beyond the image") << 4 << 0x7FFFFFF0u;
        // The value 0 is a marker: the patch replaces it by the image size less 6, which a row
        // cannot know in advance. Entry 200 of a table placed there lies far past the end.
        QTest::newRow("indexed table near the end") << 8 << 0u;
        // Adding the 2 bytes before the first entry to this position wraps to 1 in 32-bit
        // arithmetic, which would look like a place inside the image.
        QTest::newRow("operator table entry to nowhere") << 2 << 0xFFFFFFFFu;
    }
    void damagedPositionsStopWithCorruptImage()
    {
        QFETCH(int, headerWord);
        QFETCH(uint32_t, value);
        loadImage(SystemFileSpec(1), [&](QByteArray &b) {
            const uint32_t v = value ? value : uint32_t(b.size() - 6);
            qToLittleEndian<uint32_t>(v, b.data() + 4 + 4 * headerWord);
        });
        // Each row damages one table, so the lookups ahead of the damaged one succeed and the
        // first to touch it must stop. For the operator row that is the third lookup.
        expectStop([] {
            lookupAccessInstruction(2, 2, 0, 1, 0);
            instructionByIndex(200);
            lookupOperatorInstruction(311, 2, 4);
        },
                   6005, "oac0100.oac");
    }

    void codeLengthAboveTheWorkAreaIsDamage()
    {
        loadImage(SystemFileSpec(1), [](QByteArray &b) {
            const uint32_t indexed = qFromLittleEndian<uint32_t>(b.constData() + 36);
            const uint32_t record = qFromLittleEndian<uint32_t>(b.constData() + indexed + 2);
            // The code length is a 16-bit number at byte 18 of the record, just before the code.
            // Nothing but the length is changed, so the length alone has to cause the stop.
            qToLittleEndian<int16_t>(513, b.data() + record + 18);
        });
        expectStop([] { instructionByIndex(0); }, 6005, "oac0100.oac");
    }

    void functionTable_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("format");
        QTest::newRow("format 0") << 1 << 0;
        QTest::newRow("format 2") << 1 << 2;
        // This format number does not fit in one byte; cut to 8 bits it would read as 3.
        QTest::newRow("format 259") << 2 << 259;
        QTest::newRow("format 3, aligned code") << 5 << 3;
    }
    void functionTable()
    {
        QFETCH(int, generation);
        QFETCH(int, format);
        SystemFileSpec spec(generation);
        spec.formatNumber = uint16_t(format);
        // Functions are numbered from 0 in this order, including those that are not offered or
        // have no record. The table therefore counts 5 but holds 3 records, and MID$ and = keep
        // the numbers 2 and 4.
        spec.functions = {function("LEN", 1, {4}), function("HIDDEN", 2, {}), function("MID$", 4, {4, 1, 1}),
                          function("NORECORD", 2, {}), function("=", 5, {4, 4})};
        spec.functions[1].offered = false;
        spec.functions[3].hasRecord = false;
        spec.functions[2].attribute = 7;
        loadImage(spec);
        QCOMPARE(buildSystemFunctionTable(), 5);
        const SystemFunctionTable &table = systemFunctionTable();
        QCOMPARE(int(table.count), 5);
        QCOMPARE(int(table.records.size()), 3);
        const BuiltinFunctionRecord &len = table.records[0];
        const BuiltinFunctionRecord &mid = table.records[1];
        const BuiltinFunctionRecord &equal = table.records[2];
        QCOMPARE(QByteArray(len.name), QByteArray("LEN"));
        QCOMPARE(len.tokenKind, builtinFunctionKind);
        QCOMPARE(mid.tokenKind, builtinStringFunctionKind);
        QCOMPARE(QByteArray(equal.name), QByteArray("="));
        QCOMPARE(int(mid.functionNumber), 2);
        QCOMPARE(int(equal.functionNumber), 4);
        QCOMPARE(int(mid.attributeA), 7);
        QCOMPARE(int(mid.attributeB), 1);
        // Formats from 2 on give the real number of parameters, 3 for MID$. Format 0 gives 16
        // instead, so there the end of the list is found by parameterListEnd, which fills the
        // places from index 3 on in either case.
        const bool counted = format >= 2;
        QCOMPARE(int(mid.parameterCount), counted ? 3 : 16);
        QCOMPARE(mid.parameterTypes[0], 4);
        QCOMPARE(mid.parameterTypes[2], 1);
        QCOMPARE(mid.parameterTypes[3], parameterListEnd);
        QCOMPARE(mid.parameterTypes[15], parameterListEnd);
        QCOMPARE(int(mid.option), 1);

        const FunctionRecord *record = lookupFunctionRecord(2, true);
        QVERIFY(record);
        QCOMPARE(int(record->code[0]), int(functionCodeTag));
        QCOMPARE(int(record->code[1]), 2);
        QCOMPARE(int(record->codeLength), 8);
        // The second argument decides what a missing record means: with false the lookup returns
        // null and reports nothing, with true it stops the compile with 6200.
        QVERIFY(!lookupFunctionRecord(1, false));
        QVERIFY(!lookupFunctionRecord(3, false));
        QCOMPARE(m_numbers, QList<int>());
        expectStop([] { lookupFunctionRecord(1, true); }, 6200, "306");

        // Releasing is also allowed after a stop, and the table then reads as empty.
        releaseSystemFunctionTable();
        QCOMPARE(int(systemFunctionTable().count), 0);
        QVERIFY(systemFunctionTable().records.empty());
    }

    // A function record, kept once decoded, is the one of the image and generation asked for.
    void functionRecordsFollowTheImageAndGeneration()
    {
        // Always asks for function 0 and copies the code, so that results from different images
        // and generations can be held side by side.
        const auto code = [] {
            const FunctionRecord *record = lookupFunctionRecord(0, true);
            return record ? QByteArray(reinterpret_cast<const char *>(record->code.data()), record->codeLength) : QByteArray();
        };
        SystemFileSpec spec(5);
        spec.functions = {function("MID$", 4, {4, 1, 1})};
        loadImage(spec);
        const QByteArray aligned = code();
        // The length is given explicitly because the bytes contain a zero, at which a plain string
        // would end. The fourth byte follows the parameter count: 3 here, and 2 for the other
        // image below.
        QCOMPARE(aligned.left(4), QByteArray("\xF5\x00\x05\x03", 4));
        QCOMPARE(code(), aligned);
        // Another image of the same generation holds its own record.
        SystemFileSpec other = spec;
        other.functions = {function("MID$", 4, {4, 1})};
        loadImage(other);
        QCOMPARE(code().left(4), QByteArray("\xF5\x00\x05\x02", 4));
        // The same image read for a generation that does not align the code: first afresh,
        // then after the aligned record was kept.
        loadImage(spec);
        // Has to come after loadImage, which selects the generation of the spec and would undo the
        // change.
        compilerState().options.generation = 1;
        const QByteArray unaligned = code();
        QVERIFY(unaligned != aligned);
        loadImage(spec);
        QCOMPARE(code(), aligned);
        // Only the generation changes here, without a reload: the aligned record just kept for
        // this image must not be returned.
        compilerState().options.generation = 1;
        QCOMPARE(code(), unaligned);
        QCOMPARE(m_numbers, QList<int>());
    }

    void opcodeTranslation()
    {
        SystemFileSpec spec(3);
        // The bytes are read in pairs of opcode and replacement: 0x21 becomes 0x41 and 0x22
        // becomes 0x42. The last byte, 0x23, has no partner and translates nothing. Pairs work one
        // way only, so 0x41 stays 0x41.
        spec.opcodePairs = QByteArray("\x21\x41\x22\x42\x23", 5);
        loadImage(spec);
        QCOMPARE(translateOpcode(0x21), uint8_t(0x41));
        QCOMPARE(translateOpcode(0x22), uint8_t(0x42));
        QCOMPARE(translateOpcode(0x41), uint8_t(0x41));
        QCOMPARE(translateOpcode(0x23), uint8_t(0x23));
        SystemFileSpec edges(3);
        // Covers both ends of the byte range, a repeated opcode and a chain. A result is not
        // translated again: 0x30 gives 0x31 although 0x31 has a pair of its own.
        edges.opcodePairs = QByteArray("\x00\xff\xff\x00\x30\x31\x30\x32\x31\x30", 10);
        loadImage(edges);
        QCOMPARE(translateOpcode(0x00), uint8_t(0xff));
        QCOMPARE(translateOpcode(0xff), uint8_t(0x00));
        QCOMPARE(translateOpcode(0x30), uint8_t(0x31)); // the first pair naming an opcode holds
        QCOMPARE(translateOpcode(0x31), uint8_t(0x30));
        QCOMPARE(translateOpcode(0x21), uint8_t(0x21)); // the previous image's pairs are gone
        SystemFileSpec none(3);
        none.opcodePairs = QByteArray("\x21", 1);
        loadImage(none);
        QCOMPARE(translateOpcode(0x21), uint8_t(0x21));
        // No pairs are set here, so those of the default spec apply: generation 2 translates 0x10,
        // and generation 1 below leaves it alone.
        loadImage(SystemFileSpec(2));
        QCOMPARE(translateOpcode(0x10), uint8_t(0x90));
        SystemFileSpec formatTwo(1);
        loadImage(formatTwo);
        QCOMPARE(translateOpcode(0x10), uint8_t(0x10));
        // Without an image an opcode passes through unchanged, whereas instructionByIndex stops
        // the compile in that state.
        releaseSystemImage();
        QCOMPARE(translateOpcode(0x10), uint8_t(0x10));
    }
};

// Every test loads the image it needs, so a single one can be run by naming it on the command
// line; initTestCase and cleanupTestCase run in that case too.
QTEST_GUILESS_MAIN(TestInstructionRecords)
#include "tst_instructionrecords.moc"
