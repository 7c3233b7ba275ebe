#include "InstalledSystemCopy.h"
#include "ModuleLayoutOptions.h"
#include "driver/OrvanCompiler.h"
#include "preprocessor/Preprocessor.h"

#include <QDir>
#include <QFile>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What went wrong in one of the loops; empty while all is well.
struct Fault
{
    QString text;
    void note(const QString &what)
    {
        if (text.isEmpty())
            text = what;
    }
};

} // namespace

// The project view preprocesses sources for their include trees on the thread pool while a
// compile may run on another pool thread, over the same source. Neither may see the other's
// state: the compile's module generation, its intermediate file, or the number rewriting of
// macro folding. Both loops run here at once; the suite runs it as a stress loop, and a build
// with ORVAN_SANITIZE_THREAD runs it under ThreadSanitizer.
class TestTreeBesideCompile : public QObject
{
    Q_OBJECT
private slots:
    void treeJobsAndACompileShareNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(InstalledSystemCopy::copyFiles(dir.path()));
        const QString source = dir.filePath(QStringLiteral("prog.orv"));
        writeFile(source, "#DEFINE MASK 1010b + 17o + 2e1\r\n"
                          "#IFDEF ORVAN_PLUS\r\n#INCLUDE \"plus.inc\"\r\n#ELSE\r\n#INCLUDE \"first.inc\"\r\n#ENDIF\r\n"
                          "TASK MAIN\r\n  LONG b\r\n  b = MASK + PART\r\nEND\r\n");
        writeFile(dir.filePath(QStringLiteral("plus.inc")), "#DEFINE PART 100o\r\n");
        writeFile(dir.filePath(QStringLiteral("first.inc")), "#DEFINE PART 11b\r\n");
        // Generation 4, kept intermediate file.
        const QString makefile = dir.filePath(QStringLiteral("prog.omf"));
        writeFile(makefile, "-n" + source.toUtf8() + "\n-mP\n-F4096\n-L\n" + ModuleLayoutOptions::forGeneration(4));

        const int compiles = 25;
        std::atomic<bool> compiling{true};
        Fault compileFault;
        Fault treeFault;
        int trees = 0;

        std::thread compileLoop([&] {
            for (int round = 0; round < compiles && compileFault.text.isEmpty(); ++round) {
                QFile::remove(dir.filePath(QStringLiteral("prog.oip")));
                OrvanCompiler job(makefile, nullptr, OrvanCompiler::englishLanguage);
                job.setAutoDelete(false);
                int errors = -1;
                QStringList messages;
                QObject::connect(&job, &OrvanCompiler::signalCompileMessage,
                                 [&messages](QString text, int, QString, int, int type) {
                                     if (type == 1 || type == 2)
                                         messages << text;
                                 });
                QObject::connect(&job, &OrvanCompiler::signalFinished, [&errors](int e, int) { errors = e; });
                job.run();
                if (errors != 0 || !messages.isEmpty())
                    compileFault.note(QStringLiteral("compile %1: %2 errors: %3").arg(round).arg(errors).arg(messages.join('|')));
                // The plus module's branch, with 10 + 15 + 20 folded.
                const QByteArray intermediate = readFile(dir.filePath(QStringLiteral("prog.oip")));
                if (!intermediate.contains("b = 45 + 100o\r\n"))
                    compileFault.note(QStringLiteral("compile %1 wrote: %2").arg(round).arg(QString::fromLatin1(intermediate)));
            }
            compiling = false;
        });

        // Tree jobs run until the compiles are done, and at least a few of them after.
        while ((compiling || trees < 5) && treeFault.text.isEmpty()) {
            QStandardItem *root = nullptr;
            char breakFlag = 0;
            Preprocessor job(&breakFlag, -1, source, &root, 31);
            job.setAutoDelete(false);
            QStringList messages;
            QObject::connect(&job, &Preprocessor::signalPreprocessorMessage,
                             [&messages](QString text, int, QString, int, int type) {
                                 if (type == 1 || type == 2)
                                     messages << text;
                             });
            job.run();
            const std::unique_ptr<QStandardItem> tree(root);
            ++trees;
            // A tree job knows no module: it takes the first generation's branch.
            if (!messages.isEmpty() || !tree || tree->rowCount() != 1 || tree->child(0)->text() != QLatin1String("first.inc"))
                treeFault.note(QStringLiteral("tree %1: %2, %3").arg(trees).arg(messages.join('|')).arg(tree && tree->rowCount() ? tree->child(0)->text() : QString()));
        }
        compileLoop.join();

        QVERIFY2(compileFault.text.isEmpty(), qPrintable(compileFault.text));
        QVERIFY2(treeFault.text.isEmpty(), qPrintable(treeFault.text));
        QVERIFY(trees >= 5);
        // A tree job leaves no file of its own behind; the compile's intermediate file is the only one.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestTreeBesideCompile)
#include "tst_treebesidecompile.moc"
