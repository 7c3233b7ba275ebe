// A routine's intermediate code is given back once the routine is generated: what a later
// routine still reads (the shared operands of globals and constants, string literals, its own
// records) must stay, and a record given back too early faults instead of being read as zeros.
#include "CompiledProgram.h"
#include "DriverCompile.h"

#include "common/Arena.h"
#include "common/MessageIds.h"
#include "frontend/FrontendState.h"
#include "frontend/RoutineRecords.h"
#include "frontend/SymbolTable.h"

#include <QTemporaryDir>
#include <QtTest>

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

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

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
