/*
 * Runs the console compiler as a separate process and checks its exit code, its printed lines and
 * the files it leaves in the folder. Most tests write a makefile into one shared folder, which
 * initTestCase fills beforehand with small sources and the system files. Tests that plant pipes or
 * links, send signals or compare outputs between compiles use a temporary folder of their own, so
 * that they cannot disturb the others. Lines that hold times are brought to a fixed text before
 * they are compared. An exit code of 0 stands for success, 1 for a failed compile and 2 for a
 * missing makefile argument.
 */
#include "ConsoleCompilerProcess.h"
#include "InstalledSystemCopy.h"
#include "TestTimeouts.h"

#include "compiler/runfile/KeyStream.h"
#include "compiler/runfile/RunFile.h"
#include "compiler/sysfiles/OutputChecksum.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

namespace {

using Run = ConsoleCompilerProcess::Result;

// Replaces the file's content. The file is closed when the helper returns, so the bytes are on
// disk before a compile starts. QVERIFY leaves this helper only: a failed open marks the test as
// failed, but the calling test runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The output's lines; those of the compile whose text changes from run to run get a fixed text.
QStringList stableLines(const QString &output)
{
    // The output ends in a newline, so the last element is an empty string; the expected lists end
    // in "" for that reason.
    QStringList lines = output.split(QLatin1Char('\n'));
    lines.replaceInStrings(QRegularExpression(QStringLiteral("Compile started: \\d\\d:\\d\\d:\\d\\d")),
                           QStringLiteral("Compile started: T"));
    lines.replaceInStrings(QRegularExpression(QStringLiteral("Compile date: \\S+")), QStringLiteral("Compile date: D"));
    lines.replaceInStrings(QRegularExpression(QStringLiteral("Compile time:\\d\\d:\\d\\d:\\d\\d")),
                           QStringLiteral("Compile time:T"));
    // The minutes may have more than two digits, so a long compile matches as well: both 00:01.234
    // and 100:01.234 become D.
    lines.replaceInStrings(QRegularExpression(QStringLiteral("Duration: \\d\\d+:\\d\\d\\.\\d\\d\\d")),
                           QStringLiteral("Duration: D"));
    return lines;
}

// The output file's bytes; empty when it cannot be read.
QByteArray readOutput(const QTemporaryDir &dir, const char *name)
{
    // A missing file and an empty one give the same result, so a caller that needs the file to
    // exist must also check that the bytes are not empty or parse them.
    QFile file(dir.filePath(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The slots whose names end in _data supply rows, and the slot of the same name without that
// ending runs once for each row. Rows share m_dir, so a test must remove or overwrite what an
// earlier row could have left there.
class TestConsoleCompiler : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // The shared folder is the compile's working folder, which lets the tests pass plain makefile
    // names.
    Run run(const QStringList &arguments) { return ConsoleCompilerProcess::run(m_dir.path(), arguments); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A makefile whose compile gives one warning-free error: -A with -u.
    QString failingMakefile()
    {
        // The makefile is written anew on each call, so no test depends on another having run
        // first. The name returned is relative to the shared folder.
        writeFile(path(QStringLiteral("fail.omf")), "-nfail.orv\n-A\n-u\n");
        return QStringLiteral("fail.omf");
    }

private slots:
    void initTestCase()
    {
        // The sources that the makefiles below name: the compile preprocesses them first.
        for (const QString &name : {QStringLiteral("fail.orv"), QStringLiteral("ok.orv"), QStringLiteral("my.prog.orv"),
                                    QString::fromLatin1("pr\xfc"
                                                        "f.orv")})
            writeFile(path(name), "TASK MAIN\r\nEND\r\n");
        // The text behind the & in the second line draws one warning, which the test of the
        // warning limit needs.
        writeFile(path(QStringLiteral("warn.orv")), "TASK MAIN\r\n  PRINT #1, \"ab& xyz\r\n  cd\"\r\nEND\r\n");
        // The makefiles name no system paths: the generated system files lie beside the sources.
        QVERIFY(InstalledSystemCopy::copyFiles(m_dir.path()));
    }

    // Stopped by Ctrl+C, a closed terminal or a polite termination while its filters convert,
    // a compile ends as a user break and takes its converted files with it; the data file and
    // a file of the user's named like a converted one stay.
    void signalledCompileLeavesNoConvertedFiles_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalledCompileLeavesNoConvertedFiles()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Varied bytes, so that compressing each copy takes a while.
        QByteArray data(1 << 20, '\0');
        uint32_t seed = 12345;
        for (char &c : data) {
            // A simple generator with a fixed seed gives the same data on every run; the unsigned
            // product wraps at 32 bits. The first step gives 3554416254, whose top byte is 0xD3.
            // The top byte is used because the low bits of such a generator repeat after a few
            // steps.
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        writeFile(dir.filePath(QStringLiteral("data.bin")), data);
        // This file has the form of a converted file's name but exists before the compile. It must
        // survive the cleanup with its content unchanged.
        writeFile(dir.filePath(QStringLiteral("DATA.CM0")), "mine");
        QByteArray source = "TASK MAIN\r\n";
        for (int i = 0; i < 2000; ++i)
            source += "  DATA FILTER \"data.bin\", \"COMPRESS\", 0\r\n";
        source += "END\r\n";
        QCOMPARE(ConsoleCompilerProcess::writeProgram(dir.path(), source), QString());
        // Lists the converted files that the compile made itself. The user's DATA.CM0 matches the
        // pattern too and is taken out, so an empty list means that the compile has none left.
        const auto converted = [&dir] {
            QStringList names = QDir(dir.path()).entryList({QStringLiteral("*.CM0")}, QDir::Files);
            names.removeOne(QStringLiteral("DATA.CM0"));
            return names;
        };
        // The process is started directly instead of through run(), because the test must act
        // while the compile is still going.
        QProcess compile;
        compile.setWorkingDirectory(dir.path());
        compile.start(ConsoleCompilerProcess::program(), {QStringLiteral("prog.omf")});
        QVERIFY(compile.waitForStarted(scaledTimeout(30000)));
        // The signal must not be sent before the first converted file exists, or the test would
        // pass without any file to clean up.
        QTRY_VERIFY_WITH_TIMEOUT(!converted().isEmpty(), scaledTimeout(60000));
        QCOMPARE(::kill(pid_t(compile.processId()), signal), 0);
        QVERIFY(compile.waitForFinished(scaledTimeout(60000)));
        // A process ended by the signal's default action would count as a crash. NormalExit shows
        // that the compile caught the signal and ended by its own code, with the exit code checked
        // next.
        QCOMPARE(compile.exitStatus(), QProcess::NormalExit);
        QCOMPARE(compile.exitCode(), 1);
        QVERIFY(compile.readAllStandardOutput().contains("Error[6241]: [240] User Break"));
        QCOMPARE(converted(), QStringList());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("data.bin"))));
        QCOMPARE(readOutput(dir, "DATA.CM0"), QByteArray("mine"));
        // The broken compile must not leave a run file either.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("prog.ovr"))));
    }

    void versionBanner()
    {
        const Run r = run({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        // The whole output is compared, so a banner followed by compile lines or totals would
        // fail.
        QCOMPARE(r.output, QStringLiteral("Orvan Console Compiler 1.0.1\nOrvan Compiler 6.1.4\n"));
    }

    void help_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("?") << "-?";
        QTest::newRow("h") << "-h";
        QTest::newRow("help") << "--help";
    }

    void help()
    {
        QFETCH(QString, option);
        // The option comes first and a makefile name follows. Help must win: the makefile is not
        // compiled, which the absent totals below confirm.
        const Run r = run({option, QStringLiteral("ignored.omf")});
        QCOMPARE(r.exitCode, 0);
        // The usage line shows the program by the full path it was started with, so the expected
        // text is put together from the same folder constant.
        QVERIFY2(r.output.startsWith(QStringLiteral("Usage: " ORVAN_PROGRAM_DIR "/OrvanConsoleCompiler [options] makefile\n")),
                 qPrintable(r.output));
        QVERIFY(r.output.contains(QStringLiteral("Orvan-Basic makefile")));
        QVERIFY(r.output.contains(QStringLiteral("Displays help on commandline options.")));
        QVERIFY(r.output.contains(QStringLiteral("-o, --outputlevel <level>")));
        QVERIFY(!r.output.contains(QStringLiteral("Total number")));
    }

    void missingMakefileArgument()
    {
        const Run r = run({});
        // A wrong call gives 2, so a build script can tell it from a failed compile, which gives
        // 1.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.output.startsWith(QStringLiteral("Missing parameter makefile\nUsage: ")));
    }

    // Every failed compile exits with 1, also one whose warnings reached the limit: that one
    // reports its end as an error line, which the totals count.
    void failedCompileLinesAndExitCode_data()
    {
        QTest::addColumn<QByteArray>("makefile");
        QTest::addColumn<QStringList>("lines");
        // The message and the path follow each other without a space, as the compiler prints them.
        // The path is built from the shared folder, whose name differs in each run.
        QTest::newRow("counted error")
            << QByteArray("-nfail.orv\n-A\n-u\n")
            << QStringList({"(-1) : Info[-1]: Compile started: T", "fail.orv",
                            "fail.orv(0) : Error[6118]: [118] Orvan library file cannot be orvan downloader file"
                                + QDir(m_dir.path()).absoluteFilePath(QStringLiteral("fail.ovu")),
                            "(-1) : Info[-1]: Duration: D", "", "Total number of errors: 1", "Total number of warnings: 0",
                            ""});
        // With -MW1 the first warning already reaches the limit. The abort is printed as an error
        // line, so the totals show one error and one warning.
        QTest::newRow("warning limit of the core")
            << QByteArray("-nwarn.orv\n-F4096\n-MW1\n")
            << QStringList({"(-1) : Info[-1]: Compile started: T", "warn.orv",
                            "warn.orv(2) : Warning[6265]: [265] Rest of string after \"&\"-character ignored",
                            "warn.orv(2) : Error[0]: Compile aborted. Maximum number of warnings reached.",
                            "(-1) : Info[-1]: Duration: D", "", "Total number of errors: 1", "Total number of warnings: 1",
                            ""});
    }

    void failedCompileLinesAndExitCode()
    {
        QFETCH(QByteArray, makefile);
        QFETCH(QStringList, lines);
        writeFile(path(QStringLiteral("failed.omf")), makefile);
        // The unknown option behind the makefile must change nothing: none of the expected lines
        // mentions it, and the exit code is that of the compile.
        const Run r = run({QStringLiteral("failed.omf"), QStringLiteral("--unknown-option")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(stableLines(r.output), lines);
    }

    void outputLevels_data()
    {
        // The full output has eight lines: start, source name, error, duration, an empty line, two
        // totals and the empty string behind the last newline. Level 1 drops the start, the source
        // name and the duration, which leaves five. Level 3 drops the error too, which leaves
        // four.
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("0") << "0" << 8;
        QTest::newRow("1 hides information") << "1" << 5;
        QTest::newRow("2 shows errors") << "2" << 5;
        QTest::newRow("3 shows only the totals") << "3" << 4;
        QTest::newRow("5 shows everything") << "5" << 8;
        QTest::newRow("not a number shows everything") << "x" << 8;
        QTest::newRow("negative shows everything") << "-1" << 8;
    }

    void outputLevels()
    {
        QFETCH(QString, level);
        QFETCH(int, lineCount);
        const Run r = run({QStringLiteral("-o"), level, failingMakefile()});
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = r.output.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), lineCount);
        // The last four lines are the same at each level: the totals are printed even where the
        // error itself is hidden.
        QCOMPARE(lines.mid(lineCount - 4), QStringList({"", "Total number of errors: 1", "Total number of warnings: 0", ""}));
    }

    // Bad input ends with a clear message and a clean exit, never a crash or a hang.
    void badInput_data()
    {
        // Content is the makefile's bytes, and expected is a part of the output that must appear.
        // Rows that compile ok.orv also have their run file checked against the exit code.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty makefile") << QByteArray() << 1 << "Error[-1]: Error: Compiler accepts only orv-files";
        // The literal is split after \x7f because the E would otherwise be read as another hex
        // digit. The length 8 is given because the bytes hold zeros, at which a plain C string
        // would end.
        QTest::newRow("binary makefile") << QByteArray("\x7f"
                                                       "ELF\x02\x01\x00\x00",
                                                       8)
                                         << 1
                                         << "Error[-1]: Unexpected character '\\x7f'";
        QTest::newRow("zero bytes") << QByteArray(64, '\0') << 1 << "Error[-1]: Unexpected character '\\x00'";
        // The value has 20 MiB without a line end. It must be refused for its length, and the
        // message must not repeat it, since the test limits the size of the output.
        QTest::newRow("enormous line") << (QByteArray("-D") + QByteArray(20 * 1024 * 1024, 'd')) << 1
                                       << "Error[-1]: The value of option '-D' is too long; at most 255 bytes are allowed";
        // The same length in a comment is no error: the limit of 255 bytes applies to option
        // values, and the lines behind the comment must still be read.
        QTest::newRow("enormous comment") << (QByteArray("#") + QByteArray(20 * 1024 * 1024, 'c') + "\n-nok.orv\n-F4096\n") << 0
                                          << "Total number of errors: 0";
        // Each of the 100000 lines is wrong by itself. The compile must stop at its error limit
        // instead of printing a message for all of them.
        QTest::newRow("many unknown options") << QByteArray("-q\n").repeated(100000) << 1
                                              << "Info[-1]: Maximum number of errors reached";
        // The number behind -Eb has 20 digits and does not fit into 64 bits. The compile must
        // still end with the ordinary message about the address range.
        QTest::newRow("garbage numbers") << QByteArray("-nok.orv\n-MEjunk\n-MW-7\n-Fxyz\n-Eb99999999999999999999\n-m\xff\n")
                                         << 1 << "Error[-1]: Standard-FLASH end address (-Es) lies below its base address (-Eb)";
        // Without a sector size the FLASH data area begins directly behind the code.
        QTest::newRow("sector size 0") << QByteArray("-nok.orv\n-F0\n") << 0 << "Total number of errors: 0";
        QTest::newRow("no sector size") << QByteArray("-nok.orv\n") << 0 << "Total number of errors: 0";
        // The end, 4194304, is half of the base, 8388608. The rows for the other memories repeat
        // the check with their own options, because each has a message of its own.
        QTest::newRow("standard flash end below its base") << QByteArray("-nok.orv\n-F4096\n-Eb8388608\n-Es4194304\n") << 1
                                                           << "Error[-1]: Standard-FLASH end address (-Es) lies below its base address (-Eb)";
        QTest::newRow("speed flash end below its base") << QByteArray("-nok.orv\n-F4096\n-ib8388608\n-is4194304\n") << 1
                                                        << "Error[-1]: Speed-FLASH end address (-is) lies below its base address (-ib)";
        QTest::newRow("SPI flash end below its base") << QByteArray("-nok.orv\n-F4096\n-Sb8388608\n-Ss4194304\n") << 1
                                                      << "Error[-1]: SPI-FLASH end address (-Ss) lies below its base address (-Sb)";
        // Here the end is a round decimal number just below the base: 8000000 against 8388608.
        QTest::newRow("RAM end below its base") << QByteArray("-nok.orv\n-F4096\n-Rb8388608\n-Rs8000000\n") << 1
                                                << "Error[-1]: RAM end address (-Rs) lies below the RAM base address (-Rb)";
        QTest::newRow("standard flash too small") << QByteArray("-nok.orv\n-F4096\n-Es4210688\n") << 1
                                                  << "Error[6098]: [98] Module does not have enough space in the Standard-FLASH";
        // A byte that is not ASCII is printed as an escape, so the message stays readable whatever
        // the encoding of the terminal.
        QTest::newRow("unknown non-ASCII option") << QByteArray("-\xe4\n") << 1
                                                  << "Error[-1]: Unknown option '-\\xe4'";
        QTest::newRow("empty source name") << QByteArray("-n\n") << 1 << "Error[-1]: The option '-n' names no source file";
        // With its ending the name has 304 bytes, above the limit of 255.
        QTest::newRow("source name too long") << (QByteArray("-n") + QByteArray(300, 'n') + ".orv\n") << 1
                                              << "Error[-1]: The value of option '-n' is too long; at most 255 bytes are allowed";
    }

    void badInput()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        writeFile(path(QStringLiteral("bad.omf")), content);
        // An earlier row may have left this run file. Without the removal, the check below could
        // not tell whether this compile wrote it.
        QFile::remove(path(QStringLiteral("ok.ovr")));
        const Run r = run({QStringLiteral("bad.omf")});
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.output.contains(expected), qPrintable(r.output.left(2000)));
        // A compile with errors leaves no run file behind.
        if (content.contains("-nok.orv"))
            QCOMPARE(QFile::exists(path(QStringLiteral("ok.ovr"))), exitCode == 0);
        QVERIFY(r.output.endsWith(QStringLiteral("Total number of warnings: 0\n")));
        // Keeps the output short for huge input: neither a value of 20 MiB nor 100000 errors may
        // be printed in full.
        QVERIFY(r.output.size() < 10000);
    }

