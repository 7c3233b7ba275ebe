/*
 * Feeds small programs to the compiler, which runs as a separate process, and compares its
 * complete list of messages, in order, with the expected one. The data slots supply source text
 * and messages, and the test slots compile each row and also check whether a run file was left
 * behind. Accepted jumps are checked further by reading their target addresses back out of that
 * run file. All compiles share one temporary directory, so each one must start by removing the
 * previous run file.
 */
#include "ConsoleCompilerProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Structure, label and jump checks of whole compiles of the console compiler, run as a
// child process on the generated installation.
class TestStructureChecks : public QObject
{
    Q_OBJECT
private:
    // Shared by all rows and tests; the directory is deleted together with the test object.
    QTemporaryDir m_dir;

    // The message lines of the compile; the run file is removed first, so that its presence
    // afterwards tells that this compile wrote it.
    QStringList compile(const QByteArray &source)
    {
        QFile::remove(m_dir.filePath(QStringLiteral("prog.ovr")));
        return ConsoleCompilerProcess::compileProgram(m_dir.path(), source);
    }

    bool runFileWritten() const { return QFile::exists(m_dir.filePath(QStringLiteral("prog.ovr"))); }

    // The target address of the first jump instruction of the run file's code.
    // The targets of the jumps in the run file, in their order.
    QList<qint64> jumpTargets()
    {
        // A run file that cannot be opened gives an empty list, which firstJumpTarget() turns into
        // -1.
        QFile file(m_dir.filePath(QStringLiteral("prog.ovr")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        // These five bytes are followed by a four-byte target, so one jump takes nine bytes; the
        // address arithmetic in jumpReachesTheLabelsAddress() rests on that size.
        const QByteArray jump = QByteArray::fromHex("8034050000");
        QList<qint64> targets;
        // The size test ends the search at a match too close to the end of the file to have its
        // four target bytes, so the reads below stay within the buffer.
        for (int at = bytes.indexOf(jump); at >= 0 && at + jump.size() + 4 <= bytes.size(); at = bytes.indexOf(jump, at + 1)) {
            // Read as unsigned, since a plain char of 0x80 or more could be sign-extended and
            // spoil the higher bytes of the sum.
            const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at + jump.size());
            // The lowest byte comes first. Widening before the shift keeps a top byte of 0x80 or
            // more from making the target negative, so -1 remains free to mean that no jump was
            // found.
            targets << (qint64(p[0]) | qint64(p[1]) << 8 | qint64(p[2]) << 16 | qint64(p[3]) << 24);
        }
        return targets;
    }

    qint64 firstJumpTarget()
    {
        const QList<qint64> targets = jumpTargets();
        return targets.isEmpty() ? -1 : targets.first();
    }

private slots:
    void openStructureEndsTheCompile_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("messages");
        auto row = [](const char *name, const QByteArray &block, const char *message) {
            QTest::newRow(name) << QByteArray("TASK MAIN\r\n  X = 1\r\n" + block + "    X = 2\r\nEND\r\n")
                                << (QStringList() << QStringLiteral("prog.orv(3) : Error[%1").arg(QString::fromLatin1(message)));
        };
        row("for", "  FOR I = 1 TO 3\r\n", "6061]: [61] FOR without NEXT");
        row("if", "  IF X = 1 THEN\r\n", "6063]: [63] IF without ENDIF");
        row("switch", "  SWITCH X\r\n  CASE 1:\r\n", "6065]: [65] SWITCH without ENDSWITCH");
        row("while", "  WHILE X < 3\r\n", "6064]: [64] WHILE without ENDWHILE");
        row("loop", "  LOOP 3\r\n", "6066]: [66] LOOP without ENDLOOP");
        // The innermost open structure is the one reported; the compile ends with it.
        row("nested", "  IF X = 1 THEN\r\n  FOR I = 1 TO 3\r\n  NEXT\r\n  WHILE X < 3\r\n  ENDWHILE\r\n", "6063]: [63] IF without ENDIF");
        QTest::newRow("in subroutine") << QByteArray("SUB S\r\n  LOOP 2\r\n    X = 1\r\nEND\r\nTASK MAIN\r\n  CALL S\r\nEND\r\n")
                                       << (QStringList() << "prog.orv(2) : Error[6066]: [66] LOOP without ENDLOOP");
        // A syntax error suppresses the structure messages that would follow it.
        QTest::newRow("after syntax error") << QByteArray("TASK MAIN\r\n  FOR I = 1 TO 3\r\n    X = 1 2\r\nEND\r\n")
                                            << (QStringList() << "prog.orv(3) : Error[-1]: [11] Syntax error at symbol: 2");
        QTest::newRow("at end of file") << QByteArray("TASK MAIN\r\n  FOR I = 1 TO 3\r\n    X = 1\r\n")
                                        << (QStringList() << "prog.orv(4) : Error[-1]: [42] No END in task/subroutine");
    }

