/*
 * Checks how the console compiler treats expressions by compiling short programs and comparing the
 * message lines that come back. Each test hands its statements to compile(), which wraps them in a
 * MAIN task with a fixed set of declarations and returns the messages as a list, empty for a
 * silent compile. Two tests are driven by tables of rows, the others hold their statements inline.
 * Expected messages carry source line numbers, so they depend on the length of the wrapper.
 */
#include "ConsoleCompilerProcess.h"

#include <QTemporaryDir>
#include <QtTest>

// Expressions, conditions, assignments and function calls in whole compiles of the console
// compiler, run as a child process.
class TestExpressionCompile : public QObject
{
    Q_OBJECT
private:
    // Shared by all compiles of the class; QTemporaryDir removes the directory when the test
    // object is destroyed.
    QTemporaryDir m_dir;

    // The statements stand in MAIN after the declarations of B (BYTE), W (WORD), R (REAL)
    // and S$, T$ (STRING), from line 6 of the source on.
    QStringList compile(const QByteArray &statements)
    {
        return ConsoleCompilerProcess::compileProgram(m_dir.path(), "TASK MAIN\r\n  BYTE B\r\n  WORD W\r\n  REAL R\r\n  STRING S$, T$\r\n" + statements + "END\r\n");
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, which would have no directory to
        // compile in.
        QVERIFY(m_dir.isValid());
    }

    // Qt Test pairs this table with the test of the same name less "_data" and runs that once per
    // row, so the two must be renamed together.
    void validExpressionsCompileWithoutMessages_data()
    {
        QTest::addColumn<QByteArray>("statements");
        QTest::newRow("constant sum") << QByteArray("  G = 2 + 3\r\n");
        QTest::newRow("variables") << QByteArray("  A = B + C\r\n");
        QTest::newRow("mixed types") << QByteArray("  R = B * W + R / 2 - A\r\n  A = B - W * 3\r\n");
        QTest::newRow("bit operators of both levels") << QByteArray("  X = A BITAND B SHL 2 BITOR 7 BITXOR W SHR 1\r\n");
        QTest::newRow("parentheses and unary minus") << QByteArray("  X = -(A + B) * (C - 1) + -4\r\n");
        QTest::newRow("runs of signs") << QByteArray("  X = - -A\r\n  X = A * - + -B - - -C\r\n  R = - - -1.5\r\n");
        QTest::newRow("string concatenation") << QByteArray("  S$ = \"abc\" + T$\r\n  S$ = S$ + T$\r\n  S$ = T$ + S$\r\n  S$ = S$\r\n");
        QTest::newRow("string functions") << QByteArray("  X = LEN(S$)\r\n  T$ = MID$(S$, 1, 2)\r\n  X = LEN(S$ + T$) + LEN(T$)\r\n");
        // Both arguments are built from R, a REAL. A numeric type converted to REAL in a function
        // parameter would draw warning 6261 and the list would no longer be empty.
        QTest::newRow("numeric functions") << QByteArray("  R = SIN(R) + ABS(R * 2)\r\n");
        // NOT, AND and OR join comparisons here; a bare value as in IF A THEN draws warning 6264.
        QTest::newRow("numeric condition") << QByteArray("  IF NOT A < B AND C <> 1 OR C >= 2 THEN\r\n    A = 1\r\n  ENDIF\r\n");
        QTest::newRow("string condition") << QByteArray("  IF S$ = \"x\" OR T$ < S$ THEN\r\n    A = 1\r\n  ENDIF\r\n");
        // The line stays within the scanner's 256 characters: 6 + 100 + 5 + 100 = 211.
        QTest::newRow("deep nesting") << QByteArray("  X = " + QByteArray(100, '(') + "A + 1" + QByteArray(100, ')') + "\r\n");
        QByteArray sum = "  X = A";
        // A hundred rounds of two characters after the first seven give a line of 207 characters.
        for (int i = 0; i < 100; ++i)
            sum += "+B";
        QTest::newRow("a hundred operands") << sum + "\r\n";
    }

    void validExpressionsCompileWithoutMessages()
    {
        QFETCH(QByteArray, statements);
        // Warnings come back in the same list as errors, so a mere warning fails the row too.
        QCOMPARE(compile(statements), QStringList());
    }

