/*
 * Runs whole compile jobs on makefiles and sources written to a temporary folder and checks the
 * reported lines, the error and warning counts and the files left behind. makefile() writes the
 * input; runJob() runs an OrvanCompiler in the test's own thread and gathers its signals into an
 * Outcome. Compiler options, clock source and break flag are shared by the whole process, and some
 * options carry over from one job to the next, so tests that use -L clear it again. The clock
 * moves on at each reading, so the expected times depend on how many readings a job takes.
 */
#include "InstalledSystemCopy.h"
#include "ModuleLayoutOptions.h"
#include "common/CompileStamp.h"
#include "common/CompilerState.h"
#include "driver/OrvanCompiler.h"
#include "platform/SystemClock.h"

#include "TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// One signalCompileMessage. The number is -1 for a line without a message number; type 0 is
// information, 1 a warning and 2 an error.
struct Line
{
    QString text;
    int number;
    QString file;
    int line;
    int type;
};

// What a job reported. The counts start at -1, so a job that never emitted signalFinished cannot
// pass for one with 0 errors.
struct Outcome
{
    QVector<Line> lines;
    int errors = -1;
    int warnings = -1;

    QStringList texts() const
    {
        QStringList result;
        for (const Line &l : lines)
            result.append(l.text);
        return result;
    }
};

// QVERIFY returns from this function only: a failure marks the test as failed, but the caller goes
// on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Runs a job in this thread, so its signals arrive directly; onMessage sees each line,
// the preprocessor's progress lines (type 3, naming the file it starts to read) too.
Outcome runJob(const QString &makefile, int language = OrvanCompiler::englishLanguage,
               const std::function<void(const QString &file, int type)> &onMessage = {})
{
    Outcome outcome;
    auto *job = new OrvanCompiler(makefile, nullptr, language);
    // No pool runs this job, so it is deleted below. The connected lambdas refer to the local
    // outcome, so the job must be gone before this function returns.
    job->setAutoDelete(false);
    QObject::connect(job, &OrvanCompiler::signalCompileMessage,
                     [&outcome, &onMessage](QString text, int number, QString file, int line, int type) {
                         // The callback gets the lines of type 3 too, before they are filtered
                         // out, so a test can act in the middle of the preprocessing.
                         if (onMessage)
                             onMessage(file, type);
                         if (type != 3)
                             outcome.lines.append({text, number, file, line, type});
                     });
    QObject::connect(job, &OrvanCompiler::signalFinished, [&outcome](int errors, int warnings) {
        outcome.errors = errors;
        outcome.warnings = warnings;
    });
    job->run();
    delete job;
    return outcome;
}

// Asks for a break when the first line of the type arrives.
std::function<void(const QString &, int)> breakOnLineOfType(int breakType)
{
    // The flag is looked up when the line arrives, since the job's constructor decides which byte
    // it is.
    return [breakType](const QString &, int type) {
        if (type == breakType)
            *breakFlag() = 1;
    };
}

} // namespace

