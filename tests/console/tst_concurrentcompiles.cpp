// Compiles of one makefile at the same time, as two windows of the environment and a build
// script beside them start them: each writes temporary files of its own and removes only
// those, so each either succeeds with its run file in place and whole, or fails with a
// message, and none reports success without its run file.
#include "CompiledProgram.h"
#include "ConsoleCompilerProcess.h"
#include "TestTimeouts.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Long enough that the preprocessing, the parse and the writing of one compile overlap
// those of the others; an include, so that the include file is read by all at once too.
QByteArray program()
{
    QByteArray source = "#INCLUDE \"counter.inc\"\r\nTASK MAIN\r\n  LONG count\r\n  count = 0\r\n";
    for (int i = 0; i < 3000; ++i)
        source += "  count = count + " + QByteArray::number(i % 97) + "\r\n";
    return source + "  LOOP 10\r\n    count = count + STEP\r\n  ENDLOOP\r\nEND\r\n";
}

} // namespace

class TestConcurrentCompiles : public QObject
{
    Q_OBJECT
private slots:
    void threeCompilesOfOneMakefileAtATime()
    {
        QTemporaryDir folder;
        QFile include(folder.filePath(QStringLiteral("counter.inc")));
        QVERIFY(include.open(QIODevice::WriteOnly) && include.write("#DEFINE STEP 3\r\n") > 0);
        include.close();
        // The first compile, alone, gives the program that every later one must give.
        QCOMPARE(ConsoleCompilerProcess::compileProgram(folder.path(), program()), QStringList());
        const QByteArray expectedCode = CompiledProgram::code(folder.path());
        QVERIFY(!expectedCode.isEmpty());

        constexpr int rounds = 60;
        int succeeded = 0;
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::unique_ptr<QProcess>> compiles;
            for (int i = 0; i < 3; ++i) {
                compiles.push_back(std::make_unique<QProcess>());
                compiles.back()->setWorkingDirectory(folder.path());
                compiles.back()->start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanConsoleCompiler"), {QStringLiteral("prog.omf")});
            }
            for (const auto &compile : compiles) {
                QVERIFY(compile->waitForFinished(scaledTimeout(60000)));
                QCOMPARE(compile->exitStatus(), QProcess::NormalExit);
                const QString output = QString::fromUtf8(compile->readAllStandardOutput());
                const QString where = QStringLiteral("round %1: %2").arg(round).arg(output.right(600));
                if (compile->exitCode() == 0) {
                    ++succeeded;
                    QVERIFY2(output.endsWith(QStringLiteral("Total number of errors: 0\nTotal number of warnings: 0\n")), qPrintable(where));
                } else {
                    QVERIFY2(output.contains(QStringLiteral(" : Error[")), qPrintable(where));
                }
            }
            // The compiles of a round are over: a run file that one of them reported stays, whole.
            if (succeeded > 0)
                QVERIFY2(CompiledProgram::code(folder.path()) == expectedCode, qPrintable(QStringLiteral("round %1").arg(round)));
        }
        // One makefile, one program: nothing stands in the way of any of the compiles.
        QCOMPARE(succeeded, 3 * rounds);
        const QStringList left = QDir(folder.path()).entryList({QStringLiteral("*.part"), QStringLiteral("*.oip")}, QDir::Files);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestConcurrentCompiles)
#include "tst_concurrentcompiles.moc"
