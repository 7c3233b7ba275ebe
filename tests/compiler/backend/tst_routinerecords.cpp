// A routine's intermediate code is given back once the routine is generated: what a later
// routine still reads (the shared operands of globals and constants, string literals, its own
// records) must stay, and a record given back too early faults instead of being read as zeros.
// Records of finished routines that wait in a file beside the run file come back intact.
#include "CompiledProgram.h"
#include "DriverCompile.h"

#include "backend/OutputExtensions.h"
#include "common/Arena.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/FrontendState.h"
#include "frontend/RoutineRecordSpill.h"
#include "frontend/RoutineRecords.h"
#include "frontend/SymbolTable.h"
#include "platform/SystemClock.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString installedDrivers = QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
constexpr int generation = 1;
// Enough statements for a routine's records to fill whole growth steps of the arena's lane.
constexpr int fillerLines = 60000;

struct Program
{
    QByteArray text;
    int lateErrorLine = 0; // the line of LATE's statement that the code generator reports
};

QByteArray filler(const QByteArray &statement)
{
    QByteArray lines;
    for (int i = 0; i < fillerLines; ++i)
        lines += statement;
    return lines;
}

// EARLY is the first to use the globals, the number 12345 and the string literal; UNUSED is
// never called and so never generated; LATE uses all of them again after both. `order` names
// the subroutines in the order of their bodies.
Program sharingProgram(const QList<QByteArray> &order, bool lateError)
{
    const QByteArray uses = "  G = 12345\r\n"
                            "  OUT 1, 255, G\r\n"
                            "  S$ = \"shared\"\r\n"
                            "  GR = GR * 1.5\r\n"
                            "  IF G > 12345 THEN\r\n"
                            "    G = A(3)\r\n"
                            "  ENDIF\r\n";
    QMap<QByteArray, QByteArray> bodies;
    bodies["EARLY"] = uses + filler("  G = G + 12345\r\n");
    bodies["UNUSED"] = uses + filler("  A(2) = G - 1 + G\r\n");
    bodies["LATE"] = uses + "  S$ = S$ + \"shared\"\r\n" + QByteArray(lateError ? "  G = A(GR)\r\n" : "  G = A(1)\r\n");
    Program program;
    program.text = "LONG G\r\n"
                   "REAL GR\r\n"
                   "STRING S$(20)\r\n"
                   "ARRAY A(10) OF LONG\r\n"
                   "TASK MAIN\r\n"
                   "  CALL EARLY\r\n"
                   "  CALL LATE\r\n"
                   "END\r\n";
    for (const QByteArray &name : order) {
        program.text += "SUB " + name + "\r\n" + bodies[name];
        if (name == "LATE")
            program.lateErrorLine = int(program.text.count('\n'));
        program.text += "END\r\n";
    }
    return program;
}

// Many short subroutines, each calling the next. MAIN names them last to first before it calls
// the first, so that folding and code generation take them in the reverse of the parse's order
// when `reversed`.
QByteArray manyRoutines(bool reversed)
{
    constexpr int routines = 300;
    QByteArray text = "LONG GL\r\nREAL GR\r\nSTRING GS$(30)\r\nTASK MAIN\r\n";
    if (reversed) {
        for (int k = routines - 1; k > 0; --k)
            text += "  IF GL = " + QByteArray::number(k) + " THEN\r\n    CALL P" + QByteArray::number(k) + "(1, 0.5)\r\n  ENDIF\r\n";
    }
    text += "  CALL P0(1, 0.5)\r\nEND\r\n";
    for (int k = 0; k < routines; ++k) {
        const QByteArray n = QByteArray::number(k);
        text += "SUB P" + n + "(LONG X; REAL R)\r\n  LONG V\r\n  V = X * 3 + GL * (2 + " + n
                + ")\r\n  GR = GR + SIN(R * 0.25) + 1.5 * 4\r\n  GS$ = \"P" + n + "\" + LEFT$(GS$, 3)\r\n"
                                                                                  "  IF V > 1 AND GL < 5 THEN\r\n    GL = 0\r\n  ELSE\r\n    GL = V * 2 - 1\r\n  ENDIF\r\n"
                                                                                  "  FOR V = 1 TO 10 STEP 2\r\n    GR = GR + COS(V * 0.1)\r\n  NEXT\r\n"
                                                                                  "  SWITCH V\r\n  CASE 1:\r\n    GL = 10\r\n  DEFAULT:\r\n    GL = 0\r\n  ENDSWITCH\r\n"
                + (k + 1 < routines ? "  CALL P" + QByteArray::number(k + 1) + "(V, R)\r\n" : QByteArray("  NOP\r\n"))
                + "  RETURN\r\nEND\r\n";
    }
    return text;
}

