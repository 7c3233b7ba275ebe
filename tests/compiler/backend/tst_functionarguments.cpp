// Arguments of built-in functions, whole arrays and array elements among them, compiled by
// the console compiler: the run file is read back and searched for the records of the generated
// generation-1 image, whose code names its table and entry: C5, table, entry, 0, operand.
#include "ConsoleCompilerProcess.h"

#include "runfile/RunFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// These seven lines put the statement under test on the eighth line of the program, which is why
// the expected messages begin with prog.orv(8). Adding or removing a declaration shifts the number
// in every expected message.
const QByteArray declarations = "TASK MAIN\r\n"
                                "  LONG X\r\n"
                                "  REAL R\r\n"
                                "  STRING S$(20), T$(20)\r\n"
                                "  ARRAY A(4) OF WORD\r\n"
                                "  ARRAY Q(3) OF REAL\r\n"
                                "  ARRAY N$(2) OF STRING(8)\r\n";

QByteArray le32(uint32_t value)
{
    char bytes[4];
    qToLittleEndian<uint32_t>(value, bytes);
    return QByteArray(bytes, 4);
}

// Gives the first four bytes only, so a search for it finds the instruction whatever operand
// follows.
QByteArray record(int table, int entry)
{
    return QByteArray::fromHex("c5") + char(table) + char(entry) + '\0';
}

// A record of table 0x80 together with its 32-bit operand, low byte first: indexed(28, 16) is c5
// 80 1c 00 10 00 00 00.
QByteArray indexed(int entry, uint32_t carried)
{
    return record(0x80, entry) + le32(carried);
}

constexpr int loadTable = 0x40;
constexpr int storeTable = 0x50;

} // namespace