    // Names in a makefile are UTF-8 where they can be, else Windows-1252.
    void sourceNamesOutsideAscii_data()
    {
        QTest::addColumn<QByteArray>("makefileName");
        QTest::addColumn<QString>("source");
        // The literals are split before the f, which would otherwise be read as part of the hex
        // escape. The bytes c3 bc are the UTF-8 form of the umlaut.
        QTest::newRow("UTF-8 umlaut") << QByteArray("Mein Pr\xc3\xbc"
                                                    "fprogramm.orv")
                                      << QString::fromUtf8("Mein Pr\xc3\xbc"
                                                           "fprogramm.orv");
        QTest::newRow("UTF-8 euro sign") << QByteArray("\xe2\x82\xac Test.orv") << QString::fromUtf8("\xe2\x82\xac Test.orv");
        // The byte fc cannot begin a valid UTF-8 character, so the name is read as Windows-1252,
        // where it is the same umlaut.
        QTest::newRow("Windows-1252 umlaut") << QByteArray("Alt Pr\xfc"
                                                           "f.orv")
                                             << QString::fromUtf8("Alt Pr\xc3\xbc"
                                                                  "f.orv");
        // In Windows-1252 the byte 80 is the euro sign. In UTF-8 it can only continue a character,
        // so at the start of a name it rules UTF-8 out.
        QTest::newRow("Windows-1252 euro sign") << QByteArray("\x80 Alt.orv") << QString::fromUtf8("\xe2\x82\xac Alt.orv");
    }