class TestCompileJob : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A makefile compiling prog.orv in the temporary folder, with extra option lines.
    QString makefile(const QByteArray &extra, const QByteArray &source = "TASK MAIN\r\nEND\r\n")
    {
        writeFile(path(QStringLiteral("prog.orv")), source);
        const QString name = path(QStringLiteral("prog.omf"));
        // The extra lines come last, so an extra -m2 overrides the -m1 here. Giving -m and -F each
        // time keeps the result independent of the previous compile, whose values would otherwise
        // survive. Each extra option must bring its own line feed.
        writeFile(name, "-n" + path(QStringLiteral("prog.orv")).toLatin1() + "\n-m1\n-F4096\n" + extra);
        return name;
    }

    // Each call moves the clock on by 75.042 s.
    static void useStridingClock()
    {
        // Held by a shared pointer, so that copies of the lambda go on with the same clock instead
        // of each starting at 13:45:01.
        auto next = std::make_shared<QDateTime>(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 1)));
        SystemClock::setNowSource([next] {
            // The first reading is 13:45:01, the second 13:46:16.042 and the third 13:47:31.084.
            const QDateTime now = *next;
            *next = next->addMSecs(75042);
            return now;
        });
    }

    // The names of the files made in or moved into the watched folder since the last call.
    static QStringList namesArrived(int watch)
    {
        QStringList names;
        // The buffer is read as inotify_event records below, so it needs their alignment.
        alignas(inotify_event) char events[16384];
        // The watch is opened with IN_NONBLOCK, so read() returns -1 once the queue is empty and
        // the loop ends; a blocking descriptor would wait here for the next event.
        for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                // len covers the name and its padding of zero bytes; decodeName() stops at the
                // first of these. An event without a name has len 0, and the next event begins
                // right after the padding.
                if (event->len > 0)
                    names << QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private slots:
    // QtTest runs this once before the tests. successfulCompileShowsTheStamp() calls it again to
    // set the clock back to its first reading.
    void initTestCase()
    {
        // The makefiles name no system paths: the generated system files lie beside the sources.
        QVERIFY(InstalledSystemCopy::copyFiles(m_dir.path()));
        useStridingClock();
    }

    void cleanupTestCase() { SystemClock::setNowSource({}); }

    // QtTest runs this before each test and data row, so that no row starts with the stamp a
    // previous compile recorded.
    void init() { recordCompileStamp(QByteArray(), QByteArray()); }

    // This must stay the first test that runs a job: it expects 13:45:01, the first reading after
    // initTestCase(). The job reads the clock at its start and its end, so the duration is one
    // stride of 75.042 s.
    void unopenedMakefileEndsAfterOneError()
    {
        const QString missing = path(QStringLiteral("missing.omf"));
        const Outcome o = runJob(missing);
        QCOMPARE(o.texts(), QStringList({"Compile started: 13:45:01", "Makefile could not be opened",
                                         "Duration: 01:15.042"}));
        // An error about the makefile as a whole names the file but gives -1 as the line.
        QCOMPARE(o.lines.at(1).file, missing);
        QCOMPARE(o.lines.at(1).line, -1);
        QCOMPARE(o.lines.at(1).type, 2);
        QCOMPARE(o.lines.at(0).number, -1);
        QCOMPARE(o.lines.at(0).type, 0);
        QCOMPARE(o.errors, 1);
        QCOMPARE(o.warnings, 0);
    }

    void durationText_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded milliseconds") << qint64(75042) << "01:15.042";
        // Minutes are the largest unit and may grow past two digits: 6000500 ms is 100 minutes and
        // 500 ms.
        QTest::newRow("hundred minutes") << qint64(6000500) << "100:00.500";
        QTest::newRow("zero") << qint64(0) << "00:00.000";
    }

    void durationText()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(milliseconds), text);
    }

    void clockTimeText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight") << QTime(0, 0) << "00:00:00";
        QTest::newRow("single digits") << QTime(9, 5, 7) << "09:05:07";
        // The 999 ms are cut off, not rounded up to midnight.
        QTest::newRow("last second") << QTime(23, 59, 59, 999) << "23:59:59";
    }

    void clockTimeText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(formatClockTime(time), text);
    }

    // Every month in both languages reads as the locale of the language writes it.
    void compileDateText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("locale");
        for (int month = 1; month <= 12; ++month) {
            // The days run from 3 to 24, so they exist in each month, and they have one digit in
            // some months and two in others, which would show a leading zero.
            const QDate date(2000 + month * 7, month, month * 2 + month % 3);
            QTest::addRow("german %d", month) << int(OrvanCompiler::germanLanguage) << date << "de_DE";
            QTest::addRow("english %d", month) << int(OrvanCompiler::englishLanguage) << date << "en_US";
        }
    }

    void compileDateText()
    {
        QFETCH(int, language);
        QFETCH(QDate, date);
        QFETCH(QString, locale);
        QCOMPARE(formatCompileDate(date, language), QLocale(locale).toString(date, QStringLiteral("d MMMM yyyy")));
    }

    // The run file's writer takes its date and time from one clock reading; the lines show the
    // stamp it recorded, in the job's language.
    void successfulCompileShowsTheStamp_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("lines");
        // The job reads the clock three times: at its start, for the stamp (13:46:16) and at its
        // end, which is two strides or 150.084 s after the start.
        QTest::newRow("german") << 42
                                << QStringList{"Kompilieren gestartet: 13:45:01", " Datum der Kompilierung: 5 M\u00e4rz 2024",
                                               " Uhrzeit der Kompilierung:13:46:16", "Dauer: 02:30.084"};
        QTest::newRow("english") << 31
                                 << QStringList{"Compile started: 13:45:01", " Compile date: 5 March 2024",
                                                " Compile time:13:46:16", "Duration: 02:30.084"};
    }

    void successfulCompileShowsTheStamp()
    {
        QFETCH(int, language);
        QFETCH(QStringList, lines);
        // Both rows expect a start at 13:45:01, and earlier jobs have moved the clock on.
        initTestCase();
        const Outcome o = runJob(makefile(""), language);
        QCOMPARE(o.texts(), lines);
        QCOMPARE(o.errors, 0);
        QCOMPARE(o.warnings, 0);
    }

    void theLanguageOfEachJobHolds()
    {
        // A library file (-A) and a downloader file (-u) exclude each other, which gives a message
        // whose text depends on the language.
        const QString name = makefile("-A\n-u\n");
        const Outcome german = runJob(name, OrvanCompiler::germanLanguage);
        QVERIFY(german.texts().contains(QStringLiteral("[118] Orvan Bibliothekdatei kann nicht Orvan Downloaderdatei sein") + path(QStringLiteral("prog.ovu"))));
        // This job follows the German one in the same process, so a text kept from the first would
        // show here.
        const Outcome english = runJob(name, OrvanCompiler::englishLanguage);
        const Line &message = english.lines.at(1);
        QCOMPARE(message.text, QStringLiteral("[118] Orvan library file cannot be orvan downloader file") + path(QStringLiteral("prog.ovu")));
        QCOMPARE(message.number, 6118);
        QCOMPARE(message.file, path(QStringLiteral("prog.orv")));
        QCOMPARE(message.line, 0);
        QCOMPARE(english.errors, 1);
        QVERIFY(!QFile::exists(path(QStringLiteral("prog.ovl"))));
    }

    // The constructor alone takes over the caller's break byte, clears it and makes the job the
    // current one; this job is never run.
    void creatingAJobClearsTheBreakByte()
    {
        char byte = 1;
        OrvanCompiler job(QString(), &byte, 31);
        QCOMPARE(byte, char(0));
        QCOMPARE(breakFlag(), &byte);
        QCOMPARE(currentCompileJob(), &job);
    }

    void userBreakEndsThePreprocessing()
    {
        const Outcome o = runJob(makefile("-p\n"), OrvanCompiler::englishLanguage, breakOnLineOfType(3));
        // The preprocessor, which runs first, sees the break before the first line.
        QCOMPARE(o.lines.at(1).text, QStringLiteral("Error: User break"));
        QCOMPARE(o.lines.at(1).number, -1);
        QCOMPARE(o.lines.at(1).type, 2);
        QCOMPARE(o.errors, 1);
        // Only the start line and the duration surround the error: no other line follows the
        // break.
        QCOMPARE(o.lines.size(), 3);
    }

    void userBreakEndsTheCoreCompile()
    {
        // The preprocessor checks the break before each line; a break asked for with the
        // warning of the last line is first seen by the core compile.
        QFile::remove(path(QStringLiteral("prog.ovr")));
        // The line that gives the warning is the last one and has no line end, so the preprocessor
        // reaches no further line at which it could see the break.
        const QString name = makefile("", "TASK MAIN\r\nEND\r\n#UNDEF NOTHING");
        const Outcome o = runJob(name, OrvanCompiler::englishLanguage, breakOnLineOfType(1));
        QCOMPARE(o.lines.size(), 4);
        QCOMPARE(o.lines.at(1).text, QStringLiteral("NOTHING is not defined"));
        QCOMPARE(o.lines.at(2).text, QStringLiteral("[240] User Break"));
        // The message number cannot be worked out from the one in brackets: 240 goes with 6241
        // here, while 118 goes with 6118.
        QCOMPARE(o.lines.at(2).number, 6241);
        QCOMPARE(o.lines.at(2).type, 2);
        QCOMPARE(o.lines.at(2).file, path(QStringLiteral("prog.orv")));
        QCOMPARE(o.errors, 1);
        QCOMPARE(o.warnings, 1);
        QVERIFY(!QFile::exists(path(QStringLiteral("prog.ovr"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("prog.oip"))));
    }

    void outputsFollowTheOptions()
    {
        // These stand for the files of an earlier compile. Without -u, -p and -L this compile does
        // not produce them and must remove them. Generation 2 puts a 2 into the extensions, as in
        // prog.o2r beside prog.ovr for -m1.
        const QString stale = path(QStringLiteral("prog.o2u"));
        writeFile(stale, "old");
        writeFile(path(QStringLiteral("prog.o2c")), "old");
        writeFile(path(QStringLiteral("prog.oip")), "?\r\n!\r\n");
        Outcome o = runJob(makefile("-m2\n"));
        QCOMPARE(o.errors, 0);
        QVERIFY(!QFile::exists(stale));
        QVERIFY(!QFile::exists(path(QStringLiteral("prog.o2c"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("prog.oip"))));
        QVERIFY(QFile::exists(path(QStringLiteral("prog.o2r"))));

        // -m4 selects generation 5, hence forGeneration(5), although the extensions carry the 4 of
        // the option.
        o = runJob(makefile("-m4\n-u\n-p\n" + ModuleLayoutOptions::forGeneration(5)));
        QCOMPARE(o.errors, 0);
        QVERIFY(QFile::exists(path(QStringLiteral("prog.o4u"))));
        QVERIFY(QFile::exists(path(QStringLiteral("prog.o4c"))));
    }

    // The core deletes the intermediate file once per compile; a later compile of the
    // process deletes its own again.
    void everyCompileOfTheProcessDeletesItsIntermediateFile()
    {
        const QString name = makefile("");
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(runJob(name).errors, 0);
            QVERIFY(QFile::exists(path(QStringLiteral("prog.ovr"))));
            QVERIFY2(!QFile::exists(path(QStringLiteral("prog.oip"))), qPrintable(QString::number(round)));
        }
    }

    void intermediateFileKeptWithL()
    {
        writeFile(path(QStringLiteral("prog.oip")), "?\r\n!\r\n");
        QCOMPARE(runJob(makefile("-L\n")).errors, 0);
        QVERIFY(QFile::exists(path(QStringLiteral("prog.oip"))));
        // -L survives into the next compile of the process.
        QCOMPARE(runJob(makefile("")).errors, 0);
        QVERIFY(QFile::exists(path(QStringLiteral("prog.oip"))));
        // Left set, the option would make the tests after this one keep their intermediate files.
        compilerState().options.keepIntermediate = false;
    }

    // Without -L the preprocessed text goes to the compile in memory: no file of the
    // intermediate's name appears in the folder, not even for a moment. With -L the kept file
    // holds the text as it always did, and the run file is the same byte for byte.
    void intermediateTextStaysInMemoryUnlessKept()
    {
        // One time and one program id for both compiles: the run file carries them.
        SystemClock::setNowSource([] { return QDateTime(QDate(2024, 3, 5), QTime(13, 45, 1)); });
        SystemClock::setRandomSource([] { return 0x5EED5EEDu; });
        // A failing check returns from the test early, so a guard puts back the striding clock,
        // the random source and -L on every way out.
        const auto restore = qScopeGuard([] {
            useStridingClock();
            SystemClock::setRandomSource({});
            compilerState().options.keepIntermediate = false;
        });
        writeFile(path(QStringLiteral("more.inc")), "#DEFINE MORE 2");
        const QByteArray source = "' counts\r\n#DEFINE STEP 3\r\n#INCLUDE \"more.inc\"\r\nTASK MAIN\r\n  LONG A\r\n"
                                  "  A = A + STEP + MORE ' add\r\nEND\r\n";
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        // IN_MOVED_TO catches a file that is written under another name and then renamed;
        // IN_CREATE alone would miss the final name.
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_dir.path()).constData(), IN_CREATE | IN_MOVED_TO) >= 0);
        QByteArray runFiles[2];
        // The round without -L comes first, because the option would survive from the other one.
        for (const bool keep : {false, true}) {
            // Opening a file that already exists gives no create event, so an old one could hide
            // that the compile writes it.
            QFile::remove(path(QStringLiteral("prog.oip")));
            const QString name = makefile(keep ? "-L\n" : "", source);
            // Writing the source and the makefile may have queued events; this call throws them
            // away, so that the next one returns just what the compile made.
            namesArrived(watch);
            QCOMPARE(runJob(name).errors, 0);
            const QStringList arrived = namesArrived(watch);
            // The run file's arrival shows that the watch sees the compile's files.
            QVERIFY2(arrived.contains(QStringLiteral("prog.ovr")), qPrintable(arrived.join(QLatin1Char(' '))));
            // filter() matches any part of a name, so a temporary name built on prog.oip counts as
            // well.
            QCOMPARE(arrived.filter(QStringLiteral("prog.oip")).isEmpty(), !keep);
            QFile run(path(QStringLiteral("prog.ovr")));
            QVERIFY(run.open(QIODevice::ReadOnly));
            // The flag serves as the index: 0 without -L, 1 with it.
            runFiles[keep] = run.readAll();
        }
        QVERIFY(!runFiles[0].isEmpty());
        QVERIFY(runFiles[0] == runFiles[1]);
        QFile kept(path(QStringLiteral("prog.oip")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The comment line, the two directives and the one line of more.inc make up the four empty
        // lines before TASK. STEP becomes 3 and MORE becomes 2; the comment behind them goes, but
        // the blank in front of it stays.
        QCOMPARE(kept.readAll(), QByteArray("?\r\n\r\n\r\n\r\n\r\nTASK MAIN\r\n  LONG A\r\n  A = A + 3 + 2 \r\nEND\r\n\r\n!\r\n"));
    }

    // -L keeps the intermediate file whatever ended the compile after the preprocessing;
    // without it the file goes.
    void intermediateFileAfterAFailedCompile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("message");
        const QByteArray plain = "TASK MAIN\r\nEND\r\n";
        // The system files lie in the temporary folder itself, so a source in nosystem finds none
        // beside it.
        QTest::newRow("system files missing") << "nosystem/prog.orv" << plain << QByteArray()
                                              << "[3] Orvan system file cannot be opened oac0100.oac";
        QTest::newRow("outputs in conflict") << "prog.orv" << plain << QByteArray("-A\n-u\n")
                                             << "[118] Orvan library file cannot be orvan downloader file" + path(QStringLiteral("prog.ovu"));
        QTest::newRow("error in the parser") << "prog.orv" << QByteArray("TASK MAIN\r\n  x = \r\nEND\r\n") << QByteArray()
                                             << "[10] Parameter probably missing in this instruction";
        // -MW1 sets the limit to one warning, so the first warning already ends the compile.
        QTest::newRow("warning limit") << "prog.orv" << QByteArray("TASK MAIN\r\n  PRINT #1, \"ab& xyz\r\n  cd\"\r\nEND\r\n")
                                       << QByteArray("-MW1\n") << "Compile aborted. Maximum number of warnings reached.";
    }

    void intermediateFileAfterAFailedCompile()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, options);
        QFETCH(QString, message);
        QVERIFY(QDir(m_dir.path()).mkpath(QFileInfo(path(source)).path()));
        writeFile(path(source), content);
        const QString name = path(QStringLiteral("failing.omf"));
        const QString intermediate = path(source).replace(QLatin1String(".orv"), QLatin1String(".oip"));
        // Without -L first: -L survives into the next compile of the process.
        for (const bool keep : {false, true}) {
            // Removed first, so that a file found afterwards comes from this compile and not from
            // the round or row before.
            QFile::remove(intermediate);
            writeFile(name, "-n" + path(source).toLatin1() + "\n-m1\n-F4096\n" + options + (keep ? "-L\n" : ""));
            const Outcome o = runJob(name);
            // The message shows that the compile ended at the stage the row is about and not
            // earlier, for instance in the makefile.
            QVERIFY2(o.texts().contains(message), qPrintable(o.texts().join(QLatin1Char('\n'))));
            QCOMPARE(QFile::exists(intermediate), keep);
        }
        compilerState().options.keepIntermediate = false;
    }

    void unwritableOutputIsAnError()
    {
        const QString name = path(QStringLiteral("nodir.omf"));
        // A folder takes the name of the run file, so opening that file for writing fails whatever
        // rights the user running the tests has.
        QVERIFY(QDir(path(QStringLiteral("missing/prog.ovr"))).mkpath(QStringLiteral(".")));
        writeFile(path(QStringLiteral("missing/prog.orv")), "END\r\n");
        // The source does not lie beside the system files, so -B points to them. With no -m line
        // the generation stays as the compiles before left it, which is 1 and gives the extension
        // .ovr.
        writeFile(name, "-n" + path(QStringLiteral("missing/prog.orv")).toLatin1() + "\n-B" + m_dir.path().toLatin1() + "\n");
        const Outcome o = runJob(name);
        QCOMPARE(o.lines.at(1).text,
                 QStringLiteral("[1] File cannot be opened ") + path(QStringLiteral("missing/prog.ovr")));
        QCOMPARE(o.lines.at(1).number, 6001);
        QCOMPARE(o.errors, 1);
        QCOMPARE(o.lines.size(), 3);
    }

    void errorLimitAbortsWithCleanUp()
    {
        // The conflict of -A and -u is the first error and reaches the limit of 1 at once.
        const Outcome o = runJob(makefile("-ME1\n-A\n-u\n-p\n"));
        QCOMPARE(o.errors, 1);
        QCOMPARE(o.lines.size(), 3);
        QVERIFY(!QFile::exists(path(QStringLiteral("prog.ovl"))));
    }

    void missingSourceNameIsReported()
    {
        const QString name = path(QStringLiteral("empty.omf"));
        // A makefile with nothing but a comment reads without error, so it is the absence of a
        // source name that ends the job.
        writeFile(name, "# nothing\n");
        const Outcome o = runJob(name);
        QCOMPARE(o.lines.at(1).text, QStringLiteral("Error: Compiler accepts only orv-files"));
        QCOMPARE(o.errors, 1);
    }

    void runsOnTheGlobalPool()
    {
        const QString name = makefile("");
        // This job keeps its automatic deletion: the pool deletes it after run(), so it must not
        // be used once it is started. The spies are attached before that, so that no signal is
        // lost.
        auto *job = new OrvanCompiler(name, nullptr, 31);
        QSignalSpy finished(job, &OrvanCompiler::signalFinished);
        QSignalSpy messages(job, &OrvanCompiler::signalCompileMessage);
        QThreadPool::globalInstance()->start(job);
        QVERIFY(finished.wait(scaledTimeout(60000)));
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        // The four lines of a successful compile and one progress line of type 3.
        QCOMPARE(messages.size(), 5);
        // signalFinished comes from inside run(), so the job may still exist at this point.
        // Waiting for the pool makes sure that it has ended before the current job is checked.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QVERIFY(!currentCompileJob());
    }

    void instructionList()
    {
        const QString name = path(QStringLiteral("list.txt"));
        // The length is given because of the zero byte inside the text; 34 counts the closing zero
        // byte too. Names are turned to upper case, a repeated name is dropped, an empty line is
        // skipped and what follows the zero byte is ignored.
        writeFile(name, QByteArray("Print\r\nprint\nINPUT\n\r\nWait\0Ignored", 34));
        QCOMPARE(OrvanCompiler::readInstructionList(name), QStringList({"PRINT", "INPUT", "WAIT"}));
        QVERIFY(OrvanCompiler::readInstructionList(path(QStringLiteral("none.txt"))).isEmpty());
        OrvanCompiler job(QString(), nullptr, 31);
        QVERIFY(job.instructionList().isEmpty());
    }
};

// This variant creates a QCoreApplication, which QSignalSpy::wait() needs for its event loop.
QTEST_GUILESS_MAIN(TestCompileJob)
#include "tst_compilejob.moc"
