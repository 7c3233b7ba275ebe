/*
 * Runs whole compile jobs on small sources and checks what their preprocessing step leaves behind.
 * Each test writes sources into a temporary folder, hands a makefile text to one shared helper and
 * examines the recorded signals. The helper passes the job back through a reference, because the
 * tests go on to query its file table and preprocessor after the run. A file table that exists
 * stands for preprocessing that succeeded, a null one for preprocessing that ended in an error.
 */
#include "PreprocessorFixture.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/MessageReport.h"
#include "driver/OrvanCompiler.h"

#include <QSignalSpy>

// The compile job preprocesses the makefile's source in its own thread and maps every later
// message back to the file and line it came from.
class TestCompilePreprocessing : public QObject
{
    Q_OBJECT
private:
    struct Outcome
    {
        // The signal's arguments by position: 0 text, 1 number, 2 file, 3 line, 4 type (2 an
        // error, 3 progress).
        QList<QVariantList> messages;
        // Stays empty when the job never signals its end, so a comparison with expected values
        // then fails.
        QVariantList finished;
    };

    Outcome compile(PreprocessorFixture &f, const QByteArray &makefile, std::unique_ptr<OrvanCompiler> &job)
    {
        f.write("prog.omf", makefile);
        job = std::make_unique<OrvanCompiler>(f.path("prog.omf"), nullptr, OrvanCompiler::englishLanguage);
        // The caller's unique_ptr owns the job, which must outlive its run.
        job->setAutoDelete(false);
        QSignalSpy messages(job.get(), &OrvanCompiler::signalCompileMessage);
        QSignalSpy finished(job.get(), &OrvanCompiler::signalFinished);
        // Called directly, not through a thread pool, so the spies can be read on the next lines.
        job->run();
        Outcome outcome;
        for (const QVariantList &message : messages)
            outcome.messages.append(message);
        outcome.finished = finished.value(0);
        return outcome;
    }

private slots:
    void laterMessagesAreMappedToIncludeFiles()
    {
        PreprocessorFixture f;
        f.write("src/prog.orv", "' main\n#INCLUDE lib.inc\nEND\n");
        f.write("inc/LIB.INC", "SUB a\nEND SUB");
        std::unique_ptr<OrvanCompiler> job;
        const Outcome outcome = compile(f, "-n" + f.path("src/prog.orv").toLatin1() + "\n-I" + f.path("inc").toLatin1() + "\n-L\n", job);
        QVERIFY(!outcome.messages.isEmpty());
        // The include is written lib.inc but found as LIB.INC, and the message carries the name as
        // it is on disk.
        const QVariantList progress = outcome.messages.at(2);
        QCOMPARE(progress.at(2).toString(), f.path("inc/LIB.INC"));
        QCOMPARE(progress.at(4).toInt(), 3);

        QVERIFY(job->fileTable());
        QVERIFY(job->preprocessor());
        // The source's own folder comes before the -I folder.
        QCOMPARE(job->preprocessor()->searchPathList(), (QStringList{f.path("src"), f.path("inc")}));
        QSignalSpy reported(job.get(), &OrvanCompiler::signalCompileMessage);
        const MessageRef text = MessageRef::ofText("check");
        resetCommonState();
        reportMessage(&text, nullptr, 4, SeverityWarning);
        reportMessage(&text, nullptr, 5, SeverityWarning);
        QCOMPARE(reported.at(0).at(2).toString(), f.path("inc/LIB.INC"));
        QCOMPARE(reported.at(0).at(3).toInt(), 2);
        QCOMPARE(reported.at(1).at(2).toString(), f.path("src/prog.orv"));
        QCOMPARE(reported.at(1).at(3).toInt(), 3);
    }

    void preprocessorErrorEndsTheCompile()
    {
        PreprocessorFixture f;
        f.write("bad.orv", "#DEFINE LOOP LOOP + 1\nPRINT LOOP\n");
        std::unique_ptr<OrvanCompiler> job;
        const Outcome outcome = compile(f, "-n" + f.path("bad.orv").toLatin1() + "\n", job);
        QCOMPARE(outcome.finished, (QVariantList{1, 0}));
        // The error may stand anywhere among the messages, so the loop searches by text and the
        // flag proves it came.
        bool found = false;
        for (const QVariantList &message : outcome.messages) {
            if (message.at(0).toString() == "Error: Recursion detected for #define") {
                found = true;
                QCOMPARE(message.at(1).toInt(), -1);
                QCOMPARE(message.at(2).toString(), f.path("bad.orv"));
                QCOMPARE(message.at(3).toInt(), 1);
                QCOMPARE(message.at(4).toInt(), 2);
            }
        }
        QVERIFY(found);
        QVERIFY(!job->fileTable());
        // A failed run leaves neither an intermediate file nor a writer's partial one.
        QVERIFY(!QFile::exists(f.path("bad.oip")));
        QCOMPARE(f.temporaryFiles(), QStringList());
    }

    void generationSymbolFollowsTheMakefile_data()
    {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("plus") << QByteArray("-mP") << "ORVAN_PLUS";
        QTest::newRow("fourth") << QByteArray("-m4") << "ORVAN_4";
        QTest::newRow("second") << QByteArray("-m2") << "ORVAN_2";
        QTest::newRow("first") << QByteArray("-m1") << "ORVAN_1";
    }

    void generationSymbolFollowsTheMakefile()
    {
        QFETCH(QByteArray, option);
        QFETCH(QString, symbol);
        PreprocessorFixture f;
        // If the makefile's option did not define the symbol, the block would include a file that
        // does not exist and no file table would result.
        f.write("g.orv", ("#IFNDEF " + symbol + "\n#INCLUDE missing.inc\n#ENDIF\n").toUtf8());
        std::unique_ptr<OrvanCompiler> job;
        compile(f, option + "\n-n" + f.path("g.orv").toLatin1() + "\n-L\n", job);
        QVERIFY(job->fileTable());
    }
};

QTEST_GUILESS_MAIN(TestCompilePreprocessing)
#include "tst_compilepreprocessing.moc"
