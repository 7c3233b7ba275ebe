// A whole compile job, makefile to run file, compared byte for byte with golden files.
#include "DecodedCode.h"
#include "GoldenFile.h"

#include "backend/MemoryArea.h"
#include "backend/OutputExtensions.h"
#include "driver/OrvanCompiler.h"
#include "platform/PagePopulation.h"
#include "platform/SystemClock.h"
#include "preprocessor/IntermediateFile.h"
#include "runfile/RunFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QtTest>
#include <algorithm>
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
    static QByteArray compile(const QString &letter, const QString &extension, const QByteArray &source, QStringList &errors,
                              const QByteArray &options = QByteArray(), QByteArray *download = nullptr)
    {
        if (!QDir().mkpath(folder))
            return QByteArray();
        QLockFile lock(folder + QStringLiteral(".lock"));
        if (!lock.lock())
            return QByteArray();
        const QDir dir(folder);
        const QString makefile = dir.filePath("golden.omf");
        if (!writeFile(dir.filePath("golden.orv"), source)
            || !writeFile(makefile, ("-n" + dir.filePath("golden.orv") + "\n-m" + letter + "\n-F4096\n-B" ORVAN_PROGRAM_DIR "/Bin;\n").toLatin1() + options))
            return QByteArray();
        const QString output = dir.filePath("golden" + extension);
        const QString downloadOutput = dir.filePath(QStringLiteral("golden") + QLatin1String(outputExtensions(letter.toInt()).download));
        QFile::remove(output);
        QFile::remove(downloadOutput);

        OrvanCompiler job(makefile, nullptr, OrvanCompiler::englishLanguage);
        job.setAutoDelete(false);
        QObject::connect(&job, &OrvanCompiler::signalCompileMessage, [&errors](QString text, int, QString, int, int type) {
            if (type == 2)
                errors << text;
        });
        job.run();
        if (download) {
            QFile downloadFile(downloadOutput);
            *download = downloadFile.open(QIODevice::ReadOnly) ? downloadFile.readAll() : QByteArray();
        }
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The run file and its parts that the code's spilling must leave as they are.
    struct SpillCompile
    {
        QByteArray runFile;
        QByteArray download;
        QStringList errors;
    };
    static SpillCompile compileSpilling(const QString &letter, uint32_t window, uint32_t keep)
    {
        MemoryAreas &areas = memoryAreas();
        areas.spillWindow = window;
        areas.spillKeep = keep;
        SpillCompile result;
        result.runFile = compile(letter, QLatin1String(outputExtensions(letter.toInt()).run), spilledProgram(), result.errors,
                                 "-u\n", &result.download);
        areas.spillWindow = MemoryArea::spillWindow;
        areas.spillKeep = MemoryArea::spillKeep;
        return result;
    }

    // Subroutines each calling the next, with forward jumps, loops and a label jumped back to,
    // and MAIN calling the last one: its call is completed after all the code in between.
    static QByteArray spilledProgram()
    {
        constexpr int routines = 200;
        QByteArray text = "LONG GL\r\nREAL GR\r\nTASK MAIN\r\n  CALL P0(1, 0.5)\r\n  CALL P" + QByteArray::number(routines - 1)
                          + "(2, 1.5)\r\nEND\r\n";
        for (int k = 0; k < routines; ++k) {
            const QByteArray n = QByteArray::number(k);
            text += "SUB P" + n + "(LONG X; REAL R)\r\n  LONG V\r\n  V = X * 3 + GL\r\n  IF V > 1 AND GL < 5 THEN\r\n"
                                  "    GL = 0\r\n  ELSE\r\n    GL = V * 2 - 1\r\n  ENDIF\r\n  FOR V = 1 TO 10 STEP 2\r\n"
                                  "    GR = GR + SIN(V * 0.1)\r\n  NEXT\r\n  SWITCH V\r\n  CASE 1:\r\n    GL = 10\r\n  DEFAULT:\r\n"
                                  "    GL = 0\r\n  ENDSWITCH\r\nL"
                    + n + ":\r\n  IF GL > 100 THEN\r\n    GL = GL - 50\r\n    GOTO L" + n + "\r\n  ENDIF\r\n"
                    + (k + 1 < routines ? "  CALL P" + QByteArray::number(k + 1) + "(V, R)\r\n" : QByteArray("  NOP\r\n"))
                    + "  RETURN\r\nEND\r\n";
        }
        return text;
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

    // Code that passes its window on the way to the run file goes out to a file of its own and
    // comes back: the run file and the download file hold the same bytes as where the code
    // stayed in memory whole, and its code still decodes.
    void spilledCodeGivesTheSameFiles_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<uint32_t>("window");
        QTest::addColumn<uint32_t>("keep");
        QTest::newRow("generation 1, nothing kept") << "1" << 4096u << 0u;
        QTest::newRow("generation 1, a little kept") << "1" << 8192u << 700u;
        QTest::newRow("generation 3") << "3" << 4096u << 256u;
    }

    void spilledCodeGivesTheSameFiles()
    {
        QFETCH(QString, letter);
        QFETCH(uint32_t, window);
        QFETCH(uint32_t, keep);
        const SpillCompile whole = compileSpilling(letter, UINT32_MAX, 0);
        QCOMPARE(whole.errors, QStringList());
        RunFile::Contents contents;
        QString reason;
        QVERIFY2(RunFile::read(whole.runFile, contents, &reason), qPrintable(reason));
        // The code passes its first growth step and the window behind it: it must spill.
        const auto code = std::find_if(contents.sections.begin(), contents.sections.end(),
                                       [](const SectionRecord &section) { return section.name == ".OVCODE"; });
        QVERIFY(code != contents.sections.end());
        QVERIFY2(code->size > 2 * MemoryArea::blockSize + window, qPrintable(QString::number(code->size)));
        QVERIFY(!whole.download.isEmpty());

        const SpillCompile spilled = compileSpilling(letter, window, keep);
        QCOMPARE(spilled.errors, QStringList());
        QVERIFY(spilled.runFile == whole.runFile);
        QVERIFY(spilled.download == whole.download);
        RunFileImage image;
        QVERIFY2(image.read(spilled.runFile, &reason), qPrintable(reason));
        InstalledRecords records;
        QVERIFY2(records.load(QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"), letter.toInt(), &reason), qPrintable(reason));
        DecodedCode decoded;
        QVERIFY2(decoded.decode(image, records, DecodedCode::Options(), &reason), qPrintable(reason));
        QVERIFY2(decoded.targetsHold(&reason), qPrintable(reason));
    }

    // A compile that keeps no intermediate file reads the preprocessed text in memory and gives
    // back the pages it has passed in its last reading (a text this long in whole huge pages);
    // one that keeps the file reads it from there. Both give the same run file.
    void aLongTextReadInMemoryGivesTheRunFileOfTheKeptFile()
    {
        QByteArray sum = "  GL = GL";
        for (int k = 1; k <= 40; ++k)
            sum += " + " + QByteArray::number(k * 7);
        sum += "\r\n";
        QByteArray text = "LONG GL\r\nTASK MAIN\r\n  CALL P0\r\nEND\r\n";
        constexpr int routines = 240;
        for (int routine = 0; routine < routines; ++routine) {
            text += "SUB P" + QByteArray::number(routine) + "\r\n";
            for (int line = 0; line < 160; ++line)
                text += sum;
            text += routine + 1 < routines ? "  CALL P" + QByteArray::number(routine + 1) + "\r\n" : QByteArray();
            text += "END\r\n";
        }
        QVERIFY(size_t(text.size()) > IntermediateFile::HugePagesFrom + 2 * hugePageBytes);
        QStringList errors;
        const QByteArray inMemory = compile("1", ".ovr", text, errors);
        QCOMPARE(errors, QStringList());
        const QByteArray fromFile = compile("1", ".ovr", text, errors, "-l\n");
        QCOMPARE(errors, QStringList());
        QVERIFY(!inMemory.isEmpty());
        QVERIFY(inMemory == fromFile);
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
