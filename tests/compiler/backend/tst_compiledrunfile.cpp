// A whole compile job, makefile to run file, compared byte for byte with golden files.
#include "DecodedCode.h"
#include "GoldenFile.h"

#include "driver/OrvanCompiler.h"
#include "platform/SystemClock.h"
#include "runfile/RunFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QtTest>
#include <ctime>

namespace {

// The run file holds the source's absolute name and the output path, so the compile runs
// in a folder of fixed name; the lock keeps parallel test runs out of each other's way.
const QString folder = QStringLiteral("/tmp/orvan-golden-compile");

const QByteArray program = "' Two tasks and a subroutine nobody calls\r\n"
                           "TASK MAIN\r\n"
                           "END\r\n"
                           "\r\n"
                           "TASK BLINK\r\n"
                           "END\r\n"
                           "\r\n"
                           "SUB PAUSE\r\n"
                           "END\r\n";

// One statement of each family of expression code: arithmetic over mixed types, bit
// operators, a built-in function, string assembly and a condition.
const QByteArray expressionProgram = "TASK MAIN\r\n"
                                     "  BYTE B\r\n"
                                     "  WORD W\r\n"
                                     "  REAL R\r\n"
                                     "  STRING S$, T$\r\n"
                                     "  G = 2 + 3\r\n"
                                     "  A = B + C * W\r\n"
                                     "  R = R / 2 + B\r\n"
                                     "  X = A BITAND B SHL 2 BITOR 7\r\n"
                                     "  S$ = \"abc\" + T$\r\n"
                                     "  X = LEN(S$)\r\n"
                                     "  T$ = MID$(S$, 1, 2)\r\n"
                                     "  IF A < B THEN\r\n"
                                     "    A = 1\r\n"
                                     "  ENDIF\r\n"
                                     "END\r\n";

// Every block, jump, call, wait, task control and error handler statement, each once.
const QByteArray controlProgram = "TASK MAIN\r\n"
                                  "  LONG A, B\r\n"
                                  "  STRING S$\r\n"
                                  "  ON_ERRTASK_GOTO FAILED\r\n"
                                  "  ON_ERRTASK_CALL HANDLER\r\n"
                                  "  ON_ERRTASK_INACT\r\n"
                                  "  ON_ERROR_RESET\r\n"
                                  "  IF A < B THEN\r\n"
                                  "    A = 1\r\n"
                                  "  ELSE\r\n"
                                  "    A = 2\r\n"
                                  "  ENDIF\r\n"
                                  "  WHILE A < 10\r\n"
                                  "    A = A + 1\r\n"
                                  "  ENDWHILE\r\n"
                                  "  FOR A = 1 TO B STEP 2\r\n"
                                  "    FOR B = 10 DOWNTO 1\r\n"
                                  "      GOTO FAILED\r\n"
                                  "    NEXT\r\n"
                                  "  NEXT\r\n"
                                  "  LOOP B * 2\r\n"
                                  "    WAIT_DURATION A\r\n"
                                  "  ENDLOOP\r\n"
                                  "  SWITCH A\r\n"
                                  "  CASE 1:\r\n"
                                  "    B = 1\r\n"
                                  "  CASE 300:\r\n"
                                  "  DEFAULT:\r\n"
                                  "    B = 3\r\n"
                                  "  ENDSWITCH\r\n"
                                  "  SWITCH S$\r\n"
                                  "  CASE \"ON\":\r\n"
                                  "    B = 1\r\n"
                                  "  ENDSWITCH\r\n"
                                  "  SWITCHI B\r\n"
                                  "  CASE 3:\r\n"
                                  "  CASE 5:\r\n"
                                  "    A = 5\r\n"
                                  "  ENDSWITCH\r\n"
                                  "  CALL PAUSE(A, 7, S$)\r\n"
                                  "  RUN_TASK WORKER\r\n"
                                  "  RUN_TASK WORKER, 3\r\n"
                                  "  SET_TASK_PRIO WORKER, A\r\n"
                                  "  STOP_TASK WORKER\r\n"
                                  "  CONT_TASK WORKER\r\n"
                                  "  ENABLE_TSW\r\n"
                                  "  DISABLE_TSW\r\n"
                                  "  WAIT_CLOCK 100\r\n"
                                  "  WAIT_NEXT\r\n"
                                  "  SHUT_DOWN 1, 2, 3\r\n"
                                  "  SHUT_DOWN\r\n"
                                  "  RANDOMIZE\r\n"
                                  "  NOP\r\n"
                                  "FAILED:\r\n"
                                  "  RESTART_PROG\r\n"
                                  "END\r\n"
                                  "\r\n"
                                  "SPEEDTASK WORKER\r\n"
                                  "  EXIT_TASK WORKER\r\n"
                                  "  RELEASE_TASK\r\n"
                                  "END\r\n"
                                  "\r\n"
                                  "SUB PAUSE(LONG X, Y; STRING T$)\r\n"
                                  "  LOOP 3\r\n"
                                  "    IF X > Y THEN\r\n"
                                  "      RETURN\r\n"
                                  "    ENDIF\r\n"
                                  "  ENDLOOP\r\n"
                                  "  RETURN\r\n"
                                  "END\r\n"
                                  "\r\n"
                                  "SPEEDSUB HANDLER\r\n"
                                  "END\r\n";

// Generation 2 offers interrupts: ENABLE_INT sets the service block's interrupt byte.
const QByteArray interruptProgram = "TASK MAIN\r\n"
                                    "  SET_INT TICK, 3\r\n"
                                    "  CONFIG_TIMER_INT 1, 2, 3\r\n"
                                    "  ENABLE_INT 3, 1\r\n"
                                    "  DISABLE_INT 3\r\n"
                                    "END\r\n"
                                    "\r\n"
                                    "INTTASK TICK\r\n"
                                    "  EXIT_TASK TICK\r\n"
                                    "END\r\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class TestCompiledRunFile : public QObject
{
    Q_OBJECT

    // The run file of the source, empty when none was written; the error texts go to errors.
    static QByteArray compile(const QString &letter, const QString &extension, const QByteArray &source, QStringList &errors)
    {
        if (!QDir().mkpath(folder))
            return QByteArray();
        QLockFile lock(folder + QStringLiteral(".lock"));
        if (!lock.lock())
            return QByteArray();
        const QDir dir(folder);
        const QString makefile = dir.filePath("golden.omf");
        if (!writeFile(dir.filePath("golden.orv"), source)
            || !writeFile(makefile, ("-n" + dir.filePath("golden.orv") + "\n-m" + letter + "\n-F4096\n-B" ORVAN_PROGRAM_DIR "/Bin;\n").toLatin1()))
            return QByteArray();
        const QString output = dir.filePath("golden" + extension);
        QFile::remove(output);

        OrvanCompiler job(makefile, nullptr, OrvanCompiler::englishLanguage);
        job.setAutoDelete(false);
        QObject::connect(&job, &OrvanCompiler::signalCompileMessage, [&errors](QString text, int, QString, int, int type) {
            if (type == 2)
                errors << text;
        });
        job.run();
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // The golden stamps are in UTC, and a zone spelled out in full needs no zone files.
        qputenv("TZ", "<+00>0");
        tzset();
        SystemClock::setNowSource([] { return QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1)); });
        SystemClock::setRandomSource([] { return 0x0BADC0DEu; });
    }

    void cleanupTestCase()
    {
        SystemClock::setNowSource({});
        SystemClock::setRandomSource({});
    }

    void compiledProgramMatchesItsGolden_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("golden");
        QTest::newRow("generation 1") << "1"
                                      << ".ovr" << program << "compiled_g1";
        QTest::newRow("generation 3") << "3"
                                      << ".o3r" << program << "compiled_g3";
        QTest::newRow("expressions, generation 1") << "1"
                                                   << ".ovr" << expressionProgram << "compiled_expressions_g1";
        QTest::newRow("control statements, generation 1") << "1"
                                                          << ".ovr" << controlProgram << "compiled_control_g1";
        QTest::newRow("interrupts, generation 2") << "2"
                                                  << ".o2r" << interruptProgram << "compiled_interrupts_g2";
        QFile blinky(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv"));
        QVERIFY(blinky.open(QIODevice::ReadOnly));
        QTest::newRow("blinky example, generation 1") << "1"
                                                      << ".ovr" << blinky.readAll() << "compiled_blinky_g1";
    }

    void compiledProgramMatchesItsGolden()
    {
        QFETCH(QString, letter);
        QFETCH(QString, extension);
        QFETCH(QByteArray, source);
        QFETCH(QString, golden);
        QStringList errors;
        const QByteArray bytes = compile(letter, extension, source, errors);
        QCOMPARE(errors, QStringList());
        RunFile::Contents contents;
        QString reason;
        QVERIFY2(RunFile::read(bytes, contents, &reason), qPrintable(reason));
        QCOMPARE(contents.programId, 0x0BADC0DEu);
        // The golden file was made by this compiler: read apart from it, its code decodes
        // instruction by instruction and every code address lands on an instruction.
        RunFileImage image;
        QVERIFY2(image.read(bytes, &reason), qPrintable(reason));
        InstalledRecords records;
        const int generation = letter.toInt();
        QVERIFY2(records.load(QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"), generation, &reason), qPrintable(reason));
        DecodedCode code;
        QVERIFY2(code.decode(image, records, DecodedCode::Options(), &reason), qPrintable(reason));
        QVERIFY2(code.targetsHold(&reason), qPrintable(reason));

        compareWithGolden(bytes, QStringLiteral(ORVAN_SOURCE_DIR "/tests/compiler/backend/golden/") + golden);
    }

    // A string value starts with its own instruction when a plain string function, one that
    // reads no string, writes it; a function that reads its own target gets a temporary first.
    void stringFunctionsThatReadTheirTargetGoThroughATemporary_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("plainStarts");
        QTest::newRow("plain function alone") << QByteArray("S$ = CHR$(65)") << 0 << 1;
        QTest::newRow("plain function first") << QByteArray("S$ = FILL$(3, 65) + T$") << 0 << 1;
        QTest::newRow("plain function later") << QByteArray("S$ = T$ + CHR$(65)") << 1 << 0;
        QTest::newRow("function reading a string") << QByteArray("S$ = UCASE$(T$)") << 1 << 0;
        QTest::newRow("function reading its target") << QByteArray("S$ = UCASE$(S$)") << 2 << 0;
        QTest::newRow("function reading its target, then more") << QByteArray("S$ = LEFT$(S$, 2) + T$") << 2 << 0;
    }

    void stringFunctionsThatReadTheirTargetGoThroughATemporary()
    {
        QFETCH(QByteArray, statement);
        QFETCH(int, starts);
        QFETCH(int, plainStarts);
        QStringList errors;
        const QByteArray bytes = compile("1", ".ovr", "TASK MAIN\r\n  STRING S$, T$\r\n  " + statement + "\r\nEND\r\n", errors);
        QCOMPARE(errors, QStringList());
        QVERIFY(!bytes.isEmpty());
        // The generated image's indexed instructions 25 and 26: tag, table, index, 0.
        QCOMPARE(int(bytes.count(QByteArray::fromHex("c5801900"))), starts);
        QCOMPARE(int(bytes.count(QByteArray::fromHex("c5801a00"))), plainStarts);
    }

    // The loop instruction has no direction of its own: the step alone makes a loop count down.
    void downtoWithoutStepCountsDownByOne()
    {
        auto loop = [](const char *step) {
            return "TASK MAIN\r\n  LONG A\r\n  FOR A = 9 DOWNTO 1" + QByteArray(step) + "\r\n  NEXT\r\nEND\r\n";
        };
        QStringList errors;
        const QByteArray withoutStep = compile("1", ".ovr", loop(""), errors);
        const QByteArray stepMinusOne = compile("1", ".ovr", loop(" STEP -1"), errors);
        const QByteArray stepOne = compile("1", ".ovr", loop(" STEP 1"), errors);
        QCOMPARE(errors, QStringList());
        QVERIFY(!withoutStep.isEmpty());
        QVERIFY(withoutStep == stepMinusOne);
        QVERIFY(withoutStep != stepOne);
    }
};

QTEST_GUILESS_MAIN(TestCompiledRunFile)
#include "tst_compiledrunfile.moc"
