// The run file counts its line records and symbol-table slots in 16 bits: whole compiles of
// generated programs at and past those limits through the console compiler.
#include "ConsoleCompilerProcess.h"

#include "runfile/RunFile.h"
#include "sysfiles/ModuleGeneration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// MAIN with `statements` assignments from line 3 on: MAIN's own record, one record for each
// assignment and one for END, so that the 65,536th record stands on line 65,537.
QByteArray statementsProgram(int statements)
{
    QByteArray text = "TASK MAIN\r\n  LONG A\r\n";
    for (int i = 0; i < statements; ++i)
        text += "  A = A + 1\r\n";
    return text + "END\r\n";
}

// `variables` global LONGs, twenty to a line, and MAIN, which takes one more slot.
QByteArray globalsProgram(int variables)
{
    QByteArray text;
    for (int first = 0; first < variables; first += 20) {
        text += "LONG ";
        for (int i = first; i < qMin(first + 20, variables); ++i)
            text += (i > first ? ", V" : "V") + QByteArray::number(i);
        text += "\r\n";
    }
    return text + "TASK MAIN\r\n  V0 = 2\r\nEND\r\n";
}

// MAIN on lines 1 to 3, then `routines` subroutines of four lines each, the one numbered k
// from line 4 + 4k on: each takes 22 slots (itself, a parameter and twenty locals).
QByteArray routinesProgram(int routines)
{
    QByteArray text = "TASK MAIN\r\n  NOP\r\nEND\r\n";
    for (int k = 0; k < routines; ++k) {
        const QByteArray n = QByteArray::number(k);
        text += "SUB S" + n + "(LONG A)\r\n  LONG B0, B1, B2, B3, B4, B5, B6, B7, B8, B9, C0, C1, C2, C3, C4, C5, C6, C7, C8, "
                              "C9\r\n  B0 = A\r\nEND\r\n";
    }
    return text;
}

// Room for the variables of the largest program.
const QByteArray largeRam = "-Rb65536\n-Rs1048576\n";
// Room for the code of the longest program: the standard flash up to 12 MB.
const QByteArray largeFlash = "-es12582912\n";

} // namespace

class TestRunFileLimits : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString runFilePath() const
    {
        return QDir(m_dir.path()).filePath(QStringLiteral("prog") + QLatin1String(ModuleGenerations::extensions(1).run));
    }

    QStringList compile(const QByteArray &program, const QByteArray &makefileLines = QByteArray())
    {
        QFile::remove(runFilePath());
        return ConsoleCompilerProcess::compileProgram(m_dir.path(), program, makefileLines);
    }

    bool readRunFile(RunFile::Contents &contents)
    {
        QFile file(runFilePath());
        QString reason;
        return file.open(QIODevice::ReadOnly) && RunFile::read(file.readAll(), contents, &reason);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    // The table keeps every record up to the limit, ends with one empty record while there is
    // room for it, and warns once, at the first record it cannot keep.
    void lineRecordsUpToAndPastTheLimit_data()
    {
        QTest::addColumn<int>("statements");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("endsEmpty");
        const QString warning = QStringLiteral("prog.orv(%1) : Warning[6099]: [99] Program too large. Maximum number of lines limited to 65535");
        QTest::newRow("room for the empty record") << 65532 << QStringList() << 65535 << true;
        QTest::newRow("full without the empty record") << 65533 << QStringList() << 65535 << false;
        QTest::newRow("one record past the limit") << 65534 << QStringList{warning.arg(65537)} << 65535 << false;
        QTest::newRow("thousands past the limit") << 70000 << QStringList{warning.arg(65537)} << 65535 << false;
    }

    void lineRecordsUpToAndPastTheLimit()
    {
        QFETCH(int, statements);
        QFETCH(QStringList, messages);
        QFETCH(int, records);
        QFETCH(bool, endsEmpty);
        QCOMPARE(compile(statementsProgram(statements), largeFlash), messages);
        RunFile::Contents contents;
        QVERIFY(readRunFile(contents));
        QCOMPARE(int(contents.lines.size()), records);
        QCOMPARE(int(contents.info.lineCount), records);
        const RunFile::LineEntry &last = contents.lines.back();
        QCOMPARE(last.line == 0 && last.value == 0, endsEmpty);
        for (size_t i = 1; i + (endsEmpty ? 1 : 0) < contents.lines.size(); ++i)
            QVERIFY(contents.lines[i - 1].line < contents.lines[i].line);
    }

    // A program past the slots is too large: the error says so at the start of the subroutine
    // whose slots pass the limit, or without a line when the global data alone pass it; no run
    // file is written.
    void symbolSlotsUpToAndPastTheLimit_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<QStringList>("messages");
        const QString tooLarge = QStringLiteral("prog.orv(%1) : Error[6163]: [163] Program too large. Maximum number of "
                                                "symbol-table slots (variables, labels, tasks and subroutines) limited to 65535");
        QTest::newRow("globals at the limit") << globalsProgram(65534) << 65535 << QStringList();
        QTest::newRow("globals past the limit") << globalsProgram(65600) << 0 << QStringList{tooLarge.arg(0)};
        QTest::newRow("routines below the limit") << routinesProgram(2978) << 1 + 2978 * 22 << QStringList();
        // Subroutine 2978 takes slots 65,518 to 65,539.
        QTest::newRow("routines past the limit") << routinesProgram(2990) << 0 << QStringList{tooLarge.arg(4 + 4 * 2978)};
    }

    void symbolSlotsUpToAndPastTheLimit()
    {
        QFETCH(QByteArray, program);
        QFETCH(int, slotCount);
        QFETCH(QStringList, messages);
        QCOMPARE(compile(program, largeRam), messages);
        RunFile::Contents contents;
        QCOMPARE(readRunFile(contents), messages.isEmpty());
        if (messages.isEmpty())
            QCOMPARE(int(contents.info.symbolSlotCount), slotCount);
    }
};

QTEST_GUILESS_MAIN(TestRunFileLimits)
#include "tst_runfilelimits.moc"