    void sourceNamesOutsideAscii()
    {
        QFETCH(QByteArray, makefileName);
        QFETCH(QString, source);
        // The source is stored under its proper name, while the makefile holds the raw bytes. The
        // compile finds the source only if it decodes those bytes correctly.
        writeFile(path(source), "TASK MAIN\r\nEND\r\n");
        writeFile(path(QStringLiteral("names.omf")), "-n" + makefileName + "\n-F4096\n");
        const Run r = run({QStringLiteral("names.omf")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output.left(2000)));
        // The run file must carry the decoded name too, with only the ending exchanged.
        QVERIFY(QFile::exists(path(QFileInfo(source).completeBaseName() + ".ovr")));
    }

    // The makefile's name comes from the command line in the user's encoding.
    void makefileNamedOutsideAscii_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("umlaut") << QString::fromUtf8("Pr\xc3\xbc"
                                                     "fung.omf");
        QTest::newRow("euro sign and space") << QString::fromUtf8("\xe2\x82\xac Projekt.omf");
    }

    void makefileNamedOutsideAscii()
    {
        QFETCH(QString, name);
        // The makefile's content is plain ASCII, so a failure here points to the name on the
        // command line.
        writeFile(path(name), "-nok.orv\n-F4096\n");
        const Run r = run({name});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.output.endsWith(QStringLiteral("Total number of errors: 0\nTotal number of warnings: 0\n")),
                 qPrintable(r.output));
    }

    // The usual call, a lone makefile name, goes past the option parser: it must come out as
    // the parser takes it, so the same name given after an output level (which the parser reads)
    // prints the same lines and ends alike.
    void loneMakefileAsThroughTheParser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("plain") << QStringLiteral("lone.omf") << true;
        QTest::newRow("umlaut and space") << QString::fromUtf8("L\xc3\xb6sung eins.omf") << true;
        // An equals sign separates an option from its value, so a name that holds one shows
        // whether it is kept whole.
        QTest::newRow("in a folder, with an equals sign") << QStringLiteral("sub/a=b.omf") << true;
        QTest::newRow("missing") << QStringLiteral("missing.omf") << false;
        // An empty argument is not the same as no argument: both calls must treat it alike, and
        // neither may report success.
        QTest::newRow("empty") << QString() << false;
    }

    void loneMakefileAsThroughTheParser()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        if (written) {
            QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
            // The source is written to both folders, so the rows with and without a folder in the
            // makefile's name find it alike.
            for (const char *folder : {"", "sub/"})
                writeFile(path(QLatin1String(folder) + QStringLiteral("lone.orv")), "TASK MAIN\r\nEND\r\n");
            writeFile(path(name), "-nlone.orv\n-F4096\n");
        }
        const Run lone = run({name});
        // Level 0 prints all lines, as the call without a level does, so the two outputs can be
        // compared line by line.
        const Run parsed = run({QStringLiteral("-o"), QStringLiteral("0"), name});
        QCOMPARE(stableLines(lone.output), stableLines(parsed.output));
        QCOMPARE(lone.exitCode, parsed.exitCode);
        // Ties the result to the row: equal outputs alone would also pass if both calls failed for
        // a makefile that exists.
        QCOMPARE(lone.output.endsWith(QStringLiteral("Total number of errors: 0\nTotal number of warnings: 0\n")), written);
    }

    // A named pipe would block the compile until some other program writes to it, and a device
    // such as /dev/zero never ends: whatever file the compile reads, only a regular file is
    // read, anything else is refused at once with a message, and nothing of the libraries'
    // own diagnostics reaches the user.
    void filesThatAreNoRegularFiles_data()
    {
        QTest::addColumn<QByteArray>("makefile"); // written as special.omf, unless that is the special file
        QTest::addColumn<QString>("special");     // made a named pipe, or with ":" a link to that file
        QTest::addColumn<QString>("expected");
        QTest::newRow("makefile a named pipe") << QByteArray() << "special.omf"
                                               << "special.omf(-1) : Error[-1]: Makefile is not a regular file (a named pipe or a device)";
        QTest::newRow("source a named pipe") << QByteArray("-nspecial.orv\n-F4096\n") << "special.orv"
                                             << "Error[-1]: Error: Not a regular file (a named pipe or a device): ";
        // The part before the colon is the name in the folder and the part behind it is the link's
        // target. A read that did not stop at the file type would go on without end here.
        QTest::newRow("source /dev/zero") << QByteArray("-nspecial.orv\n-F4096\n") << "special.orv:/dev/zero"
                                          << "Error[-1]: Error: Not a regular file (a named pipe or a device): ";
        QTest::newRow("include a named pipe") << QByteArray("-nincluding.orv\n-F4096\n") << "special.inc"
                                              << "Error[-1]: Error: Not a regular file (a named pipe or a device): special.inc";
        QTest::newRow("include /dev/zero") << QByteArray("-nincluding.orv\n-F4096\n") << "special.inc:/dev/zero"
                                           << "Error[-1]: Error: Not a regular file (a named pipe or a device): special.inc";
        // The option -B names the folder system, so the compile looks there for the system files,
        // one of which the test has replaced by a pipe.
        QTest::newRow("system image a named pipe") << QByteArray("-nok.orv\n-F4096\n-Bsystem;\n") << "system/oac0100.oac"
                                                   << "Error[6003]: [3] Orvan system file cannot be opened oac0100.oac";
        QTest::newRow("header-info file a named pipe") << QByteArray("-nok.orv\n-F4096\n-Bsystem;\n") << "system/ohinfo0.ohi"
                                                       << "Error[6003]: [3] Orvan system file cannot be opened ohinfo0.ohi";
    }

    void filesThatAreNoRegularFiles()
    {
        QFETCH(QByteArray, makefile);
        QFETCH(QString, special);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        const QDir dir(folder.path());
        QVERIFY(dir.mkpath(QStringLiteral("system")));
        QVERIFY(InstalledSystemCopy::copyFiles(folder.filePath(QStringLiteral("system"))));
        writeFile(folder.filePath(QStringLiteral("ok.orv")), "TASK MAIN\r\nEND\r\n");
        writeFile(folder.filePath(QStringLiteral("including.orv")), "#INCLUDE \"special.inc\"\r\nTASK MAIN\r\nEND\r\n");
        // In the row without makefile lines special.omf itself becomes the pipe, so no regular
        // file may be written there.
        if (!makefile.isEmpty())
            writeFile(folder.filePath(QStringLiteral("special.omf")), makefile);
        const QString name = folder.filePath(special.section(QLatin1Char(':'), 0, 0));
        const QString target = special.section(QLatin1Char(':'), 1);
        // The system files were copied as regular files, and neither mkfifo nor link replaces an
        // existing name. In the other rows nothing is there to remove, and the result is not
        // needed.
        QFile::remove(name);
        if (target.isEmpty())
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(target, name));
        const Run r = ConsoleCompilerProcess::run(folder.path(), {QStringLiteral("special.omf")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(expected), qPrintable(r.output));
        QVERIFY2(r.output.endsWith(QStringLiteral("Total number of warnings: 0\n")), qPrintable(r.output));
        // Warnings that the libraries print go to standard error, so it must stay empty.
        QCOMPARE(r.errors, QString());
        // A compile that stopped this way leaves nothing of its own behind.
        const QStringList left = dir.entryList({QStringLiteral("*.part"), QStringLiteral("*.oip"), QStringLiteral("*.ovr")}, QDir::Files);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }

    // A folder of somebody else's may hold, at an output's name, a link to a file of the user's or
    // a named pipe. A link is replaced by the new output, or deleted itself where a stale output
    // goes; a converted data file passes it over; what it points to stays as it was. A named pipe
    // is no file to replace or delete: where an output should take its place, the compile ends
    // with a message that names it.
    void outputsNeverGoThroughALink_data()
    {
        QTest::addColumn<QByteArray>("lines"); // makefile lines
        QTest::addColumn<QString>("output");   // the name in the folder
        QTest::addColumn<QString>("planted");  // "link" to the victim, or "pipe"
        QTest::addColumn<QString>("error");    // the start of the error line; empty: no error
        QTest::addColumn<QString>("after");    // what stands at the name: file, link, pipe or none
        // The two error texts differ because the remote-loading file reports a failed write, while
        // the other outputs report a failed open.
        const QString cannotOpen = QStringLiteral("Error[6001]: [1] File cannot be opened ");
        const QString cannotWrite = QStringLiteral("Error[6139]: [139] Can not write into the destination file ");
        QTest::newRow("run file, link") << QByteArray() << "prog.ovr"
                                        << "link" << QString() << "file";
        QTest::newRow("download file, link") << QByteArray("-u\n") << "prog.ovu"
                                             << "link" << QString() << "file";
        QTest::newRow("library file, link") << QByteArray("-A\n") << "prog.ovl"
                                            << "link" << QString() << "file";
        QTest::newRow("remote-loading file, link") << QByteArray("-p\n") << "prog.ovc"
                                                   << "link" << QString() << "file";
        QTest::newRow("kept intermediate file, link") << QByteArray("-L\n") << "prog.oip"
                                                      << "link" << QString() << "file";
        // Without -L the compile keeps no intermediate file, so one that is already there is stale
        // and its name is cleared. Only the link goes; the file behind it must stay.
        QTest::newRow("stale intermediate file, link") << QByteArray() << "prog.oip"
                                                       << "link" << QString() << "none";
        QTest::newRow("stale download file, link") << QByteArray() << "prog.ovu"
                                                   << "link" << QString() << "none";
        // A converted file takes another name where its first choice is taken, so the link stays
        // in place and the compile succeeds.
        QTest::newRow("converted data file, link") << QByteArray() << "DATA.CM0"
                                                   << "link" << QString() << "link";
        QTest::newRow("run file, named pipe") << QByteArray() << "prog.ovr"
                                              << "pipe" << cannotOpen << "pipe";
        QTest::newRow("download file, named pipe") << QByteArray("-u\n") << "prog.ovu"
                                                   << "pipe" << cannotOpen << "pipe";
        QTest::newRow("remote-loading file, named pipe") << QByteArray("-p\n") << "prog.ovc"
                                                         << "pipe" << cannotWrite << "pipe";
        QTest::newRow("kept intermediate file, named pipe") << QByteArray("-L\n") << "prog.oip"
                                                            << "pipe" << cannotOpen << "pipe";
        // A pipe at the name of a stale output stands in nobody's way, because this compile writes
        // no such file. It stays, and there is no error.
        QTest::newRow("stale intermediate file, named pipe") << QByteArray() << "prog.oip"
                                                             << "pipe" << QString() << "pipe";
        QTest::newRow("stale remote-loading file, named pipe") << QByteArray() << "prog.ovc"
                                                               << "pipe" << QString() << "pipe";
    }

    void outputsNeverGoThroughALink()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, output);
        QFETCH(QString, planted);
        QFETCH(QString, error);
        QFETCH(QString, after);
        QTemporaryDir folder;
        const QString victim = folder.filePath(QStringLiteral("bashrc"));
        writeFile(victim, "alias ls='ls -l'\n");
        // Data for the filter in the program, so that a conversion takes place and a converted
        // file's name is needed.
        writeFile(folder.filePath(QStringLiteral("data.bin")), QByteArray(300, 'd'));
        // A library has no main task.
        const QByteArray task = lines.contains("-A\n") ? "TASK helper\r\n" : "TASK MAIN\r\n";
        const QByteArray source = task + "  DATA FILTER \"data.bin\", \"COMPRESS\", 0\r\nEND\r\n";
        QCOMPARE(ConsoleCompilerProcess::writeProgram(folder.path(), source, lines), QString());
        const QString name = folder.filePath(output);
        if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(victim, name));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);

        const Run r = ConsoleCompilerProcess::run(folder.path(), {QStringLiteral("prog.omf")});
        QFile victimFile(victim);
        QVERIFY(victimFile.open(QIODevice::ReadOnly));
        // The first thing checked after the compile: a write or a truncation through the link
        // would show in this content.
        QCOMPARE(victimFile.readAll(), QByteArray("alias ls='ls -l'\n"));
        QCOMPARE(r.exitCode, error.isEmpty() ? 0 : 1);
        if (!error.isEmpty()) {
            // The message names the file as the compile knows it: with its folder or without.
            const QStringList errorLines = r.output.split(QLatin1Char('\n')).filter(error);
            QVERIFY2(errorLines.size() == 1, qPrintable(r.output));
            // Takes the text behind the message: a line ending in "File cannot be opened prog.ovr"
            // gives prog.ovr. Exactly one line must carry the message.
            const QString named = errorLines.first().section(error, 1);
            QVERIFY2(named == output || named == name, qPrintable(r.output));
        }
        struct stat found;
        // lstat reports on the name itself, so a link that stayed is told apart from a regular
        // file that took its place.
        const bool there = ::lstat(QFile::encodeName(name).constData(), &found) == 0;
        if (after == QLatin1String("file"))
            QVERIFY(there && S_ISREG(found.st_mode) && found.st_size > 0);
        else if (after == QLatin1String("link"))
            QVERIFY(there && S_ISLNK(found.st_mode) && QFileInfo(name).symLinkTarget() == victim);
        else if (after == QLatin1String("pipe"))
            QVERIFY(there && S_ISFIFO(found.st_mode));
        else
            QVERIFY(!there);
        // QDir::System also lists entries that are no regular files, such as pipes or broken
        // links, so a leftover of that sort would be found too.
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::System), QStringList());
    }

    void unreadableMakefile()
    {
        // A folder exists under the given name but cannot be opened as a file, so this differs
        // from a makefile that is missing.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.omf")));
        const Run r = run({QStringLiteral("folder.omf")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(stableLines(r.output).contains(QStringLiteral("folder.omf(-1) : Error[-1]: Makefile could not be opened")));
    }

    void oddSourceNamesGiveTheirOutputs_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("runFile");
        // The output's name ends at the first dot: my.prog.orv gives my.ovr and not my.prog.ovr.
        QTest::newRow("several dots") << QByteArray("-nmy.prog.orv\n-F4096\n") << "my.ovr";
        QTest::newRow("latin-1 name") << QByteArray("-npr\xfc"
                                                    "f.orv\n-F4096\n")
                                      << "prüf.ovr";
    }

    void oddSourceNamesGiveTheirOutputs()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, runFile);
        writeFile(path(QStringLiteral("odd.omf")), content);
        const Run r = run({QStringLiteral("odd.omf")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.output.endsWith(QStringLiteral("Total number of errors: 0\nTotal number of warnings: 0\n")),
                 qPrintable(r.output));
        QVERIFY(QFile::exists(path(runFile)));
    }

    // The script engine folds defined expressions, and is loaded only by a compile that has one.
    void scriptEngineOnlyForExpressions_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("engineLoaded");
        // The sum 60+4 must give 64 and thus the same message as the plain value in the next row.
        // The two rows differ only in whether the engine was needed.
        QTest::newRow("expression folded") << QByteArray("#DEFINE D 60+4\r\nTASK MAIN\r\nINSTALL DEVICE #D\r\nEND\r\n")
                                           << "expr.orv(3) : Error[-1]: Error: Maximum device number exceeded: 64" << true;
        QTest::newRow("plain value") << QByteArray("#DEFINE D 64\r\nTASK MAIN\r\nINSTALL DEVICE #D\r\nEND\r\n")
                                     << "expr.orv(3) : Error[-1]: Error: Maximum device number exceeded: 64" << false;
        QTest::newRow("no definition") << QByteArray("TASK MAIN\r\nEND\r\n") << "Total number of errors: 0" << false;
    }

    void scriptEngineOnlyForExpressions()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, line);
        QFETCH(bool, engineLoaded);
        writeFile(path(QStringLiteral("expr.orv")), source);
        writeFile(path(QStringLiteral("expr.omf")), "-nexpr.orv\n-F4096\n");
        // The dynamic loader names every library it maps in a file of its own.
        QTemporaryDir trace;
        QVERIFY(trace.isValid());
        // The compiler inherits these variables from the test's own environment. They are removed
        // right after the run so that later processes are not traced.
        qputenv("LD_DEBUG", "files");
        qputenv("LD_DEBUG_OUTPUT", QFile::encodeName(trace.filePath(QStringLiteral("loader"))));
        const Run r = run({QStringLiteral("expr.omf")});
        qunsetenv("LD_DEBUG");
        qunsetenv("LD_DEBUG_OUTPUT");
        QVERIFY2(stableLines(r.output).contains(line), qPrintable(r.output));
        const QStringList traces = QDir(trace.path()).entryList(QDir::Files);
        // The loader writes one file per process, so a single file means that the trace belongs to
        // the compiler alone.
        QCOMPARE(traces.size(), 1);
        QFile loader(trace.filePath(traces.first()));
        QVERIFY(loader.open(QIODevice::ReadOnly));
        const QByteArray loaded = loader.readAll();
        // Shows that the trace really lists the libraries. Without this, an empty trace would pass
        // as proof that the engine was not loaded.
        QVERIFY(loaded.contains("libQt5Core"));
        QCOMPARE(loaded.contains("libQt5Script"), engineLoaded);
    }

    // A definition that builds a function of the script engine from text and calls it: the
    // compile still ends, with the value taken as text.
    void definitionThatBuildsAFunctionEnds()
    {
        writeFile(path(QStringLiteral("boom.orv")),
                  "#DEFINE P0 a=[]+{},b=[]+[][[]],c=[]+([]<[]),d=[]+([]<=[]),e=a[5]+a[1]+b[1]+c[3]+a[6]+d[1]+b[0]+a[5]+"
                  "a[6]+a[1]+d[1],f=(0)[e][e],h=([]+[])[e]+[],k=f+[],m=a[6]+a[1]+h[9]+a[6]+d[1]+b[5]+b[1]+h[14],\r\n"
                  "#DEFINE BOOM P0 f((32)[m](36)+(17)[m](36)+b[5]+c[2]+a[4]+h[15]+(1+[])+h[16]+h[18]+h[38])()\r\n"
                  "BOOM\r\n");
        writeFile(path(QStringLiteral("boom.omf")), "-nboom.orv\n-F4096\n");
        const Run r = run({QStringLiteral("boom.omf")});
        QVERIFY2(r.exitCode > 0, qPrintable(QString::number(r.exitCode) + r.output + r.errors));
        // The message must name the third line, where the definition is used, and not the lines
        // that define it.
        QVERIFY2(r.output.contains(QStringLiteral("boom.orv(3)")), qPrintable(r.output));
    }

    // A generation-3 program with the installed UART driver, with download and remote-loading
    // files: one driver section in the run file, transport files that check out.
    void driverWithTransportFiles()
    {
        QTemporaryDir folder;
        // The option -m3 gives the outputs the endings o3r, o3u and o3c, -D names the folder with
        // the drivers, and -u and -p ask for the two transport files. An empty list of messages
        // means success.
        const QStringList messages = ConsoleCompilerProcess::compileProgram(
            folder.path(), "TASK MAIN\r\n  INSTALL_DEVICE #1, \"UART\"\r\nEND\r\n",
            "-m3\n-D" + QFile::encodeName(QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")) + "\n-u\n-p\n");
        QCOMPARE(messages, QStringList());
        RunFile::Contents run;
        QString reason;
        QVERIFY2(RunFile::read(readOutput(folder, "prog.o3r"), run, &reason), qPrintable(reason));
        QCOMPARE(run.info.driverCount, uint16_t(1));
        // QCOMPARE takes two values of the same type only, hence 1L for the count and the cast to
        // uint16_t above.
        QCOMPARE(std::count_if(run.sections.begin(), run.sections.end(), [](const SectionRecord &s) { return s.name == ".OVDDRV"; }), 1L);

        QByteArray download = readOutput(folder, "prog.o3u").left(2);
        KeyStream stream;
        // The stream must be seeded before it is applied. Started afresh in this way, it turns the
        // first two bytes of the file back into the plain text G3.
        stream.scrambleSeedWrite();
        stream.scrambleBuffer(download);
        QCOMPARE(download, QByteArray("G3"));
        const QByteArray remote = readOutput(folder, "prog.o3c");
        // Must come first: the next line reads four bytes from the start and subtracts 20 from the
        // size.
        QVERIFY(remote.size() > 20);
        // The first four bytes, read with the low byte first and passed through encode with 23,
        // must give the file's size less 20. A file of 1000 bytes must give 980.
        QCOMPARE(OutputChecksum::encode(qFromLittleEndian<quint32>(remote.constData()), 23), uint32_t(remote.size() - 20));
        QCOMPARE(remote.mid(4, 2), QByteArray("3G"));
    }

    // Recompiling in one folder replaces every output that is already there: the second
    // program's bytes stand under the final names and no temporary file stays behind. A
    // failing compile then replaces and removes none of them: they are the last good
    // compile's, which may have ended a moment ago beside it.
    void recompileReplacesTheOutputs()
    {
        QTemporaryDir folder;
        const QByteArray lines = "-m3\n-D" + QFile::encodeName(QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")) + "\n-u\n-p\n-l\n";
        // The order matters: the loop after the failing compile compares the first three entries,
        // so the intermediate file has to stay last.
        const char *outputs[] = {"prog.o3r", "prog.o3u", "prog.o3c", "prog.oip"};
        QCOMPARE(ConsoleCompilerProcess::compileProgram(folder.path(), "TASK MAIN\r\nEND\r\n", lines), QStringList());
        QList<QByteArray> first;
        for (const char *name : outputs)
            first << readOutput(folder, name);

        // The second program installs a driver that the first lacks, so the outputs must differ.
        // Two equal programs could not show whether a file was replaced.
        const QByteArray second = "TASK MAIN\r\n  INSTALL_DEVICE #1, \"UART\"\r\nEND\r\n";
        QCOMPARE(ConsoleCompilerProcess::compileProgram(folder.path(), second, lines), QStringList());
        for (int i = 0; i < 4; ++i) {
            const QByteArray now = readOutput(folder, outputs[i]);
            // readOutput gives empty bytes for a missing file, so both conditions are needed: the
            // output exists, and it is not the first compile's.
            QVERIFY2(!now.isEmpty() && now != first[i], outputs[i]);
        }
        RunFile::Contents run;
        QString reason;
        QVERIFY2(RunFile::read(readOutput(folder, "prog.o3r"), run, &reason), qPrintable(reason));
        QCOMPARE(run.info.driverCount, uint16_t(1));
        QVERIFY(readOutput(folder, "prog.oip").contains("INSTALL_DEVICE"));
        const QByteArray remote = readOutput(folder, "prog.o3c");
        // The stored size must fit the new file, which a mix of old and new bytes would most
        // likely break.
        QCOMPARE(OutputChecksum::encode(qFromLittleEndian<quint32>(remote.constData()), 23), uint32_t(remote.size() - 20));
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
        QList<QByteArray> good;
        for (const char *name : outputs)
            good << readOutput(folder, name);

        // No driver has this name, so the compile fails with a single message after good outputs
        // are already in place.
        const QStringList failed = ConsoleCompilerProcess::compileProgram(folder.path(), "TASK MAIN\r\n  INSTALL_DEVICE #1, \"NOPE\"\r\nEND\r\n", lines);
        QCOMPARE(failed.size(), 1);
        // Compares the run, download and remote-loading files with the last good compile. The
        // intermediate file is not compared.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(readOutput(folder, outputs[i]) == good[i], outputs[i]);
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestConsoleCompiler)
#include "tst_consolecompiler.moc"
