#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The console compiler on the example project of include files and conditionals, run from a
// copy so that its outputs stay out of the source tree.
class TestIncludesExample : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString compile(const QString &makefile)
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanConsoleCompiler"), {makefile});
        if (!process.waitForFinished(20000))
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        const QString example = QStringLiteral(ORVAN_SOURCE_DIR "/examples/includes");
        QDirIterator it(example, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString copy = m_dir.filePath(QDir(example).relativeFilePath(file));
            QDir().mkpath(QFileInfo(copy).absolutePath());
            QVERIFY(QFile::copy(file, copy));
        }
    }

    void includesAndConditionalsPreprocessCleanly()
    {
        const QString output = compile(QStringLiteral("includes.omf"));
        const QStringList lines = output.split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("config.inc")), qPrintable(output));
        QVERIFY2(lines.contains(QStringLiteral("leds.inc")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("Error: ")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("Warning[")), qPrintable(output));
    }

    void includeCycleEndsWithItsMessage()
    {
        const QString output = compile(QStringLiteral("cycle.omf"));
        QVERIFY2(output.contains(QStringLiteral(
                     "cycle.inc(2) : Error[-1]: Error: Maximum nesting level for include files exceeded")),
                 qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Total number of errors: 1")), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestIncludesExample)
#include "tst_includesexample.moc"
