#include "CompiledProgram.h"
#include "ConsoleCompilerProcess.h"
#include "InstalledSystemCopy.h"
#include "sysfiles/SystemImageFormat.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Messages of the control, task and interrupt statements in whole compiles of the console
// compiler, run as a child process on the generated installation.
class TestControlStatements : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, so the files of one compile are still there at the next. A
    // test that looks at an output file has to remove the old one first or compile in a subfolder.
    QTemporaryDir m_dir;

    static QByteArray nested(const char *open, const char *close, int depth)
    {
        QByteArray source = "TASK MAIN\r\n";
        // Each "#" becomes the level number, which gives every loop its own variable: A0, A1, A2
        // and so on. A shared variable would add a second peculiarity to a test that is about
        // depth alone.
        for (int i = 0; i < depth; ++i)
            source += QByteArray(open).replace('#', QByteArray::number(i)) + "\r\n";
        for (int i = 0; i < depth; ++i)
            source += QByteArray(close) + "\r\n";
        return source + "END\r\n";
    }

    // Returns false when the file cannot be opened or takes fewer bytes than given. An older file
    // of that name is emptied first, and the local QFile closes on return, so the child process
    // finds the complete contents.
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    // A copy of the installed system files in the folder, the system image of the generation
    // with its interrupt offer (the byte behind the opcode pair table) set to `offer`.
    static bool installSystem(const QString &folder, int generation, char offer)
    {
        // The lambda edits the image in memory and returns false as soon as a position it needs
        // lies beyond the end of the image. The caller wraps the result in QVERIFY, so a failed
        // installation stops the test before any compile.
        return InstalledSystemCopy::make(folder, generation, [offer](QByteArray &image) {
            namespace Format = SystemImageFormat;
            if (image.size() < Format::headerOffset + 8)
                return false;
            const auto *bytes = reinterpret_cast<const uchar *>(image.constData());
            // The first header stores the position of the second one as a little-endian 32-bit
            // value. It is held in 64 bits so that the sums below cannot wrap.
            const qint64 second = qFromLittleEndian<quint32>(bytes + Format::headerOffset + 4 * Format::H1SecondHeader);
            if (second + Format::pairTableOffset > image.size())
                return false;
            // The pair table has a variable length, stored in the second header, so the byte
            // behind it has no fixed position: table start plus table length gives its index.
            const qint64 at = second + Format::pairTableOffset + qFromLittleEndian<qint16>(bytes + second + Format::pairTableLengthOffset);
            // An index equal to the image size is already one past the last byte, hence the
            // comparison with >= here where the check above uses >.
            if (at >= image.size())
                return false;
            image[int(at)] = offer;
            return true;
        });
    }

