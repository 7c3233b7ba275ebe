/*
 * Checks how the tables of a run file turn source lines into code addresses and back, and how
 * variables are found by name and line. initTestCase() builds a small run file by hand and loads
 * it into m_debug; the tests that use m_debug only query it, so the numbers they expect come from
 * the records written there. Lines passed in count from 0, as an editor counts, while global lines
 * and the line of a found position count from 1. The last test takes its tables from a compiled
 * example instead.
 */
#include "ConsoleCompilerProcess.h"
#include "RunFileFixture.h"
#include "WatchProgramFixture.h"
#include "module/DebugIntelligence.h"

#include "compiler/runfile/ByteWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace RunFileFixture;

// A program of main.orv with lib.inc included in its middle: a global COUNTER, a SUB with a
// local COUNTER and a string array, a long-named variable, and in lib.inc a scope that has
// no local search.
class TestDebugIntelligence : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_main;
    QString m_lib;
    // Loaded once in initTestCase(), which Qt Test runs before the other slots. A test that loads
    // another file uses an object of its own, so the order of the tests does not matter.
    DebugIntelligence m_debug;

private slots:
    void initTestCase()
    {
        m_main = m_dir.filePath("main.orv");
        m_lib = m_dir.filePath("lib.inc");
        writeFile(m_main, "main\n");
        writeFile(m_lib, "lib\n");
        RunFile::Contents c = contents(4, {{".OVCODE", 0, "code"}});
        c.includes = {{QFile::encodeName(m_main), 1, 10, 0}, {QFile::encodeName(m_lib), 11, 14, 0}, {QFile::encodeName(m_main), 15, 20, 10}};
        c.lines = {{0, 2, 0x100}, {0, 3, 0x110}, {1, 5, 1}, {0, 6, 0x200}, {0, 7, 0x210}, {1, 12, 7}, {0, 13, 0x300}};
        ByteWriter strings;
        // The length counts its own four bytes, then 16 characters and the closing zero, 21 in
        // all. The string therefore begins at offset 4, the one that slot 5 refers to.
        strings.u32(4 + 17);
        strings.raw(QByteArray("A_VERY_LONG_NAME", 17));
        c.stringTable = strings.bytes();
        // The position of a slot is the index that lookups return and scope lines refer to, so a
        // slot added in the middle shifts the expected numbers. Locals follow the slot of their
        // scope: slot 2 belongs to SUB1, slot 8 to LIBSCOPE. The dimensions slot must come
        // directly after its array.
        c.symbolSlots = variable("COUNTER", 400, 3, 0, 0, 4, 0x1000)  // 0
                        + variable("SUB1", 441, 0, 0, 0, 0, 0)        // 1
                        + variable("COUNTER", 400, 3, 1, 0, 4, 8)     // 2
                        + variable("NAMES", 436, 9, 0, 2, 60, 0x2000) // 3
                        + dimensions(2, {3, 0, 0, 0, 0, 0, 0})        // 4
                        + longNameVariable(4, 8, 0x3000)              // 5
                        + longNameVariable(0xFFFFFF, 8, 0x3100)       // 6
                        + variable("LIBSCOPE", 442, 0, 0, 0, 0, 0, 1) // 7
                        + variable("COUNTER", 400, 5, 2, 0, 2, 0x40); // 8
        QVERIFY(write(m_dir.filePath("program.ovr"), c));
        QVERIFY(!m_debug.isValid());
        QCOMPARE(m_debug.load(m_dir.filePath("program.ovr"), WatchProgramFixture::plusModule()), 0);
        QVERIFY(m_debug.isValid());
    }

    void failedLoadKeepsTheTables()
    {
        DebugIntelligence debug(m_dir.filePath("program.ovr"), WatchProgramFixture::plusModule());
        QCOMPARE(debug.load(m_dir.filePath("missing.ovr"), WatchProgramFixture::plusModule()), 2004);
        QVERIFY(debug.isValid());
        QCOMPARE(debug.codeAddressOfLine(3), 0x110u);
    }

    void localToGlobalLines_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<quint32>("global");
        QTest::newRow("first line") << "main.orv" << 0 << 1u;
        QTest::newRow("before the include") << "main.orv" << 9 << 10u;
        QTest::newRow("after the include") << "main.orv" << 10 << 15u;
        QTest::newRow("last line") << "main.orv" << 15 << 20u;
        // The sum 15 + 16 - 10 = 21 lies beyond the last global line, 20, and gives 0, the value
        // for no line.
        QTest::newRow("past the end") << "main.orv" << 16 << 0u;
        QTest::newRow("include file") << "lib.inc" << 2 << 13u;
        QTest::newRow("another file") << "other.orv" << 2 << 0u;
        QTest::newRow("same file by another path") << "sub/../lib.inc" << 1 << 12u;
        QTest::newRow("negative line") << "main.orv" << -1 << 0u;
    }
    void localToGlobalLines()
    {
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(quint32, global);
        // On POSIX systems a path through sub/.. leads to the file only if sub exists, which the
        // row with another path needs.
        QDir(m_dir.path()).mkpath("sub");
        QCOMPARE(m_debug.globalLine(line, m_dir.filePath(file)), global);
    }

    void addressToSource_data()
    {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<QString>("file");
        QTest::addColumn<quint32>("line");
        QTest::newRow("main") << 0x110u << "main.orv" << 3u;
        QTest::newRow("include") << 0x300u << "lib.inc" << 3u;
        QTest::newRow("no line record") << 0xDEADu << "main.orv" << 0u;
    }
    void addressToSource()
    {
        QFETCH(quint32, address);
        QFETCH(QString, file);
        QFETCH(quint32, line);
        const DebugIntelligence::SourcePosition position = m_debug.sourceLocation(address);
        QCOMPARE(position.fileName, m_dir.filePath(file));
        QCOMPARE(position.line, line);
    }

    void lineToAddress()
    {
        QCOMPARE(m_debug.codeAddressOfLine(3), 0x110u);
        QCOMPARE(m_debug.codeAddressOfLine(5), 0x200u); // a scope line takes the code after it
        QCOMPARE(m_debug.codeAddressOfLine(4), 0u);
        QCOMPARE(m_debug.codeAddressOfLine(99), 0u);
    }

    void breakpointResolution()
    {
        Breakpoint withCode(QFileInfo(m_main), 2);
        m_debug.resolveLocation(withCode);
        QVERIFY(withCode.isResolved());
        QVERIFY(withCode.hasAddress());
        QCOMPARE(withCode.address(), 0x110u);

        // Global line 4 has no line record, and so no code.
        Breakpoint noCode(QFileInfo(m_main), 3);
        m_debug.resolveLocation(noCode);
        QVERIFY(noCode.isResolved());
        QVERIFY(!noCode.hasAddress());
        QCOMPARE(noCode.address(), 0u);

        // This file is not part of the program. The address set beforehand shows that a failed
        // resolve puts it back to 0 instead of leaving the old one.
        Breakpoint elsewhere(QFileInfo(m_dir.filePath("other.orv")), 2);
        elsewhere.setAddress(0x50);
        elsewhere.setHasAddress(false);
        m_debug.resolveLocation(elsewhere);
        QVERIFY(!elsewhere.isResolved());
        QCOMPARE(elsewhere.address(), 0u);
        QVERIFY(!elsewhere.hasAddress());
    }

    void variableLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("globalOnly");
        QTest::addColumn<int>("index");
        QTest::newRow("global outside any scope") << "counter"
                                                  << "main.orv" << 2 << false << 0;
        QTest::newRow("local shadows the global") << "Counter"
                                                  << "main.orv" << 6 << false << 2;
        QTest::newRow("global only") << "COUNTER"
                                     << "main.orv" << 6 << true << 0;
        QTest::newRow("scope without local search") << "counter"
                                                    << "lib.inc" << 2 << false << 0;
        QTest::newRow("array") << "names"
                               << "main.orv" << 6 << false << 3;
        QTest::newRow("long name") << "a_very_long_name"
                                   << "main.orv" << 2 << false << 5;
        QTest::newRow("scopes never match") << "SUB1"
                                            << "main.orv" << 2 << false << -1;
        QTest::newRow("unknown") << "nothing"
                                 << "main.orv" << 2 << false << -1;
        QTest::newRow("outside the program") << "counter"
                                             << "other.orv" << 2 << false << -1;
        QTest::newRow("name over 64 bytes") << QString(65, 'A') << "main.orv" << 2 << false << -1;
    }
    void variableLookup()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(bool, globalOnly);
        QFETCH(int, index);
        QCOMPARE(m_debug.variableIndex(name, line, m_dir.filePath(file), globalOnly), index);
    }

    void variableFacts()
    {
        const QString main = m_main;
        const DebugIntelligence::VariableAddress local = m_debug.variableAddress("counter", 6, main, false);
        QCOMPARE(local.address, 8u);
        QCOMPARE(local.storageKind, 1);
        QCOMPARE(m_debug.variableAddress("counter", 2, main, false).storageKind, 0);
        QCOMPARE(m_debug.variableAddress("nothing", 2, main, false).address, 0u);
        QCOMPARE(m_debug.variableType("counter", 2, main, false), 3);
        QCOMPARE(m_debug.variableLength("names", 2, main, false), 60u);

        QCOMPARE(m_debug.itemKind(3), 436);
        QCOMPARE(m_debug.itemKind(99), -1);
        QCOMPARE(m_debug.itemKind(-1), -1);
        QCOMPARE(m_debug.dimensionCount(3), 2);
        QCOMPARE(m_debug.dimensionSize(3, 0), 2u);
        QCOMPARE(m_debug.dimensionSize(3, 1), 3u);
        QCOMPARE(m_debug.dimensionSize(3, 8), 0u);
        QCOMPARE(m_debug.dimensionSize(8, 0), 0u); // the last record has none after it
        QCOMPARE(m_debug.elementCount(3), 6u);
        // The 60 bytes shared by 2 * 3 elements give 10 each, and elementSize() adds 4 for this
        // string array, which makes 14.
        QCOMPARE(m_debug.elementSize(3), 60u / 6 + 4);
        QCOMPARE(m_debug.elementCount(0), 0u);
        QCOMPARE(m_debug.variableName(5), QString("A_VERY_LONG_NAME"));
        QCOMPARE(m_debug.variableName(6), QString()); // its offset lies past the string table
        QCOMPARE(m_debug.scopeFlag(7), 1u);
        QCOMPARE(m_debug.addressWidth(), 4);
    }

    void sizeOfCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("size");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("2") << 2 << 4;
        QTest::newRow("3") << 3 << 8;
        QTest::newRow("4") << 4 << 0;
        QTest::newRow("-1") << -1 << 0;
    }
    void sizeOfCode()
    {
        QFETCH(int, code);
        QFETCH(int, size);
        QCOMPARE(DebugIntelligence::sizeOfCode(code), size);
    }

    // The console compiler's own output for the blinky example, read back through the tables.
    void compiledExample()
    {
        QTemporaryDir dir;
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::compileExample("blinky", dir.path());
        // The compiler's own text is checked first and printed on failure, so an error in the
        // example does not show up as a puzzling load error.
        QVERIFY2(result.output.contains("Total number of errors: 0"), qPrintable(result.output));

        ModuleInfo module;
        module.typeChar = QLatin1Char('T');
        module.ramSize = 0x820000;
        DebugIntelligence debug;
        QCOMPARE(debug.load(dir.filePath("blinky.ovr"), module), 0);
        const QString source = dir.filePath("blinky.orv");
        // "END" closes the task on line 9 of the source, 8 as the editor counts.
        Breakpoint end(QFileInfo(source), 8);
        debug.resolveLocation(end);
        QVERIFY(end.isResolved());
        QVERIFY(end.hasAddress());
        const DebugIntelligence::SourcePosition position = debug.sourceLocation(end.address());
        QCOMPARE(QFileInfo(position.fileName), QFileInfo(source));
        QCOMPARE(position.line, 9u);
        // "count" is declared in the task, and visible on the line that counts.
        const int count = debug.variableIndex("count", 5, source, false);
        QVERIFY(count >= 0);
        QCOMPARE(debug.variableName(count), QString("COUNT"));
        QCOMPARE(debug.variableIndex("count", 5, dir.filePath("other.orv"), false), -1);
    }
};

QTEST_GUILESS_MAIN(TestDebugIntelligence)
#include "tst_debugintelligence.moc"