// The bytes this process has read and written through the system so far.
QPair<qint64, qint64> transferredBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    QPair<qint64, qint64> bytes(-1, -1);
    if (!io.open(QIODevice::ReadOnly))
        return bytes;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            bytes.first = line.mid(7).toLongLong();
        else if (line.startsWith("wchar: "))
            bytes.second = line.mid(7).toLongLong();
    }
    return bytes;
}

// A spill that never starts: every record stays in memory.
const RoutineRecordSpill::Limits nothingSpilled{size_t(1) << 40, size_t(2) << 20};

} // namespace

class TestRoutineRecords : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    struct Outcome
    {
        QList<DriverCompile::Message> messages;
        QList<int> lines;
        // How much of the arena's lane had been given back when each message came.
        QList<size_t> releasedAtMessage;
        QByteArray code; // the code section; empty when no run file was written
    };

    Outcome compile(const QString &name, const QByteArray &program)
    {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        OrvanCompiler job(DriverCompile::writeProgram(folder, QString::number(generation), program, installedDrivers), nullptr,
                          OrvanCompiler::englishLanguage);
        job.setAutoDelete(false);
        Outcome outcome;
        QObject::connect(&job, &OrvanCompiler::signalCompileMessage, [&outcome](QString text, int number, QString, int line, int type) {
            if (type != 1 && type != 2)
                return;
            outcome.messages.append({number, type, text});
            outcome.lines.append(line);
            outcome.releasedAtMessage.append(currentArena() ? currentArena()->laneReleased() : 0);
        });
        job.run();
        outcome.code = CompiledProgram::code(folder);
        return outcome;
    }

    struct SpilledCompile
    {
        QList<DriverCompile::Message> messages;
        QByteArray runFile;
        QStringList folderAfter;
        qint64 read = 0;    // bytes read through the system during the compile
        qint64 written = 0; // and written
    };

    // A compile in the folder with the spill's limits and, while it runs, a limit on the size of
    // the files it writes.
    SpilledCompile compileSpilling(const QString &folder, const QString &letter, const QByteArray &program,
                                   const RoutineRecordSpill::Limits &limits, rlim_t fileSizeLimit = RLIM_INFINITY)
    {
        QDir().mkpath(folder);
        const QString makefile = DriverCompile::writeProgram(folder, letter, program, installedDrivers);
        const QString runFile = QDir(folder).filePath(QStringLiteral("prog") + QLatin1String(outputExtensions(letter.toInt()).run));
        QFile::remove(runFile);
        RoutineRecordSpill::limits() = limits;
        SpilledCompile result;
        const QPair<qint64, qint64> before = transferredBytes();
        {
            OrvanCompiler job(makefile, nullptr, OrvanCompiler::englishLanguage);
            job.setAutoDelete(false);
            QObject::connect(&job, &OrvanCompiler::signalCompileMessage, [&result](QString text, int number, QString, int, int type) {
                if (type == 1 || type == 2)
                    result.messages.append({number, type, text});
            });
            rlimit saved;
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit narrowed = saved;
            narrowed.rlim_cur = std::min(fileSizeLimit, saved.rlim_cur);
            // A write past the limit fails instead of ending the process.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &narrowed);
            job.run();
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        }
        const QPair<qint64, qint64> after = transferredBytes();
        RoutineRecordSpill::limits() = RoutineRecordSpill::Limits();
        result.read = after.first - before.first;
        result.written = after.second - before.second;
        result.runFile = DriverCompile::readFile(runFile);
        result.folderAfter = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        return result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Compiles of one program in one folder give the same run file.
        SystemClock::setNowSource([] { return QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1)); });
        SystemClock::setRandomSource([] { return 0x0BADC0DEu; });
        // Every compile below follows another in the process, as in the IDE: the first one of a
        // process starts from the RAM window of the makefile alone, later ones from the last.
        const QString first = m_dir.filePath(QStringLiteral("first"));
        QVERIFY(QDir().mkpath(first));
        QCOMPARE(DriverCompile::numbers(DriverCompile::run(first, QStringLiteral("1"), "TASK MAIN\r\nEND\r\n", installedDrivers)), QList<int>());
    }

    void cleanupTestCase()
    {
        SystemClock::setNowSource({});
        SystemClock::setRandomSource({});
    }

    void spilledRecordsGiveTheSameRunFile_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<qulonglong>("kept");
        QTest::addColumn<qulonglong>("stretch");
        constexpr qulonglong small = 64 * 1024;
        QTest::newRow("every stretch, generation 1") << "1" << manyRoutines(false) << 0ull << small;
        QTest::newRow("past a kept part, generation 3") << "3" << manyRoutines(false) << small << small;
        QTest::newRow("routines taken in the reverse order") << "1" << manyRoutines(true) << small << small;
        QTest::newRow("routines over many huge stretches") << "1" << sharingProgram({"EARLY", "UNUSED", "LATE"}, false).text << 0ull
                                                           << qulonglong(ReservedRegion::growthStep);
    }

    // The records go out and come back (a stretch out at least twice, after the parse and after
    // folding, and in twice), the run file holds the same bytes as when they stayed in memory,
    // and the file they waited in is gone with the compile.
    void spilledRecordsGiveTheSameRunFile()
    {
        QFETCH(QString, letter);
        QFETCH(QByteArray, program);
        QFETCH(qulonglong, kept);
        QFETCH(qulonglong, stretch);
        const QString folder = m_dir.filePath(QStringLiteral("spill%1").arg(QTest::currentDataTag()).remove(' '));
        const SpilledCompile whole = compileSpilling(folder, letter, program, nothingSpilled);
        QCOMPARE(DriverCompile::numbers(whole.messages), QList<int>());
        QVERIFY(whole.runFile.size() > 10000);
        const SpilledCompile spilled = compileSpilling(folder, letter, program, {size_t(kept), size_t(stretch)});
        QCOMPARE(DriverCompile::numbers(spilled.messages), QList<int>());
        DriverCompile::writeFile("/tmp/cmem-spilled.bin", spilled.runFile);
        QVERIFY(spilled.runFile == whole.runFile);
        QCOMPARE(spilled.folderAfter, whole.folderAfter);
        QVERIFY2(spilled.written - whole.written >= qint64(4 * stretch), qPrintable(QString::number(spilled.written - whole.written)));
        QVERIFY2(spilled.read - whole.read >= qint64(2 * stretch), qPrintable(QString::number(spilled.read - whole.read)));
    }

    // A file system that takes no more of the records (a full disk; here the process's limit on
    // a file's size) leaves the rest in memory: the compile ends as it would have without it.
    void recordsTheFileRefusesStayInMemory()
    {
        const QString folder = m_dir.filePath(QStringLiteral("refused"));
        // A subroutine that nothing calls makes records but no code: they outweigh the run file.
        const QByteArray program = "LONG G\r\nARRAY A(10) OF LONG\r\nTASK MAIN\r\n  G = 1\r\nEND\r\nSUB UNUSED\r\n"
                                   + filler("  A(2) = G - 1 + G\r\n") + "END\r\n";
        const RoutineRecordSpill::Limits limits{0, 256 * 1024};
        const SpilledCompile whole = compileSpilling(folder, "1", program, nothingSpilled);
        const SpilledCompile unlimited = compileSpilling(folder, "1", program, limits);
        QCOMPARE(DriverCompile::numbers(whole.messages), QList<int>());
        QVERIFY(unlimited.runFile == whole.runFile);
        const qint64 spillBytes = unlimited.written - whole.written;
        // Room for the run file and a few stretches, not for all of them.
        const rlim_t room = rlim_t(whole.runFile.size()) + 2 * limits.stretchBytes;
        QVERIFY2(qint64(room + limits.stretchBytes) < spillBytes / 2, qPrintable(QString::number(spillBytes)));

        const SpilledCompile refused = compileSpilling(folder, "1", program, limits, room);

        QCOMPARE(DriverCompile::numbers(refused.messages), QList<int>());
        QVERIFY(refused.runFile == whole.runFile);
        QCOMPARE(refused.folderAfter, whole.folderAfter);
        const qint64 refusedSpill = refused.written - whole.written;
        QVERIFY2(refusedSpill > 0 && refusedSpill < spillBytes, qPrintable(QString::number(refusedSpill)));
    }

    void stepsGoBackOnlyBelowTheRoutinesDoneInParseOrder_data()
    {
        // Three routines parsed one after the other, each with three growth steps of records.
        QTest::addColumn<QList<int>>("doneOrder");
        QTest::addColumn<QList<int>>("releasedSteps");
        QTest::newRow("in parse order") << QList<int>{0, 1, 2} << QList<int>{3, 6, 9};
        QTest::newRow("second first") << QList<int>{1, 0, 2} << QList<int>{0, 6, 9};
        QTest::newRow("backwards") << QList<int>{2, 1, 0} << QList<int>{0, 0, 9};
        QTest::newRow("one never done") << QList<int>{0, 2} << QList<int>{3, 3};
        QTest::newRow("done twice") << QList<int>{0, 0, 1} << QList<int>{3, 3, 6};
    }

    void stepsGoBackOnlyBelowTheRoutinesDoneInParseOrder()
    {
        QFETCH(QList<int>, doneOrder);
        QFETCH(QList<int>, releasedSteps);
        constexpr size_t regionStep = ReservedRegion::growthStep;
        resetFrontendState();
        Arena arena(32768);
        setCurrentArena(&arena);
        arena.chooseLane(true);
        SymbolEntry routines[3] = {};
        for (SymbolEntry &routine : routines) {
            arena.allocateShortLived(int(3 * regionStep), 8);
            closeRoutineRecords(&routine);
        }
        QList<int> released;
        for (int index : doneOrder) {
            routineRecordsDone(&routines[index]);
            released << int(arena.laneReleased() / regionStep);
        }
        setCurrentArena(nullptr);
        resetFrontendState();
        QCOMPARE(released, releasedSteps);
    }

    void stretchesComeBackAsTheyWereLeft_data()
    {
        QTest::addColumn<QList<int>>("takeOrder");
        QTest::newRow("in parse order, twice") << QList<int>{0, 1, 2, 3, 0, 1, 2, 3};
        QTest::newRow("backwards") << QList<int>{3, 2, 1, 0, 3, 2, 1, 0};
        QTest::newRow("back and forth") << QList<int>{2, 0, 3, 0, 1, 2, 1};
    }

    // Routines of odd sizes across stretches: a finished routine's stretches leave memory, and
    // each time a routine is taken its bytes are those it was left with, also where a stretch
    // it shares with another went to the file and came back in between.
    void stretchesComeBackAsTheyWereLeft()
    {
        QFETCH(QList<int>, takeOrder);
        constexpr size_t stretch = 64 * 1024;
        const int sizes[] = {100003, 30001, 200009, 5003};
        resetFrontendState();
        Arena arena(32768);
        setCurrentArena(&arena);
        RoutineRecordSpill::limits() = {0, stretch};
        spillRoutineRecordsBeside(m_dir.filePath(QStringLiteral("unit.ovr")));
        RoutineRecordSpill::limits() = RoutineRecordSpill::Limits();
        auto pattern = [](int routine, int pass, int offset) { return char((routine * 131 + pass * 29 + offset * 7 + offset / 251) & 0xff); };
        SymbolEntry routines[4] = {};
        char *records[4] = {};
        arena.chooseLane(true);
        for (int r = 0; r < 4; ++r) {
            records[r] = arena.allocateShortLived(sizes[r], 4);
            for (int i = 0; i < sizes[r]; ++i)
                records[r][i] = pattern(r, 0, i);
            closeRoutineRecords(&routines[r]);
        }
        arena.chooseLane(false);
        const RoutineRecordSpill *spill = frontendState().routineRecords.spill.get();
        QVERIFY(spill);
        // Every stretch below the last routine's end went out, and the first, which lies in
        // the first routine, takes no memory.
        QCOMPARE(spill->writtenBytes(), uint64_t((arena.laneMark() / stretch) * stretch));
        unsigned char resident[16] = {};
        QCOMPARE(mincore(arena.laneAt(0), stretch, resident), 0);
        QCOMPARE(int(std::count(std::begin(resident), std::end(resident), 0)), 16);

        int passes[4] = {};
        QList<int> wrong;
        for (int r : takeOrder) {
            takeRoutineRecords(&routines[r]);
            for (int i = 0; i < sizes[r]; ++i) {
                if (records[r][i] != pattern(r, passes[r], i)) {
                    wrong << r;
                    break;
                }
            }
            ++passes[r];
            for (int i = 0; i < sizes[r]; ++i)
                records[r][i] = pattern(r, passes[r], i);
        }
        QVERIFY(spill->readBytes() >= 4 * stretch);
        endRoutineRecordSpill();
        setCurrentArena(nullptr);
        resetFrontendState();
        QCOMPARE(wrong, QList<int>());
    }

    // Records that do not come back whole would make a wrong program: the compile ends.
    void aStretchThatCannotBeReadBackEndsTheCompile()
    {
        resetFrontendState();
        resetCommonState();
        Arena arena(32768);
        setCurrentArena(&arena);
        const QString folder = m_dir.filePath(QStringLiteral("unreadable"));
        QVERIFY(QDir().mkpath(folder));
        RoutineRecordSpill::limits() = {0, 64 * 1024};
        spillRoutineRecordsBeside(QDir(folder).filePath(QStringLiteral("prog.ovr")));
        RoutineRecordSpill::limits() = RoutineRecordSpill::Limits();
        SymbolEntry routines[2] = {};
        arena.chooseLane(true);
        for (SymbolEntry &routine : routines) {
            arena.allocateShortLived(300000, 4);
            closeRoutineRecords(&routine);
        }
        arena.chooseLane(false);
        QVERIFY(frontendState().routineRecords.spill->writtenBytes() > 0);
        // The file the records went to, cut short behind the compile's back.
        int cut = 0;
        for (int descriptor = 0; descriptor < 1024; ++descriptor) {
            const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
            char target[4096];
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            if (length <= 0 || !QFile::decodeName(QByteArray(target, int(length))).startsWith(folder + QLatin1Char('/')))
                continue;
            const int fd = ::open(link.constData(), O_RDWR);
            QVERIFY(fd >= 0);
            QCOMPARE(ftruncate(fd, 1000), 0);
            ::close(fd);
            ++cut;
        }
        QCOMPARE(cut, 1);
        bool ended = false;
        try {
            takeRoutineRecords(&routines[0]);
        } catch (int) {
            ended = true;
        }
        const bool errorFlag = compilerState().errorFlag;
        endRoutineRecordSpill();
        setCurrentArena(nullptr);
        resetFrontendState();
        resetCommonState();
        QVERIFY(ended);
        QVERIFY(errorFlag);
    }

    void laterRoutinesStillReadWhatEarlierOnesMade_data()
    {
        QTest::addColumn<QList<QByteArray>>("order");
        QTest::newRow("in call order") << QList<QByteArray>{"EARLY", "UNUSED", "LATE"};
        QTest::newRow("the uncalled one first") << QList<QByteArray>{"UNUSED", "EARLY", "LATE"};
    }

    // The code generator reports the real index in LATE's last statement after the pages of
    // EARLY and UNUSED went back; LATE's own records and the shared ones are read intact.
    void laterRoutinesStillReadWhatEarlierOnesMade()
    {
        QFETCH(QList<QByteArray>, order);
        const Program program = sharingProgram(order, true);
        const Outcome outcome = compile(QStringLiteral("late%1").arg(QTest::currentDataTag()).remove(' '), program.text);
        QCOMPARE(DriverCompile::numbers(outcome.messages), QList<int>{MessageId::RealArrayIndex});
        QCOMPARE(outcome.lines, QList<int>{program.lateErrorLine});
        QVERIFY2(outcome.releasedAtMessage.first() >= 2 * ReservedRegion::growthStep,
                 qPrintable(QString::number(outcome.releasedAtMessage.first())));
    }

    // Compiles after each other in one process, as the IDE runs them, give the same code.
    void aSecondCompileInTheProcessGivesTheSameCode()
    {
        const QByteArray program = sharingProgram({"EARLY", "UNUSED", "LATE"}, false).text;
        const Outcome first = compile(QStringLiteral("first"), program);
        const Outcome second = compile(QStringLiteral("second"), program);
        QVERIFY(first.messages.isEmpty());
        QVERIFY(second.messages.isEmpty());
        QVERIFY(first.code.size() > fillerLines);
        QCOMPARE(second.code, first.code);
    }
};

QTEST_GUILESS_MAIN(TestRoutineRecords)
#include "tst_routinerecords.moc"