private slots:
    void messages_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("messages");
        // The positive counterpart of the error rows: these forms must pass without any message.
        // It also covers a task started and reprioritised before its definition, a SUB named
        // before it is defined, and an EXIT_TASK that names its own task, which is refused only
        // for MAIN.
        QTest::newRow("all forms compile") << QByteArray("TASK MAIN\r\n  LONG A\r\n  SET_TASK_PRIO T, 2\r\n  RUN_TASK T, A + 1\r\n"
                                                         "  WAIT_DURATION A * 2\r\n  SHUT_DOWN A, 2, 3\r\n  SWITCHI A\r\n  CASE 1:\r\n  ENDSWITCH\r\nEND\r\n"
                                                         "TASK T\r\n  ON_ERRTASK_CALL H()\r\n  EXIT_TASK T\r\nEND\r\nSUB H\r\nX:\r\n  ON_ERRTASK_GOTO X\r\nEND\r\n")
                                           << QStringList();
        // The first twelve levels draw no message, only the thirteenth does, so this one row fixes
        // the limit at twelve from both sides.
        QTest::newRow("13 nested FOR") << nested("  FOR A# = 1 TO 2", "  NEXT", 13)
                                       << QStringList{"prog.orv(14) : Error[6067]: [67] Maximum nesting level exceeded for FOR"};
        // Three faults in one source also show that the compiler goes on after an error and
        // reports the rest in source order.
        QTest::newRow("MAIN started, stopped, left") << QByteArray("TASK MAIN\r\n  RUN_TASK MAIN\r\n  STOP_TASK MAIN\r\n  EXIT_TASK MAIN\r\nEND\r\n")
                                                     << QStringList{"prog.orv(2) : Error[6047]: [47] \"MAIN\" task cannot be started",
                                                                    "prog.orv(3) : Error[6046]: [46] \"MAIN\" task cannot be abandoned or stopped",
                                                                    "prog.orv(4) : Error[6046]: [46] \"MAIN\" task cannot be abandoned or stopped"};
        QTest::newRow("RETURN in a task") << QByteArray("TASK MAIN\r\n  RETURN\r\nEND\r\n")
                                          << QStringList{"prog.orv(2) : Error[6055]: [55] RETURN is only intended to quit subroutine"};
        QTest::newRow("expressions as CALL arguments") << QByteArray("TASK MAIN\r\n  LONG A\r\n  CALL S(A + 1, A * 2)\r\nEND\r\nSUB S(VAR LONG X; LONG Y)\r\nEND\r\n")
                                                       << QStringList{"prog.orv(3) : Error[6052]: [52] Expressions cannot be used as parameters in call for subroutine"};
        QTest::newRow("SWITCHI selectors and cases") << QByteArray("TASK MAIN\r\n  STRING S$\r\n  SWITCHI S$\r\n  CASE 1:\r\n  ENDSWITCH\r\n"
                                                                   "  SWITCHI A\r\n  CASE -1:\r\n  ENDSWITCH\r\nEND\r\n")
                                                     << QStringList{"prog.orv(3) : Error[6073]: [73] Only numeric expression allowed as test expression in \"SWITCHI\"",
                                                                    "prog.orv(7) : Error[6074]: [74] Negative constants in \"SWITCHI\" are illegal"};
        // A string CASE under a numeric selector and a numeric CASE under a string selector are
        // both accepted silently, in either order relative to a matching CASE. The assignment
        // inside the mismatched CASE must not cause a message either.
        QTest::newRow("CASE of the other kind is left out") << QByteArray("TASK MAIN\r\n  STRING S$\r\n  SWITCH A\r\n  CASE \"X\":\r\n    A = 1\r\n  CASE 2:\r\n  ENDSWITCH\r\n"
                                                                          "  SWITCH S$\r\n  CASE 2:\r\n  CASE \"AB\":\r\n  ENDSWITCH\r\nEND\r\n")
                                                            << QStringList();
        QTest::newRow("SWITCH of 256 CASEs") << [] {
            QByteArray source = "TASK MAIN\r\n  SWITCH A\r\n";
            for (int i = 0; i < 256; ++i)
                source += "  CASE " + QByteArray::number(i) + ":\r\n";
            return source + "  ENDSWITCH\r\nEND\r\n";
            // Reported once the code is generated, at the end of the source.
        }() << QStringList{"prog.orv(263) : Error[6075]: [75] SWITCH construction too big"};
        QTest::newRow("WAIT without value") << QByteArray("TASK MAIN\r\n  WAIT_DURATION\r\n  WAIT_CLOCK\r\n  WAIT_NEXT\r\nEND\r\n")
                                            << QStringList{"prog.orv(2) : Error[6221]: [220] A parameter should be specified in the instruction WAIT_DURATION",
                                                           "prog.orv(3) : Error[6221]: [220] A parameter should be specified in the instruction WAIT_CLOCK"};
        QTest::newRow("REAL loop variable") << QByteArray("TASK MAIN\r\n  REAL R\r\n  FOR R = 1 TO 2\r\n  NEXT\r\nEND\r\n")
                                            << QStringList{"prog.orv(3) : Error[6034]: [34] REAL invalid at this position"};
        QTest::newRow("GOTO into a loop") << QByteArray("TASK MAIN\r\n  GOTO INSIDE\r\n  LOOP 2\r\n    FOR A = 1 TO 2\r\nINSIDE:\r\n    NEXT\r\n  ENDLOOP\r\nEND\r\n")
                                          << QStringList{"prog.orv(2) : Error[6077]: [77] Inadmissible loop entry"};
        // Leaving blocks is allowed at any depth: GOTO L1 leaves an IF and a FOR but stays in the
        // LOOP that holds L1, and GOTO L2 leaves both the FOR and the LOOP.
        QTest::newRow("GOTO out of two blocks and from an inner block to its outer one")
            << QByteArray("TASK MAIN\r\n  LOOP 2\r\nL1:\r\n    FOR A = 1 TO 2\r\n      IF A = 1 THEN\r\n        GOTO L1\r\n      ENDIF\r\n"
                          "      GOTO L2\r\n    NEXT\r\n  ENDLOOP\r\nL2:\r\nEND\r\n")
            << QStringList();
        // Label and GOTO are both two blocks deep and share the LOOP, so comparing depths or outer
        // blocks would let this jump pass. The two FOR blocks themselves have to be told apart.
        QTest::newRow("GOTO into a finished sibling block of the same outer block")
            << QByteArray("TASK MAIN\r\n  LOOP 2\r\n    FOR A = 1 TO 2\r\nL1:\r\n    NEXT\r\n    FOR A = 1 TO 2\r\n      GOTO L1\r\n    NEXT\r\n  ENDLOOP\r\nEND\r\n")
            << QStringList{"prog.orv(7) : Error[6077]: [77] Inadmissible loop entry"};
        // The mirror image of the row before: here the label's block has not been opened yet when
        // the GOTO is read.
        QTest::newRow("GOTO forwards into a later sibling block")
            << QByteArray("TASK MAIN\r\n  LOOP 2\r\n    FOR A = 1 TO 2\r\n      GOTO L1\r\n    NEXT\r\n    FOR A = 1 TO 2\r\nL1:\r\n    NEXT\r\n  ENDLOOP\r\nEND\r\n")
            << QStringList{"prog.orv(4) : Error[6077]: [77] Inadmissible loop entry"};
        // Again both sides are two blocks deep, but now the outer LOOPs differ as well.
        QTest::newRow("GOTO into a block of another outer block")
            << QByteArray("TASK MAIN\r\n  LOOP 2\r\n    FOR A = 1 TO 2\r\nL1:\r\n    NEXT\r\n  ENDLOOP\r\n  LOOP 2\r\n    FOR A = 1 TO 2\r\n      GOTO L1\r\n"
                          "    NEXT\r\n  ENDLOOP\r\nEND\r\n")
            << QStringList{"prog.orv(9) : Error[6077]: [77] Inadmissible loop entry"};
        // Each typed selector is tried at its bound and just beyond it: 255 passes for a BYTE and
        // 256 does not, 65535 passes for a WORD and 65536 does not, and for a LONG element
        // -2147483648 passes and 2147483648 does not. The computed selector W + 1 has no variable
        // range to compare with, so 70000, 4294967295 and -1 draw no warning.
        QTest::newRow("CASE values beyond the selector's type")
            << QByteArray("TASK MAIN\r\n  BYTE B\r\n  WORD W\r\n  ARRAY L(3) OF LONG\r\n"
                          "  SWITCH B\r\n  CASE 255:\r\n  CASE 256:\r\n  CASE -1:\r\n  ENDSWITCH\r\n"
                          "  SWITCHI W\r\n  CASE 65535:\r\n  CASE 65536:\r\n  ENDSWITCH\r\n"
                          "  SWITCH L(1)\r\n  CASE -2147483648:\r\n  CASE 2147483648:\r\n  ENDSWITCH\r\n"
                          "  SWITCH W + 1\r\n  CASE 70000:\r\n  CASE 4294967295:\r\n  CASE -1:\r\n  ENDSWITCH\r\nEND\r\n")
            << QStringList{"prog.orv(7) : Warning[-1]: CASE constant outside the range of the SWITCH-variable: 256",
                           "prog.orv(8) : Warning[-1]: CASE constant outside the range of the SWITCH-variable: -1",
                           "prog.orv(12) : Warning[-1]: CASE constant outside the range of the SWITCH-variable: 65536",
                           "prog.orv(16) : Warning[-1]: CASE constant outside the range of the SWITCH-variable: 2147483648"};
        // Both values lie one step outside what 32 bits can hold: 4294967296 is one above the
        // largest unsigned value, -2147483649 one below the smallest signed value. Unlike a value
        // that is merely outside the selector's type, they are errors.
        QTest::newRow("CASE values beyond 32 bits")
            << QByteArray("TASK MAIN\r\n  SWITCH A\r\n  CASE 4294967296:\r\n  CASE -2147483649:\r\n  CASE 1:\r\n  ENDSWITCH\r\nEND\r\n")
            << QStringList{"prog.orv(3) : Error[-1]: CASE constant does not fit 32 bits: 4294967296",
                           "prog.orv(4) : Error[-1]: CASE constant does not fit 32 bits: -2147483649"};
        // Reported once the code is generated, at the line the scanner has reached.
        QTest::newRow("SWITCHI values beyond the lowest value's field")
            << QByteArray("TASK MAIN\r\n  SWITCHI A\r\n  CASE 70000:\r\n  CASE 70001:\r\n  ENDSWITCH\r\nEND\r\n")
            << QStringList{"prog.orv(9) : Error[6075]: [75] SWITCH construction too big"};
        QTest::newRow("SET_INT of a plain task") << QByteArray("TASK MAIN\r\n  SET_INT T, 3\r\nEND\r\nTASK T\r\nEND\r\n")
                                                 << QStringList{"prog.orv(2) : Error[6155]: [155] A Non-INTTASK assigned to interrupt"};
    }

    void messages()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, messages);
        // An empty expected list means a compile without errors and warnings.
        QCOMPARE(ConsoleCompilerProcess::compileProgram(m_dir.path(), source), messages);
    }

    // With one-byte length fields a long condition, limit, count or argument computation no
    // longer fits the instruction that holds it; with two-byte fields the same code does.
    // "@" stands for a long numeric sum, "%" for a long string sum; their short forms are a
    // single operand.
    void statementInstructionsLongerThanTheirLengthField_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QString>("name");
        // Wraps the literals in the exact column types, since QTest checks at run time that each
        // value has the type its column was declared with.
        const auto row = [](const char *rowName, const char *statement, const char *name) {
            QTest::newRow(rowName) << QByteArray(statement) << QString::fromLatin1(name);
        };
        // The name is the word the compiler prints at the end of its message. Where several lines
        // make up the statement, only the first contains the long part, so the message has to name
        // that line.
        row("IF", "IF A < @ THEN\r\n    A = 1\r\n  ENDIF", "IF");
        row("WHILE", "WHILE A < @\r\n    A = A + 1\r\n  ENDWHILE", "WHILE");
        row("FOR limit", "FOR A = 1 TO @\r\n  NEXT", "FOR");
        row("LOOP", "LOOP @\r\n  ENDLOOP", "LOOP");
        row("CALL with an index expression", "CALL S(C(@), B)", "CALL");
        // The next rows all expect the name "assignment", whatever makes the code long: the value,
        // the value for an array element, a string sum or the argument of a function.
        row("assignment", "A = @", "assignment");
        row("assignment to an array element", "C(1) = @", "assignment");
        row("string assignment", "T$ = %", "assignment");
        row("built-in function with a computed argument", "A = LEN(%)", "assignment");
        row("PRINT", "PRINT #1, @", "PRINT");
        row("PRINT_USING", "PRINT_USING #1, \"x\", @", "PRINT_USING");
        row("PUT with a computed value", "PUT #1, @", "PUT");
        row("GET with a computed length", "GET #1, @, A", "GET");
        row("OUT", "OUT 1, 255, @", "OUT");
        row("LL_IPORT_OUT", "LL_IPORT_OUT 1, @", "LL_IPORT_OUT");
        row("SHIFT_OUT", "SHIFT_OUT 1, 2, 3, @, 8", "SHIFT_OUT");
        row("PUT_FIFO", "PUT_FIFO F, @", "PUT_FIFO");
        row("POKE_FLASH", "POKE_FLASH @, A, 4", "POKE_FLASH");
        row("USING", "USING %", "USING");
        row("RUN_TASK with a priority", "RUN_TASK WORKER, @", "RUN_TASK");
        row("SET_TASK_PRIO", "SET_TASK_PRIO WORKER, @", "SET_TASK_PRIO");
        row("ENABLE_INT", "ENABLE_INT 3, @", "ENABLE_INT");
        row("WAIT_DURATION", "WAIT_DURATION @", "WAIT_DURATION");
        row("SET_BIT", "SET_BIT A, @", "SET_BIT");
        row("SHUT_DOWN", "SHUT_DOWN @, 2, 3", "SHUT_DOWN");
    }

    // Compiles each statement three times: long with one-byte length fields, which must fail; long
    // with the default fields, which must pass; and short with one-byte fields, which must pass.
    // The last two show that the failure comes from the combination, not from the statement or the
    // option alone.
    void statementInstructionsLongerThanTheirLengthField()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QString, name);
        const auto program = [&statement](const QByteArray &number, const QByteArray &text) {
            return "TASK MAIN\r\n  LONG A, B\r\n  ARRAY C(5) OF LONG\r\n  STRING T$(1)\r\n  FIFO F(16) OF LONG\r\n"
                   "  INSTALL_DEVICE #1, \"UART\"\r\n  "
                   + QByteArray(statement).replace("@", number).replace("%", text)
                   + "\r\n  A = 0\r\nEND\r\nSUB S(LONG X; LONG Y)\r\nEND\r\nTASK WORKER\r\nEND\r\n";
        };
        QByteArray sum = "B";
        QByteArray concatenation = "T$";
        // Forty additions give 41 operands in each sum.
        for (int i = 0; i < 40; ++i) {
            sum += " + B";
            concatenation += " + T$";
        }
        // The string literals are joined by the preprocessor, so ORVAN_PROGRAM_DIR has to be
        // defined by the build as a quoted string.
        const QByteArray drivers = "-D" ORVAN_PROGRAM_DIR "/Bin\n";
        const QString runFile = m_dir.filePath(QStringLiteral("prog.ovr"));
        const auto compile = [&](const QByteArray &source, const QByteArray &lines) {
            // The folder is shared by all rows and by the three compiles of a row. Without the
            // removal, a run file left by an earlier success would break the check that the
            // failing compile writes none and would make the two later checks meaningless.
            QFile::remove(runFile);
            return ConsoleCompilerProcess::compileProgram(m_dir.path(), source, drivers + lines);
        };
        QCOMPARE(compile(program(sum, concatenation), "-v1\n"),
                 QStringList{QStringLiteral("prog.orv(7) : Error[-1]: Statement code too long for its instruction: ") + name});
        QVERIFY(!QFile::exists(runFile));
        QCOMPARE(compile(program(sum, concatenation), QByteArray()), QStringList());
        QVERIFY(QFile::exists(runFile));
        QCOMPARE(compile(program("B", "T$"), "-v1\n"), QStringList());
        QVERIFY(QFile::exists(runFile));
    }

    // The parser checks a CALL's arguments once it has read the line end behind it; every
    // message still names the CALL's line, wherever the CALL stands.
    void callMessagesNameTheirOwnLine_data()
    {
        // Combines four faulty CALLs with five placements into twenty rows. S takes a VAR
        // parameter and a plain LONG, so each fault breaks exactly one rule: a constant for VAR,
        // an expression, a missing argument, a string for a LONG.
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");
        const QList<QPair<QByteArray, QByteArray>> faults = {
            {"CALL S(5, A)", "Error[6051]: [51] Collision: constant in call is identified as VAR in the definition of parameter 1"},
            {"CALL S(A, A + 1)", "Error[6052]: [52] Expressions cannot be used as parameters in call for subroutine"},
            {"CALL S(A)", "Error[6050]: [50] Call of subroutine/function: incorrect number of parameters S"},
            {"CALL S(A, T$)", "Error[6049]: [49] Call of subroutine/function: incorrect data type in parameter 2  ( STRING -> LONG )"},
        };
        struct Placement
        {
            const char *name;
            QByteArray before;
            QByteArray after;
            int line;
        };
        const QList<Placement> placements = {{"first statement", "", "  A = 1\r\n", 4},
                                             {"after a statement", "  A = 1\r\n", "  A = 2\r\n", 5},
                                             {"after a blank and a comment line", "  A = 1\r\n\r\n  ' a comment\r\n", "  A = 2\r\n", 7},
                                             {"before a blank and a comment line", "  A = 1\r\n", "\r\n  ' a comment\r\n  A = 2\r\n", 5},
                                             {"last statement of the task", "  A = 1\r\n", "", 5}};
        for (const auto &fault : faults) {
            for (const Placement &placement : placements) {
                QTest::addRow("%s, %s", fault.first.constData(), placement.name)
                    << "TASK MAIN\r\n  LONG A\r\n  STRING T$\r\n" + placement.before + "  " + fault.first + "\r\n" + placement.after
                           + "END\r\nSUB S(VAR LONG X; LONG Y)\r\nEND\r\n"
                    << QStringLiteral("prog.orv(%1) : ").arg(placement.line) + QString::fromLatin1(fault.second);
            }
        }
    }

    void callMessagesNameTheirOwnLine()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        QCOMPARE(ConsoleCompilerProcess::compileProgram(m_dir.path(), source), QStringList{message});
    }

    void interruptTaskNeedsTheImagesOffer_data()
    {
        QTest::addColumn<char>("offer");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("offered") << char(1) << QStringList();
        QTest::newRow("not offered") << char(0)
                                     << QStringList{"prog.orv(3) : Error[6143]: [143] Interrupts are not supported in current project model"};
    }

    // Uses its own folder because it alters the system image. It therefore writes the project file
    // itself and starts the compiler directly, with -B pointing to the patched copy in place of
    // the usual installation.
    void interruptTaskNeedsTheImagesOffer()
    {
        QFETCH(char, offer);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir folder(dir.path());
        QVERIFY(folder.mkdir(QStringLiteral("Bin")));
        QVERIFY(installSystem(folder.filePath(QStringLiteral("Bin")), 3, offer));
        QVERIFY(writeFile(folder.filePath(QStringLiteral("prog.orv")), "TASK MAIN\r\nEND\r\nINTTASK TICK\r\nEND\r\n"));
        QVERIFY(writeFile(folder.filePath(QStringLiteral("prog.omf")), "-nprog.orv\n-m3\n-F4096\n-B" + QFile::encodeName(folder.filePath(QStringLiteral("Bin"))) + ";\n"));
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::run(folder.path(), {QStringLiteral("prog.omf")});
        // Checked before the output is read: a compiler that crashed early would print no
        // messages, which the "offered" row would otherwise take for success.
        QVERIFY2(result.exitCode >= 0, "the console compiler did not end in time or crashed");
        QStringList lines;
        // The output also holds lines that are not messages, so only those with an error or
        // warning mark are kept. Trimming removes a carriage return left by splitting at the line
        // feed.
        for (const QString &line : result.output.split('\n')) {
            if (line.contains(QStringLiteral(" : Error[")) || line.contains(QStringLiteral(" : Warning[")))
                lines << line.trimmed();
        }
        QCOMPARE(lines, messages);
        // The output file must exist exactly when no message is expected, so a refused program
        // must not leave one behind.
        QCOMPARE(QFile::exists(folder.filePath(QStringLiteral("prog.o3r"))), messages.isEmpty());
    }

    // A SWITCH selector may pass an array element to a string function: a statement after a
    // CASE on the same line still takes its own array target, and compiles as on a line of
    // its own.
    void statementsAfterCaseCompileAsOnTheirOwnLine()
    {
        // The selector indexes T$ inside MID$, and the statements after the CASEs index G and T$
        // again with other subscripts. A target mixed up with the selector's element would change
        // the generated code.
        const QByteArray head = "TASK MAIN\r\n  LONG I\r\n  ARRAY G(3) OF LONG\r\n  ARRAY T$(3) OF STRING(8)\r\n"
                                "  STRING A$(20)\r\n  SWITCH MID$(T$(I), 1, 2)\r\n";
        const QByteArray sameLine = head + "  CASE \"A\": G(2) = 5\r\n  CASE \"B\": T$(I + 1) = A$\r\n  ENDSWITCH\r\nEND\r\n";
        const QByteArray ownLines = head + "  CASE \"A\":\r\n    G(2) = 5\r\n  CASE \"B\":\r\n    T$(I + 1) = A$\r\n  ENDSWITCH\r\nEND\r\n";
        const QDir folder(m_dir.path());
        // Each variant gets its own folder, since both compiles use the same file names and the
        // second would overwrite the result of the first.
        QVERIFY(folder.mkpath(QStringLiteral("caseSameLine")) && folder.mkpath(QStringLiteral("caseOwnLines")));
        const QString same = folder.filePath(QStringLiteral("caseSameLine"));
        const QString own = folder.filePath(QStringLiteral("caseOwnLines"));
        QCOMPARE(ConsoleCompilerProcess::compileProgram(same, sameLine), QStringList());
        QCOMPARE(ConsoleCompilerProcess::compileProgram(own, ownLines), QStringList());
        const QByteArray code = CompiledProgram::code(same);
        // Two failed reads would give two empty arrays that compare equal, so the code is checked
        // for contents first.
        QVERIFY(!code.isEmpty());
        QCOMPARE(code, CompiledProgram::code(own));
    }
};

// Creates an application object without a graphical interface. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestControlStatements)
#include "tst_controlstatements.moc"