// All rows compile in the same temporary folder, so each compile has to clear away the run file of
// the one before it.
class TestFunctionArguments : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // The run file of MAIN with the declarations and the statements; empty when none was written.
    QByteArray compile(const QByteArray &statements, QStringList &messages)
    {
        QFile file(m_dir.filePath("prog.ovr"));
        // Without this a failed compile would leave the previous row's run file in place, and the
        // test would read that as its own result.
        file.remove();
        messages = ConsoleCompilerProcess::compileProgram(m_dir.path(), declarations + statements + "END\r\n");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The bytes at a program address, from the section that holds it.
    static QByteArray bytesAt(const RunFile::Contents &contents, uint32_t address, int n)
    {
        for (size_t i = 0; i < contents.sections.size(); ++i) {
            const SectionRecord &section = contents.sections[i];
            // The first comparison keeps the unsigned subtraction from wrapping. The whole range
            // must fit: in a section of 256 bytes at 0x400000, 20 bytes can start at 0x4000EC at
            // the latest.
            if (address >= section.address && address - section.address + uint32_t(n) <= uint32_t(contents.sectionBytes[i].size()))
                return contents.sectionBytes[i].mid(int(address - section.address), n);
        }
        // An address that no section covers gives an empty array, which then differs from the
        // expected descriptor.
        return QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    // A whole array goes over as its address, its kind (16 numeric, 32 string) and, by
    // the instruction of its parameter, the address of its descriptor.
    void wholeArraysGoOverWithTheirDescriptor_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<uint32_t>("kind");
        QTest::addColumn<QByteArray>("descriptor");
        // A(4) OF WORD: after the first four bytes come the element size 2, the element count 4,
        // the total of 8 bytes and the element size again.
        QTest::newRow("numeric array") << QByteArray("  X = ARRAYSUM(A)\r\n") << 16u
                                       << QByteArray::fromHex("ad5901020200040000000800000002000000");
        // N$(2) OF STRING(8): each element takes 8 + 2 = 10 bytes, so two of them take 20.
        QTest::newRow("string array before a string") << QByteArray("  X = ARRAYFIND(N$, S$)\r\n") << 32u
                                                      << QByteArray::fromHex("ad4c0102") + char(10) + '\0' + le32(2) + le32(20);
        // The same call inside a condition must hand over the same kind and descriptor as in an
        // assignment.
        QTest::newRow("inside a condition") << QByteArray("  IF ARRAYSUM(A) > 0 THEN\r\n    X = 1\r\n  ENDIF\r\n") << 16u
                                            << QByteArray::fromHex("ad5901020200040000000800000002000000");
    }

    void wholeArraysGoOverWithTheirDescriptor()
    {
        QFETCH(QByteArray, statement);
        QFETCH(uint32_t, kind);
        QFETCH(QByteArray, descriptor);
        QStringList messages;
        const QByteArray bytes = compile(statement, messages);
        QCOMPARE(messages, QStringList());
        RunFile::Contents contents;
        QString reason;
        QVERIFY2(RunFile::read(bytes, contents, &reason), qPrintable(reason));

        // indexOf gives -1 when nothing is found, so the check below it covers a missing record as
        // well.
        const int count = int(bytes.indexOf(indexed(28, kind)));
        QVERIFY(count > 0);
        // Searching from the kind record onwards makes sure that the descriptor is handed over
        // after it, and that an earlier record 33 is not taken by mistake.
        const int handOver = int(bytes.indexOf(record(0x80, 33), count));
        QVERIFY(handOver > count);
        // The operand follows the four record bytes. It is a program address and no position in
        // the run file, so bytesAt has to look it up through the sections.
        const uint32_t address = qFromLittleEndian<uint32_t>(bytes.constData() + handOver + 4);
        QCOMPARE(bytesAt(contents, address, descriptor.size()), descriptor);
    }

    // Each argument is computed where its parameter wants it, in the parameter's type: the
    // first in the work register, the second (an element bracketed) into the second register,
    // later ones pushed.
    void argumentsAreLoadedForTheirParameter_data()
    {
        QTest::addColumn<QByteArray>("statement");
        // The records must appear in this order, but other instructions may stand between them.
        QTest::addColumn<QList<QByteArray>>("sequence");
        QTest::addColumn<QStringList>("expectedMessages");
        // In the sums used as entry numbers the second term is the type of the argument given: 2
        // for the LONG X here, 3 for the REAL R and the REAL element Q(2) below.
        QTest::newRow("LONG variable for a REAL")
            << QByteArray("  R = ABS(X)\r\n") << QList<QByteArray>{record(loadTable, 40 + 2)}
            << QStringList{"prog.orv(8) : Warning[6261]: [261] Numeric type converted to REAL in function parameter 1"};
        QTest::newRow("REAL variable for a WORD, second")
            << QByteArray("  S$ = LEFT$(T$, R)\r\n") << QList<QByteArray>{record(loadTable, 72), record(loadTable, 20 + 3)}
            << QStringList{"prog.orv(8) : Warning[6262]: [262] REAL converted to numeric type in function parameter 2"};
        QTest::newRow("REAL element first") << QByteArray("  R = ABS(Q(2))\r\n")
                                            << QList<QByteArray>{record(loadTable, 36 + 3)} << QStringList();
        // Records 52 and 53 stand before the element's own load and 57 and 56 after it. Their
        // order is part of the check, since the sequence is searched from front to back.
        QTest::newRow("WORD element second")
            << QByteArray("  S$ = LEFT$(T$, A(1))\r\n")
            << QList<QByteArray>{record(0x80, 52), record(0x80, 53), record(loadTable, 1), record(loadTable, 78), record(0x80, 57),
                                 record(0x80, 56)}
            << QStringList();
        // With a third argument the pairs 51, 54 and 58, 55 come inside the brackets 52, 53 and
        // 57, 56 of the row above.
        QTest::newRow("WORD element third")
            << QByteArray("  S$ = MID$(T$, 1, A(2))\r\n")
            << QList<QByteArray>{record(0x80, 52), record(0x80, 53), record(0x80, 51), record(0x80, 54), record(loadTable, 1),
                                 record(storeTable, 16), record(0x80, 58), record(0x80, 55), record(0x80, 57), record(0x80, 56)}
            << QStringList();
        // For a string, record 28 carries the declared length where a whole array has its kind: 8
        // for an element of N$, 20 for S$ in the last row.
        QTest::newRow("string element first") << QByteArray("  X = LEN(N$(1))\r\n")
                                              << QList<QByteArray>{record(loadTable, 79), indexed(28, 8)} << QStringList();
        QTest::newRow("string element for a string or string array") << QByteArray("  X = ARRAYFIND(N$(1), S$)\r\n")
                                                                     << QList<QByteArray>{record(loadTable, 79), indexed(28, 8), record(loadTable, 75)} << QStringList();
        QTest::newRow("string variable for a string or string array") << QByteArray("  X = ARRAYFIND(S$, T$)\r\n")
                                                                      << QList<QByteArray>{indexed(28, 20), record(loadTable, 75)} << QStringList();
    }

    void argumentsAreLoadedForTheirParameter()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QList<QByteArray>, sequence);
        QFETCH(QStringList, expectedMessages);
        QStringList messages;
        const QByteArray bytes = compile(statement, messages);
        // Compared before the bytes, so a program that fails to compile shows its messages first.
        QCOMPARE(messages, expectedMessages);
        QVERIFY(!bytes.isEmpty());
        int from = 0;
        for (const QByteArray &expected : sequence) {
            const int at = int(bytes.indexOf(expected, from));
            QVERIFY2(at >= 0, expected.toHex().constData());
            // Moving past the match keeps one record in the image from serving for two entries of
            // the sequence.
            from = at + expected.size();
        }
    }

    void wrongArgumentsAreReported_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QString>("message");
        // Each row appends the parameter's number and then the type given and the type wanted, in
        // that order.
        const QString mismatch = QStringLiteral("prog.orv(8) : Error[6049]: [49] Call of subroutine/function: incorrect data type in parameter ");
        QTest::newRow("REAL for a numeric array") << QByteArray("  X = ARRAYSUM(R)") << mismatch + "1  ( REAL -> ARRAY(Num) )";
        QTest::newRow("string array for a numeric array") << QByteArray("  X = ARRAYSUM(N$)") << mismatch + "1  ( ARRAY(String) -> ARRAY(Num) )";
        // An indexed array counts as its element type, so A(1) is reported as WORD and not as an
        // array.
        QTest::newRow("element for a numeric array") << QByteArray("  X = ARRAYSUM(A(1))") << mismatch + "1  ( WORD -> ARRAY(Num) )";
        QTest::newRow("numeric array for a string") << QByteArray("  X = LEN(A)") << mismatch + "1  ( ARRAY(Num) -> STRING )";
        QTest::newRow("string array for a string") << QByteArray("  S$ = UCASE$(N$)") << mismatch + "1  ( ARRAY(String) -> STRING )";
        QTest::newRow("string array for a REAL") << QByteArray("  R = ABS(N$)") << mismatch + "1  ( ARRAY(String) -> REAL )";
        QTest::newRow("numeric array for a string array")
            << QByteArray("  X = ARRAYFIND(A, S$)") << mismatch + "1  ( ARRAY(Num) -> STRING/ARRAY(String) )";
        // The first parameter of ARRAYFIND takes a string or a string array, the second only a
        // string, so the same N$ passes as parameter 1 and fails as parameter 2.
        QTest::newRow("string array named twice")
            << QByteArray("  X = ARRAYFIND(N$, N$)") << mismatch + "2  ( ARRAY(String) -> STRING )";
        // Both arguments are numeric arrays, so the count is the only thing reported.
        QTest::newRow("one array too many")
            << QByteArray("  X = ARRAYSUM(A, A)")
            << QStringLiteral("prog.orv(8) : Error[6050]: [50] Call of subroutine/function: incorrect number of parameters ARRAYSUM");
        // Outside an argument list the array's name alone is an error of its own, which names the
        // array instead of a parameter.
        QTest::newRow("whole array outside a call")
            << QByteArray("  X = A") << QStringLiteral("prog.orv(8) : Error[6224]: [223] Array element can be accessed by indexes in the array A");
    }

    // Every form a call's argument list may take, its first argument and its errors among
    // them, with the messages the compiler gave them before the list's rules were joined.
    void argumentListFormsAreReported_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QStringList>("messages");
        // The FIFO declaration takes the eighth line, so the statement moves to the ninth.
        const QString line = QStringLiteral("prog.orv(9) : ");
        // Shared by the rows that pass the LONG X to a REAL parameter. It is a warning, so the
        // call goes on to be checked and any count error follows it.
        const QString toReal = line + "Warning[6261]: [261] Numeric type converted to REAL in function parameter 1";
        QTest::newRow("no list") << QByteArray("  R = ABS")
                                 << QStringList{line + "Error[6050]: [50] Call of subroutine/function: incorrect number of parameters ABS"};
        QTest::newRow("empty list") << QByteArray("  R = ABS()")
                                    << QStringList{line + "Error[6050]: [50] Call of subroutine/function: incorrect number of parameters ABS"};
        QTest::newRow("string function without a list")
            << QByteArray("  S$ = UCASE$")
            << QStringList{line + "Error[6050]: [50] Call of subroutine/function: incorrect number of parameters UCASE$"};
        QTest::newRow("numeric first") << QByteArray("  R = ABS(X)") << QStringList{toReal};
        QTest::newRow("numeric first, one too many")
            << QByteArray("  R = ABS(X, R)")
            << QStringList{toReal, line + "Error[6050]: [50] Call of subroutine/function: incorrect number of parameters ABS"};
        // The missing argument takes no place in the count: after the syntax error X is checked as
        // parameter 1 and gets the usual warning.
        QTest::newRow("empty first") << QByteArray("  R = ABS(, X)") << QStringList{line + "Error[6011]: [11] Syntax error", toReal};
        // A comma before the closing parenthesis adds no argument and gives no message of its own.
        QTest::newRow("empty last") << QByteArray("  R = ABS(X,)") << QStringList{toReal};
        // One fault leads to three messages: the gap is a syntax error, the 2 then moves up to
        // parameter 1, where a STRING is wanted, and the call is left with one argument too few.
        QTest::newRow("empty first of a string function")
            << QByteArray("  S$ = LEFT$(, 2)")
            << QStringList{line + "Error[6011]: [11] Syntax error",
                           line + "Error[6049]: [49] Call of subroutine/function: incorrect data type in parameter 1  ( BYTE -> STRING )",
                           line + "Error[6050]: [50] Call of subroutine/function: incorrect number of parameters LEFT$"};
        QTest::newRow("string term first") << QByteArray("  S$ = UCASE$(T$ + S$)") << QStringList();
        // The logical operation is reported once, without a type error for parameter 1; the
        // surplus X then makes the count wrong.
        QTest::newRow("string logic first")
            << QByteArray("  X = LEN(S$ AND T$, X)")
            << QStringList{line + "Error[6057]: [57] Logical operation can only be used within the condition",
                           line + "Error[6050]: [50] Call of subroutine/function: incorrect number of parameters LEN"};
        QTest::newRow("FIFO first") << QByteArray("  R = ABS(F)")
                                    << QStringList{line + "Error[6049]: [49] Call of subroutine/function: incorrect data type in parameter 1  ( FIFO -> REAL )"};
        QTest::newRow("FIFO first of a string function")
            << QByteArray("  S$ = LEFT$(F, 2)")
            << QStringList{line + "Error[6049]: [49] Call of subroutine/function: incorrect data type in parameter 1  ( FIFO -> STRING )"};
        // A gap in the middle shows up only as a wrong count, without the syntax error that a gap
        // in front gives.
        QTest::newRow("empty middle") << QByteArray("  S$ = MID$(T$, , 2)")
                                      << QStringList{line + "Error[6050]: [50] Call of subroutine/function: incorrect number of parameters MID$"};
        QTest::newRow("string term second") << QByteArray("  X = ARRAYFIND(S$, T$ + S$)") << QStringList();
        // The order of the messages matters: the second argument's logic error comes before the
        // type error of parameter 1, and the count comes last.
        QTest::newRow("string logic second")
            << QByteArray("  X = LEN(X, S$ AND T$)")
            << QStringList{line + "Error[6057]: [57] Logical operation can only be used within the condition",
                           line + "Error[6049]: [49] Call of subroutine/function: incorrect data type in parameter 1  ( LONG -> STRING )",
                           line + "Error[6050]: [50] Call of subroutine/function: incorrect number of parameters LEN"};
        QTest::newRow("FIFO second")
            << QByteArray("  S$ = LEFT$(T$, F)")
            << QStringList{line + "Error[6049]: [49] Call of subroutine/function: incorrect data type in parameter 2  ( FIFO -> WORD )"};
        // ABS(X) is complete and still gives its warning; only the call left open adds the error.
        QTest::newRow("unclosed") << QByteArray("  X = ABS(X) + SIN(R")
                                  << QStringList{toReal, line + "Error[-1]: [10] Parameter probably missing in this instruction"};
        QTest::newRow("closed twice") << QByteArray("  R = ABS(X))")
                                      << QStringList{toReal, line + "Error[-1]: [146] Illegal use of the symbol: )"};
    }

    // The statement stands after a FIFO's declaration; the line after it must compile.
    void argumentListFormsAreReported()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QStringList, messages);
        QStringList reported;
        // The whole message list is compared, so a message caused by the following LEN line would
        // fail the row as well. That shows the compiler recovered after the faulty list.
        compile("  FIFO F(4) OF LONG\r\n" + statement + "\r\n  X = LEN(S$) + LEN(T$)\r\n", reported);
        QCOMPARE(reported, messages);
    }

    // After each message the array is used by its elements again, which must still work.
    void wrongArgumentsAreReported()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QString, message);
        QStringList messages;
        // A(1) and N$(2) follow on the next line; if the faulty call had left either array
        // unusable, a second message would appear.
        compile(statement + "\r\n  X = A(1) + LEN(N$(2))\r\n", messages);
        QCOMPARE(messages, QStringList{message});
    }
};

QTEST_GUILESS_MAIN(TestFunctionArguments)
#include "tst_functionarguments.moc"
