#include "ConsoleCompilerProcess.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = ConsoleCompilerProcess::Result;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The console compiler on the example project of include files and conditionals, run from a
// copy so that its outputs stay out of the source tree. The copied makefiles name the system
// folder of the build in place of their relative one.
class TestIncludesExample : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    Run compile(const QString &makefile) { return ConsoleCompilerProcess::run(m_dir.path(), {makefile}); }

private slots:
    void initTestCase()
    {
        const QString example = QStringLiteral(ORVAN_SOURCE_DIR "/examples/includes");
        QDirIterator it(example, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString copy = m_dir.filePath(QDir(example).relativeFilePath(file));
            QDir().mkpath(QFileInfo(copy).absolutePath());
            QByteArray content = readFile(file);
            if (file.endsWith(QLatin1String(".omf")))
                QVERIFY(ConsoleCompilerProcess::useInstalledSystemFolder(content));
            QFile out(copy);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
    }

    void includesAndConditionalsCompileCleanly()
    {
        const Run r = compile(QStringLiteral("includes.omf"));
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(r.output.endsWith(QStringLiteral("\nTotal number of errors: 0\nTotal number of warnings: 0\n")),
                 qPrintable(r.output));
        // Both include files were read, leds.inc from the project path whatever its letter case.
        const QStringList lines = r.output.split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("config.inc")), qPrintable(r.output));
        QVERIFY2(lines.contains(QStringLiteral("leds.inc")), qPrintable(r.output));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("includes.ovr"))));

        // -L keeps the intermediate file: the generation-1 branch, QUIET undefined and the
        // values of both include files, up to the file's end mark.
        const QByteArray intermediate = readFile(m_dir.filePath(QStringLiteral("includes.oip")));
        QStringList program;
        for (const QByteArray &line : intermediate.mid(intermediate.indexOf("TASK MAIN")).split('\n')) {
            const QString text = QString::fromLatin1(line).simplified();
            if (!text.isEmpty())
                program.append(text);
        }
        QCOMPARE(program, QStringList({"TASK MAIN", "LONG count", "PUT #12, 18", "count = 0", "LOOP 8",
                                       "count = count + 1", "PRINT #1, \"count \"; count", "WAIT_DURATION 250",
                                       "ENDLOOP", "END", "!"}));
    }

    void includeCycleEndsWithItsMessage()
    {
        const Run r = compile(QStringLiteral("cycle.omf"));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(QStringLiteral(
                     "cycle.inc(2) : Error[-1]: Error: Maximum nesting level for include files exceeded")),
                 qPrintable(r.output));
        QVERIFY2(r.output.contains(QStringLiteral("Total number of errors: 1")), qPrintable(r.output));
    }
};

QTEST_GUILESS_MAIN(TestIncludesExample)
#include "tst_includesexample.moc"
