// The gallery of examples compiles for every module generation without a message, its code
// decodes to the end, and every line that says what its code holds shows it.
#include "LineFacts.h"
#include "ProgramCompile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads the gallery programs from the source tree and turns their "code holds:" comments into
// LineFacts. The data function makes a row for each file and generation; the test compiles the
// file's text under that generation and checks each fact against the result. The expectations thus
// live in the examples themselves, and a new .orv file in the folder is tested without a change
// here.
const QString galleryFolder = QStringLiteral(ORVAN_SOURCE_DIR "/examples/gallery");

// The facts of a program's lines: a comment "code holds:" lists constants and variable names,
// taken as locals of the task or subroutine the line stands in.
std::vector<LineFacts> factsOf(const QByteArray &source)
{
    static const QRegularExpression routine(QStringLiteral("^\\s*(?:TASK|SUB|SPEEDSUB|INTTASK)\\s+(\\w+)"));
    std::vector<LineFacts> result;
    // Holds the last routine opened and is not cleared at its END; before the first routine it is
    // empty, and so is the routine of a fact found there.
    QByteArray current;
    const QList<QByteArray> lines = source.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = QString::fromLatin1(lines[i]).trimmed();
        const QRegularExpressionMatch opened = routine.match(text);
        if (opened.hasMatch())
            current = opened.captured(1).toLatin1();
        // The marker is matched exactly, case and spacing included; its 13 characters are what at
        // + 13 skips below.
        const int at = text.indexOf(QLatin1String("' code holds:"));
        if (at < 0)
            continue;
        LineFacts facts;
        // Source lines count from 1, the list from 0.
        facts.line = i + 1;
        facts.routine = current;
        for (const QString &item : text.mid(at + 13).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool number = false;
            const double value = item.trimmed().toDouble(&number);
            // What parses as a number is a constant, the rest a name in upper case: "' code holds:
            // 7, ga" gives the constant 7 and the variable GA.
            if (number)
                facts.constants.push_back(value);
            else
                facts.variables.push_back(item.trimmed().toUpper().toLatin1());
        }
        result.push_back(facts);
    }
    return result;
}

} // namespace

class TestExampleGallery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void examplesCompileAndHoldTheirFacts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("generation");
        const QStringList files = QDir(galleryFolder).entryList({QStringLiteral("*.orv")}, QDir::Files, QDir::Name);
        // A wrong or half-empty folder fails here instead of passing with few rows or none.
        QVERIFY(files.size() >= 7);
        for (const QString &file : files) {
            for (int generation = 1; generation <= 5; ++generation)
                QTest::addRow("%s, generation %d", qPrintable(file), generation) << file << generation;
        }
    }

    void examplesCompileAndHoldTheirFacts()
    {
        QFETCH(QString, file);
        QFETCH(int, generation);
        QFile source(QDir(galleryFolder).filePath(file));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray text = source.readAll();
        const std::vector<LineFacts> facts = factsOf(text);
        // A misspelled marker yields no fact, and the loop at the end would then pass without
        // checking anything.
        QVERIFY2(facts.size() >= 3, "an example says what its code holds on a few lines");
        ProgramCompile::Settings settings;
        settings.generation = generation;
        const ProgramCompile compile = ProgramCompile::run(m_dir.path(), text, settings);
        // QCOMPARE leaves the test at the first mismatch, so the facts are checked only on a
        // program that compiled without a message or failure.
        QCOMPARE(compile.messages, QStringList());
        QCOMPARE(compile.errors, 0);
        QCOMPARE(compile.failure, QString());
        for (const LineFacts &f : facts)
            QCOMPARE(f.check(compile), QString());
    }
};

QTEST_GUILESS_MAIN(TestExampleGallery)
#include "tst_examplegallery.moc"
