// A whole compile job, makefile to run file, compared byte for byte with golden files.
#include "GoldenFile.h"

#include "SystemClock.h"
#include "backend/RunFile.h"
#include "driver/OrvanCompiler.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QtTest>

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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class TestCompiledRunFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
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
    }

    void compiledProgramMatchesItsGolden()
    {
        QFETCH(QString, letter);
        QFETCH(QString, extension);
        QFETCH(QByteArray, source);
        QFETCH(QString, golden);
        QVERIFY(QDir().mkpath(folder));
        QLockFile lock(folder + QStringLiteral(".lock"));
        QVERIFY(lock.lock());
        const QDir dir(folder);
        QVERIFY(writeFile(dir.filePath("golden.orv"), source));
        const QString makefile = dir.filePath("golden.omf");
        QVERIFY(writeFile(makefile, ("-n" + dir.filePath("golden.orv") + "\n-m" + letter + "\n-F4096\n-B" ORVAN_PROGRAM_DIR "/Bin;\n").toLatin1()));
        const QString output = dir.filePath("golden" + extension);
        QFile::remove(output);

        OrvanCompiler job(makefile, nullptr, OrvanCompiler::englishLanguage);
        job.setAutoDelete(false);
        QStringList errors;
        connect(&job, &OrvanCompiler::signalCompileMessage, [&errors](QString text, int, QString, int, int type) {
            if (type == 2)
                errors << text;
        });
        job.run();
        QCOMPARE(errors, QStringList());

        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        RunFile::Contents contents;
        QString reason;
        QVERIFY2(RunFile::read(bytes, contents, &reason), qPrintable(reason));
        QCOMPARE(contents.programId, 0x0BADC0DEu);

        compareWithGolden(bytes, QStringLiteral(ORVAN_SOURCE_DIR "/tests/compiler/backend/golden/") + golden);
    }
};

QTEST_GUILESS_MAIN(TestCompiledRunFile)
#include "tst_compiledrunfile.moc"
