// Generated programs over a fixed set of seeds: each compiles without error, its code decodes
// to the end, and every constant and variable of its lines stands in its code.
#include "GeneratedProgramCheck.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Seeds 1 to this many; tools/compile-campaign runs the longer campaign.
constexpr uint32_t suiteSeeds = 2000;

} // namespace

class TestGeneratedPrograms : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sameSeedSameProgram()
    {
        const GeneratedProgram a = ProgramGenerator::make(77);
        const GeneratedProgram b = ProgramGenerator::make(77);
        QCOMPARE(a.source, b.source);
        QVERIFY(ProgramGenerator::make(78).source != a.source);
    }

    // The seeds together reach every generation and the statement families the generator makes.
    void seedsCoverTheLanguage()
    {
        QSet<int> generations;
        QByteArray all;
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            const GeneratedProgram program = ProgramGenerator::make(seed);
            generations.insert(program.generation);
            all += program.source;
        }
        QCOMPARE(generations.size(), 5);
        for (const char *word : {"SPEEDSUB ", "SUB ", "VAR ", "CONST ", "ARRAY ", "STRING ", "REAL ", "IF ", "ELSE", "WHILE ",
                                 "FOR ", " STEP ", " DOWNTO ", "LOOP ", "SWITCH ", "SWITCHI ", "DEFAULT:", "GOTO ", "CALL ",
                                 "RETURN", "PRINT #1", "PUT_FIFO ", "GET_FIFO ", "PEEK_FLASH ", "POKE_FLASH ", "SET_BIT ",
                                 "WAIT_DURATION ", "RUN_TASK ", "MID$(", "SIN(", "USER_VAR_INIT"})
            QVERIFY2(all.contains(word), word);
    }

    void everySeedCompilesAndItsFactsHold()
    {
        QStringList failures;
        int checkedFacts = 0;
        for (uint32_t seed = 1; seed <= suiteSeeds; ++seed) {
            const GeneratedProgram program = ProgramGenerator::make(seed);
            checkedFacts += int(program.facts.size());
            const GeneratedProgramCheck check = GeneratedProgramCheck::run(program, m_dir.path());
            if (check.outcome != GeneratedProgramCheck::Outcome::Holds)
                failures.append(QStringLiteral("seed %1: %2").arg(seed).arg(check.detail.left(300)));
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 5).join(QLatin1Char('\n')) + QStringLiteral("\n%1 seeds fail").arg(failures.size())));
        // Lines with something to check are most of the programs' statements.
        QVERIFY(checkedFacts > int(suiteSeeds) * 5);
    }

    // Seeds whose facts once did not hold in a long campaign, where the facts asked too much.
    void campaignSeedsHold_data()
    {
        QTest::addColumn<uint32_t>("seed");
        // A product of constants that folds to 0, times a difference of variables, times a
        // variable: the whole product is 0 without either.
        QTest::newRow("product with a folded zero factor") << 8171610u;
    }

    void campaignSeedsHold()
    {
        QFETCH(uint32_t, seed);
        const GeneratedProgramCheck check = GeneratedProgramCheck::run(ProgramGenerator::make(seed), m_dir.path());
        QVERIFY2(check.outcome == GeneratedProgramCheck::Outcome::Holds, qPrintable(check.detail.left(300)));
    }
};

QTEST_GUILESS_MAIN(TestGeneratedPrograms)
#include "tst_generatedprograms.moc"