    void misplacedOperatorsAndWrongTypesAreReported_data()
    {
        QTest::addColumn<QByteArray>("statements");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("logical operator outside a condition")
            << QByteArray("  X = 1 AND 2\r\n")
            << QStringList{"prog.orv(6) : Error[6057]: [57] Logical operation can only be used within the condition"};
        QTest::newRow("comparison outside a condition")
            << QByteArray("  X = A < B\r\n")
            << QStringList{"prog.orv(6) : Error[6058]: [58] Relation operator can only be used within the condition"};
        QTest::newRow("REAL with a shift")
            << QByteArray("  R = R SHL 2\r\n")
            << QStringList{"prog.orv(6) : Error[6038]: [38] Illegal use of the arithmetic operators with REAL"};
        QTest::newRow("division by a constant zero")
            << QByteArray("  A = 1\r\n  X = 5 / 0\r\n  B = 2\r\n")
            << QStringList{"prog.orv(7) : Error[6455]: Division by 0"};
        QTest::newRow("wrong argument type")
            << QByteArray("  X = LEN(B)\r\n")
            << QStringList{"prog.orv(6) : Error[6049]: [49] Call of subroutine/function: incorrect data type in parameter 1  ( BYTE -> STRING )"};
        QTest::newRow("function with a value as a statement")
            << QByteArray("  RND(5)\r\n")
            << QStringList{"prog.orv(6) : Error[6112]: [112] This function has return value. See: RND"};
        QTest::newRow("comparison missing in a condition")
            << QByteArray("  IF A THEN\r\n  ENDIF\r\n")
            << QStringList{"prog.orv(6) : Warning[6264]: [264] Comparison operator is missing in condition; LowByte = 0: FALSE, LowByte <> 0: TRUE"};
        // The constant exceeds the largest signed 64-bit value, 9223372036854775807. The empty
        // list expects the compile to finish without a message.
        QTest::newRow("overflowing constant")
            << QByteArray("  X = 99999999999999999999 + 1\r\n")
            << QStringList();
        // Division by -1 is the one signed division that can overflow, when the dividend is the
        // smallest value of its type.
        QTest::newRow("overflowing constant divided by -1")
            << QByteArray("  X = 99999999999999999999 / -1\r\n")
            << QStringList();
        QTest::newRow("overflowing product and difference")
            << QByteArray("  X = 9223372036854775807 * 3 - 99999999999999999999\r\n")
            << QStringList();
        // With the 14 characters around the literal the line has 65550, so the limit on the line's
        // length is met before any rule about strings.
        QTest::newRow("string literal of 64 KB")
            << QByteArray("  S$ = \"" + QByteArray(65536, 'x') + "\" + T$\r\n")
            << QStringList{"prog.orv(6) : Error[-1]: Error: Line too long; maximum length is 65536 characters"};
        // The source line is short here, so the declared length is what gets rejected.
        QTest::newRow("string variable of 64 KB")
            << QByteArray("  STRING L$(65536)\r\n")
            << QStringList{"prog.orv(6) : Error[6036]: [36] String too long. Maximum length of string: 32765"};
    }

    void misplacedOperatorsAndWrongTypesAreReported()
    {
        QFETCH(QByteArray, statements);
        QFETCH(QStringList, messages);
        // Compares the whole list, so a missing, additional or reordered message fails the row.
        QCOMPARE(compile(statements), messages);
    }

    // The scanner takes lines of at most 256 characters, so a longer run of signs is cut apart.
    void overlongRunOfSignsEndsInOneMessage()
    {
        const QStringList messages = compile("  X = " + QByteArray("-").repeated(10000) + "A\r\n");
        // QCOMPARE leaves the function on a mismatch, which keeps messages[0] below from reading
        // an empty list.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].endsWith("[10] Parameter probably missing in this instruction"), qPrintable(messages[0]));
        // With 240 signs the line has 247 characters and reaches the scanner in one piece.
        QCOMPARE(compile("  X = " + QByteArray("-").repeated(240) + "A\r\n  X = - - -5 + -(-A)\r\n"), QStringList());
    }

    // Folding finds a constant division wherever the parser put it: in a function's argument,
    // a condition, a loop limit, under a negation or beside a product that folds away.
    void divisionByZeroIsFoundInEveryKindOfExpression()
    {
        const QStringList messages = compile("  S$ = T$ + MID$(S$, 5 / 0, 2)\r\n"
                                             "  T$ = MID$(S$, 1, 6 / 0)\r\n"
                                             "  X = LEN(MID$(S$, 7 / 0, 1)) + Y\r\n"
                                             "  IF S$ = MID$(T$, 8 / 0, 1) THEN\r\n"
                                             "    A = 1\r\n"
                                             "  ENDIF\r\n"
                                             "  FOR I = 1 TO 9 / 0\r\n"
                                             "  NEXT\r\n"
                                             "  R = SIN(R * 0 + 10 / 0)\r\n"
                                             "  X = -(11 / 0)\r\n"
                                             "  X = Y * 2 + 3 * 4\r\n");
        QStringList expected;
        for (int line : {6, 7, 8, 9, 12, 14, 15})
            expected << QStringLiteral("prog.orv(%1) : Error[6455]: Division by 0").arg(line);
        QCOMPARE(messages, expected);
    }

    // Only the dividend differs from the reported 5 / 0: with the variable Y in its place the
    // division by a constant zero compiles silently.
    void divisionByZeroNeedsNoMessageWhenAVariableGuardsIt()
    {
        QCOMPARE(compile("  X = Y / 0\r\n"), QStringList());
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// afterwards because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestExpressionCompile)
#include "tst_expressioncompile.moc"