    void openStructureEndsTheCompile()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, messages);
        QCOMPARE(compile(source), messages);
        QVERIFY(!runFileWritten());
    }

    void closedStructuresCompile()
    {
        // Uses each of the five structures once, two of them nested in another, to show that a
        // proper end leaves nothing open to be reported.
        QCOMPARE(compile("TASK MAIN\r\n  FOR I = 1 TO 3\r\n    IF X = 1 THEN\r\n      X = 2\r\n    ENDIF\r\n  NEXT\r\n"
                         "  LOOP 2\r\n    WHILE X < 3\r\n      X = X + 1\r\n    ENDWHILE\r\n  ENDLOOP\r\n"
                         "  SWITCH X\r\n  CASE 1:\r\n    X = 2\r\n  ENDSWITCH\r\nEND\r\n"),
                 QStringList());
    }

    void labelsAndJumps_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("label twice") << QByteArray("TASK MAIN\r\nL1:\r\n  X = 1\r\nL1:\r\nEND\r\n")
                                     << (QStringList() << "prog.orv(4) : Error[6079]: [79] Double definition of label");
        QTest::newRow("label not alone") << QByteArray("TASK MAIN\r\n  X: Y\r\nEND\r\n")
                                         << (QStringList() << "prog.orv(2) : Error[6080]: [80] Label must appear exclusive in line");
        QTest::newRow("label of later routine") << QByteArray("TASK MAIN\r\n  GOTO L2\r\nEND\r\nTASK T\r\nL2:\r\nEND\r\n")
                                                << (QStringList() << "prog.orv(3) : Error[6078]: [78] No label in task/subroutine for GOTO jump: L2");
        QTest::newRow("label of earlier routine") << QByteArray("TASK MAIN\r\nL2:\r\nEND\r\nTASK T\r\n  X = 1\r\n  GOTO L2\r\nEND\r\n")
                                                  << (QStringList() << "prog.orv(6) : Error[6076]: [76] Illegal GOTO jump"
                                                                    << "prog.orv(7) : Error[6078]: [78] No label in task/subroutine for GOTO jump: L2");
        QTest::newRow("two gotos, one message") << QByteArray("TASK MAIN\r\n  GOTO L2\r\n  GOTO L2\r\nEND\r\nSUB S\r\nL2:\r\nEND\r\n")
                                                << (QStringList() << "prog.orv(4) : Error[6078]: [78] No label in task/subroutine for GOTO jump: L2");
        // LA is defined in the task and settles both of its jumps. LB and LC remain, reported in
        // the order of their GOTOs, although the subroutine defines LC first.
        QTest::newRow("waiting jumps keep their order") << QByteArray("TASK MAIN\r\n  GOTO LB\r\n  GOTO LA\r\n  GOTO LC\r\n  GOTO LA\r\nLA:\r\nEND\r\nSUB S\r\nLC:\r\nLB:\r\nEND\r\n")
                                                        << (QStringList() << "prog.orv(7) : Error[6078]: [78] No label in task/subroutine for GOTO jump: LB"
                                                                          << "prog.orv(7) : Error[6078]: [78] No label in task/subroutine for GOTO jump: LC");
        // The error belongs to the line of the GOTO, though the loop it enters is opened only
        // afterwards.
        QTest::newRow("into loop") << QByteArray("TASK MAIN\r\n  GOTO L3\r\n  FOR I = 1 TO 3\r\nL3:\r\n  NEXT\r\nEND\r\n")
                                   << (QStringList() << "prog.orv(2) : Error[6077]: [77] Inadmissible loop entry");
        QTest::newRow("into loop of subroutine") << QByteArray("SUB S\r\n  GOTO L3\r\n  LOOP 3\r\nL3:\r\n  ENDLOOP\r\nEND\r\nTASK MAIN\r\n  CALL S\r\nEND\r\n")
                                                 << (QStringList() << "prog.orv(2) : Error[6077]: [77] Inadmissible loop entry");
        QTest::newRow("out of loop") << QByteArray("TASK MAIN\r\n  FOR I = 1 TO 3\r\n    GOTO L4\r\n  NEXT\r\nL4:\r\nEND\r\n") << QStringList();
        QTest::newRow("to itself") << QByteArray("TASK MAIN\r\nL5:\r\n  GOTO L5\r\nEND\r\n") << QStringList();
        QTest::newRow("unknown name") << QByteArray("TASK MAIN\r\n  GOTO NOWHERE\r\nEND\r\n")
                                      << (QStringList() << "prog.orv(2) : Error[-1]: [11] Syntax error at symbol: NOWHERE");
        QTest::newRow("keyword as label") << QByteArray("TASK MAIN\r\nNEXT:\r\nEND\r\n")
                                          << (QStringList() << "prog.orv(2) : Error[-1]: [114] Illegal use of the keyword: NEXT");
    }

    void labelsAndJumps()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, messages);
        QCOMPARE(compile(source), messages);
        // A single message of any kind must keep the run file from being written.
        QCOMPARE(runFileWritten(), messages.isEmpty());
    }

    void jumpReachesTheLabelsAddress()
    {
        // Backwards the label is placed at the jump itself; forwards behind it, by the fixup.
        QCOMPARE(compile("TASK MAIN\r\nL1:\r\n  GOTO L1\r\nEND\r\n"), QStringList());
        const qint64 backwards = firstJumpTarget();
        // Rules out the -1 of a missing jump before the value serves as the base for the addresses
        // below.
        QVERIFY(backwards > 0);
        QCOMPARE(compile("TASK MAIN\r\n  GOTO L1\r\nL1:\r\nEND\r\n"), QStringList());
        const qint64 forwards = firstJumpTarget();
        // The task's code starts at the same address in both programs; here the label follows one
        // nine-byte jump.
        QCOMPARE(forwards, backwards + 9);
        // Several jumps waiting for two labels: each label takes every jump of its own name.
        QCOMPARE(compile("TASK MAIN\r\n  GOTO L1\r\n  GOTO L2\r\n  GOTO L1\r\nL2:\r\n  GOTO L1\r\nL1:\r\nEND\r\n"), QStringList());
        // Three jumps precede L2, giving 3 * 9 = 27, and a fourth precedes L1, giving 36. Only the
        // first four matches are compared.
        QCOMPARE(jumpTargets().mid(0, 4), (QList<qint64>{backwards + 36, backwards + 27, backwards + 36, backwards + 36}));
    }

    void deepNestingEndsCleanly_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("message");
        QTest::newRow("innermost of 200") << 200 << QStringLiteral("prog.orv(201) : Error[6063]: [63] IF without ENDIF");
        // Deeper than the parser's stack: the parse ends at the block that does not fit.
        QTest::newRow("beyond the parser stack") << 3000 << QStringLiteral("prog.orv(2499) : Error[-1]: [11] Syntax error at symbol: X");
    }

    void deepNestingEndsCleanly()
    {
        QFETCH(int, depth);
        QFETCH(QString, message);
        QByteArray source = "TASK MAIN\r\n";
        for (int i = 0; i < depth; ++i)
            source += "IF X = 1 THEN\r\n";
        source += "END\r\n";
        // compileProgram() is called directly to pass a further argument, so the removal done by
        // compile() is repeated here.
        QFile::remove(m_dir.filePath(QStringLiteral("prog.ovr")));
        QStringList lines = ConsoleCompilerProcess::compileProgram(m_dir.path(), source, "-ME32000\n");
        QVERIFY(!lines.isEmpty());
        // Taking the final message off the list leaves only the overflow messages for the counts
        // below.
        QCOMPARE(lines.takeLast(), message);
        // Before it, every IF beyond the 128 that the IF stack holds and every body beyond
        // the 256 node lists that can be saved.
        QCOMPARE(lines.filter(QStringLiteral("Error[6068]")).size(), qMin(depth, 2498) - 128);
        // The two kinds together must account for every remaining line, so no other message can
        // slip in.
        QCOMPARE(lines.filter(QStringLiteral("Error[6068]")).size() + lines.filter(QStringLiteral("Error[6250]")).size(), lines.size());
        QVERIFY(!runFileWritten());
    }
};

// Runs the slots without needing a display. The moc output is included below because the Q_OBJECT
// class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestStructureChecks)
#include "tst_structurechecks.moc"
