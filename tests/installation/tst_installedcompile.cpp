// The console compiler on the generated installation and on damaged copies of it.
#include "ConsoleCompilerProcess.h"
#include "InstalledSystemCopy.h"
#include "ModuleLayoutOptions.h"
#include "app/settings/ConfiguredPaths.h"
#include "compiler/backend/ServiceBlock.h"
#include "compiler/runfile/RunFile.h"
#include "compiler/sysfiles/InstalledFile.h"
#include "compiler/sysfiles/ModuleGeneration.h"
#include "compiler/sysfiles/SystemImageFormat.h"
#include "installation/generator/InstallationLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <functional>

namespace {

using Damage = std::function<void(const QDir &)>;
using ConsoleCompilerProcess::installedSystemFolder;

// Gives an empty array when the file cannot be opened, just as for an empty file, so callers check
// the content they get, not the call.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY needs a function that returns void, and on failure it leaves this function alone. The
// test is marked as failed, but the caller runs on with its next statement.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Changes the descrambled image and stores it sealed again, so only that change is wrong.
Damage resealed(const QString &name, const std::function<void(QByteArray &)> &change)
{
    // The returned function copies name and change, because a data row keeps it until the test
    // runs, long after the arguments are gone. The inner lambda can hold change by reference,
    // since the outer function's own copy outlives the call to reseal.
    return [=](const QDir &dir) {
        QVERIFY(InstalledSystemCopy::reseal(dir.filePath(name), [&change](QByteArray &plain) {
            change(plain);
            return true;
        }));
    };
}

} // namespace

// Lets the test data table carry a function as a column: addColumn<Damage> and QFETCH need the
// type known to Qt's meta-type system.
Q_DECLARE_METATYPE(Damage)

class TestInstalledCompile : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole test object, so prog.orv, prog.omf and the output files of one
    // row are still there in the next. Tests that look at an output file first remove what an
    // earlier row may have left.
    QTemporaryDir m_dir;

    // Compiles a small program for the generation letter against the system folder.
    // Unless moduleLayout is false, the makefile names the module's windows as the environment does.
    QStringList compile(const QString &systemFolder, const QString &letter, const QString &options = QString(),
                        const QByteArray &program = "TASK MAIN\r\nEND\r\n", bool moduleLayout = true)
    {
        // An empty list means that the compiler did not run. Output that was read has at least one
        // element, since splitting even an empty string gives one, so callers can tell the two
        // apart with isEmpty().
        QFile source(m_dir.filePath("prog.orv"));
        if (!source.open(QIODevice::WriteOnly))
            return {};
        source.write(program);
        // The source must be closed before the compiler starts, because bytes still held in the
        // buffer of QFile would be missing for the other process. The same holds for the makefile
        // below.
        source.close();
        QFile makefile(m_dir.filePath("prog.omf"));
        if (!makefile.open(QIODevice::WriteOnly))
            return {};
        // The options and the layout lines follow each other without a separator, so options has
        // to end with its own newline, as in "-A\n". The semicolon after %3 closes the folder
        // list, so systemFolder may itself be several folders joined by semicolons. Passing the
        // four strings to one arg() call keeps a percent sign in a path from being taken as a
        // placeholder.
        makefile.write(QStringLiteral("-n%1\n-m%2\n-B%3;\n-F4096\n%4").arg(m_dir.filePath("prog.orv"), letter, systemFolder, options).toLatin1()
                       + (moduleLayout ? ModuleLayoutOptions::forLetter(letter) : QByteArray()));
        makefile.close();
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::run(m_dir.path(), {makefile.fileName()});
        // Other exit codes keep their output, because the tests with damaged or missing input read
        // the error messages of compiles that fail.
        if (result.exitCode == -1)
            return {};
        return result.output.split(QLatin1Char('\n'));
    }

    static QStringList systemFileMessages(const QStringList &lines)
    {
        // Matches the codes 6003, 6004, 6005 and 6152 and keeps the whole line. Other errors do
        // not count here, for example the 6098 of a module without enough space.
        return lines.filter(QRegularExpression(QStringLiteral("Error\\[(600[345]|6152)\\]")));
    }

private slots:
    void everyGenerationPassesTheTrialLoad_data()
    {
        QTest::addColumn<QString>("letter");
        for (const char *letter : {"1", "2", "3", "P", "4"})
            QTest::newRow(letter) << QString::fromLatin1(letter);
    }
    void everyGenerationPassesTheTrialLoad()
    {
        QFETCH(QString, letter);
        const QStringList lines = compile(installedSystemFolder(), letter);
        // Must come before the next check, which an empty list from a compiler that did not run
        // would pass as well.
        QVERIFY(!lines.isEmpty());
        QCOMPARE(systemFileMessages(lines), QStringList());
        // On a string list, contains() compares whole elements, so the line must have exactly this
        // text and a count such as 10 cannot match.
        QVERIFY(lines.contains(QStringLiteral("Total number of errors: 0")));
    }

    // The compile of every generation, as a run file and with -A as a library file, gives a
    // file whose parts all lie where its header says, with the system's check block and the
    // program identifier in the service block as the header-info file places them.
    void everyGenerationWritesAVerifiedFile_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("library");
        // Five letters with two kinds of output give ten rows.
        for (const char *letter : {"1", "2", "3", "P", "4"}) {
            QTest::addRow("%s run file", letter) << QString::fromLatin1(letter) << false;
            QTest::addRow("%s library file", letter) << QString::fromLatin1(letter) << true;
        }
    }
    void everyGenerationWritesAVerifiedFile()
    {
        QFETCH(QString, letter);
        QFETCH(bool, library);
        const int generation = ModuleGenerations::fromMakefileLetter(letter.at(0).toLatin1());
        const QString output = m_dir.filePath(QLatin1String("prog") + QLatin1String(library ? ".ovl" : ModuleGenerations::extensions(generation).run));
        // The library rows share the name prog.ovl whatever the letter, so without this a compile
        // that writes nothing could be judged by the file of an earlier row.
        QFile::remove(output);
        // A library holds no MAIN task: the program that links it has one.
        const QByteArray task = library ? "WORKER" : "MAIN";
        const QStringList lines = compile(installedSystemFolder(), letter, library ? QStringLiteral("-A\n") : QString(),
                                          "TASK " + task + "\r\nEND\r\n");
        QVERIFY2(lines.contains(QStringLiteral("Total number of errors: 0")), qPrintable(lines.join('\n')));

        RunFile::Contents contents;
        QString reason;
        QVERIFY2(RunFile::read(readFile(output), contents, &reason), qPrintable(reason));
        QCOMPARE(contents.magic, RunFile::magicOf(generation, library));
        QCOMPARE(contents.sections.front().name, QByteArray(".OVDATA"));
        QCOMPARE(contents.sections.back().name, QByteArray(library ? ".OVSERV" : ".OVSECAR"));
        QCOMPARE(contents.sections.front().address, InstallationLayout::imageBaseOf(generation));
        QCOMPARE(contents.includes.size(), size_t(1));
        QCOMPARE(contents.includes[0].name, QFile::encodeName(m_dir.filePath("prog.orv")));
        // The first task name starts at byte 5 of the slots. The terminating zero is compared too,
        // so a longer name with the same beginning fails: for MAIN the bytes 5 to 9 are checked,
        // for WORKER the bytes 5 to 11.
        QCOMPARE(contents.symbolSlots.mid(5, task.size() + 1), task + '\0');
        QVERIFY(!contents.lines.empty());

        // The system's image: the sections that follow one another from the first address.
        QByteArray image;
        // The first section fits in any case, as image is still empty. With sections of 100 and 50
        // bytes at B and B + 100 and a third at B + 200, the loop stops at the third, because B +
        // 150 was expected, and image holds 150 bytes.
        for (size_t i = 0; i < contents.sections.size(); ++i) {
            if (contents.sections[i].address != contents.sections[0].address + uint32_t(image.size()))
                break;
            image += contents.sectionBytes[i];
        }
        const uint32_t base = contents.sections[0].address;
        // Takes an offset into image, not an address, so base has to be subtracted first. It reads
        // four bytes without a range check and needs no alignment.
        auto word = [&image](uint32_t at) { return qFromLittleEndian<uint32_t>(image.constData() + at); };
        uint32_t block = 0;
        uint32_t length = 0;
        if (generation <= 2) {
            // For these generations the place of the check block is found through a pointer. The
            // low 24 bits of the stored word are the address, and q is its offset in image. The
            // word just before q holds the length of the summed range, the one before that the
            // address of the block.
            const uint32_t q = (word(InstallationLayout::checkPointerOffset) & 0xFFFFFF) - base;
            length = word(q - 4);
            block = word(q - 8) - base;
        } else {
            // Here both values follow from the size of the second file. The summed range starts at
            // 4096, and 4096 + (size - 47) is size + 4049, so the block begins right where the
            // range ends.
            block = InstallationLayout::secondFileSize + 4049;
            length = InstallationLayout::secondFileSize - 47;
        }
        // The sums are done in 64 bits because an address below base makes block wrap to a value
        // near 2^32, and adding 16 in 32 bits would then give a small number that passes. The 16
        // bytes cover the last word read, at block + 12.
        QVERIFY(uint64_t(block) + 16 <= uint64_t(image.size()) && 4096 + uint64_t(length) <= uint64_t(image.size()));
        const CheckSums sums = programCheckSums(reinterpret_cast<const uint8_t *>(image.constData()) + 4096, length);
        // Rules out a match of nothing with nothing: a range of zero bytes would give a zero sum
        // that equals a block left at zero.
        QVERIFY(sums.weighted7 != 0);
        QCOMPARE(word(block + 4), sums.weighted7);
        QCOMPARE(word(block + 8), sums.weighted111);
        QCOMPARE(word(block + 12), sums.wordXor);

        const QByteArray headerInfo = InstalledFile::unseal(
            readFile(QDir(installedSystemFolder()).filePath(QString::fromLatin1(ModuleGenerations::systemFileNames(generation).headerInfo))));
        // Skips two leading words and takes entry 14 after them, which is byte 4 * 16 = 64. It
        // holds an address, so subtracting base gives the offset in image where the program
        // identifier must stand. The damaged-copy row for an address outside the system code
        // overwrites this same word.
        const uint32_t idField = qFromLittleEndian<uint32_t>(headerInfo.constData() + 4 * (2 + 14)) - base;
        QCOMPARE(word(idField), contents.programId);
    }

    void environmentDefaultsFindTheInstalledFiles_data()
    {
        QTest::addColumn<QString>("letter");
        for (const char *letter : {"1", "2", "3", "4", "P"})
            QTest::newRow(letter) << letter;
    }

    // A newcomer's environment searches the folders of its default settings, below the
    // program folder: the system files and the drivers a program installs must lie there.
    void environmentDefaultsFindTheInstalledFiles()
    {
        QFETCH(QString, letter);
        // Puts the program folder of the build in place of @RootDir in each folder and joins the
        // list again with semicolons, the form that -B and -D take. The last semicolon is left
        // out, since the makefile text adds it.
        const auto installed = [](const QString &paths) {
            QStringList folders = ConfiguredPaths::split(paths);
            folders.replaceInStrings(QStringLiteral("@RootDir"), QStringLiteral(ORVAN_PROGRAM_DIR));
            return folders.join(QLatin1Char(';'));
        };
        // INSTALL_DEVICE makes the program depend on a driver, so the folders given with -D are
        // put to use and not just the system files.
        const QStringList lines =
            compile(installed(ConfiguredPaths::defaultSystemFilePaths), letter,
                    QStringLiteral("-D%1;\n").arg(installed(ConfiguredPaths::defaultDeviceDriverPaths)),
                    "TASK MAIN\r\n  INSTALL_DEVICE #1, \"UART\"\r\nEND\r\n");
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.filter(QStringLiteral("Error[")).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(lines.contains(QStringLiteral("Total number of errors: 0")), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // Every folder of the default settings exists below the program folder, and a program whose
    // DATA FILE and DATA FILTER name the examples' data files finds them there when its own
    // folder holds only the source.
    void defaultFoldersHoldTheExamplesData()
    {
        // Same replacement as in the test above, but the list stays split so that each folder can
        // be checked by itself.
        const auto installed = [](const QString &paths) {
            QStringList folders = ConfiguredPaths::split(paths);
            folders.replaceInStrings(QStringLiteral("@RootDir"), QStringLiteral(ORVAN_PROGRAM_DIR));
            return folders;
        };
        for (const QString &paths : {ConfiguredPaths::defaultIncludePaths, ConfiguredPaths::defaultSystemFilePaths,
                                     ConfiguredPaths::defaultDeviceDriverPaths, ConfiguredPaths::defaultFlashFilePaths}) {
            for (const QString &folder : installed(paths))
                QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        }
        const QByteArray program = readFile(QStringLiteral(ORVAN_SOURCE_DIR "/examples/flashdata/flashdata.orv"));
        // Makes sure that the example still uses a filter on a data file, without which the
        // compile below would prove less. It also stops the test when the example could not be
        // read, as program is then empty.
        QVERIFY(program.contains("DATA FILTER \"tone.wav\""));
        const QStringList lines =
            compile(installedSystemFolder(), QStringLiteral("1"),
                    QStringLiteral("-H%1;\n-I%2;\n")
                        .arg(installed(ConfiguredPaths::defaultFlashFilePaths).join(QLatin1Char(';')),
                             installed(ConfiguredPaths::defaultIncludePaths).join(QLatin1Char(';'))),
                    program);
        QVERIFY2(lines.contains(QStringLiteral("Total number of errors: 0")), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // The example's own makefile, with the system folder of the build in place of its
    // relative one, compiles into a run file that verifies.
    void blinkyExampleCompiles()
    {
        // The example is compiled in a folder of its own, so the run file does not land in the
        // source tree. The makefile is read, changed and written anew instead of copied, because
        // its system folder has to be replaced.
        QTemporaryDir dir;
        const QDir example(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky"));
        QVERIFY(QFile::copy(example.filePath("blinky.orv"), dir.filePath("blinky.orv")));
        QByteArray makefile = readFile(example.filePath("blinky.omf"));
        QVERIFY(ConsoleCompilerProcess::useInstalledSystemFolder(makefile));
        writeFile(dir.filePath("blinky.omf"), makefile);
        const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::run(dir.path(), {QStringLiteral("blinky.omf")});
        QVERIFY(result.exitCode != -1);
        const QString &output = result.output;
        // This output is one string and not a list of lines, so the check is for a part of the
        // text.
        QVERIFY2(output.contains(QStringLiteral("Total number of errors: 0")), qPrintable(output));
        RunFile::Contents contents;
        QString reason;
        QVERIFY2(RunFile::read(readFile(dir.filePath("blinky.ovr")), contents, &reason), qPrintable(reason));
        QCOMPARE(contents.sections.front().address, InstallationLayout::imageBase);
        QCOMPARE(contents.info.sectorSize, 65536u);
    }

    // A hand-written makefile of a later generation that leaves the flash window at its default
    // cannot place the installed system code: the message names the header-info file, the
    // address its code needs and the window the makefile gave, and blames no installed file.
    void makefileWithoutTheLaterGenerationsWindows_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("headerInfo");
        QTest::newRow("P") << "P"
                           << "ohinfo0.ohp";
        QTest::newRow("4") << "4"
                           << "ohinfo0.oh4";
    }
    void makefileWithoutTheLaterGenerationsWindows()
    {
        QFETCH(QString, letter);
        QFETCH(QString, headerInfo);
        const int generation = ModuleGenerations::fromMakefileLetter(letter.at(0).toLatin1());
        // The last argument leaves out the layout lines that compile() otherwise appends, which is
        // the whole difference from a compile that works.
        const QStringList lines = compile(installedSystemFolder(), letter, QString(), "TASK MAIN\r\nEND\r\n", false);
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY2(!lines.isEmpty() && !lines.contains(QStringLiteral("Total number of errors: 0")), qPrintable(all));
        QVERIFY2(systemFileMessages(lines).isEmpty(), qPrintable(all));
        const QStringList found = lines.filter(QStringLiteral("Error["));
        QCOMPARE(found.size(), 1);
        // The file is named with the path it was found under.
        QVERIFY2(found[0].contains(QStringLiteral("Error[6098]: [98] Module does not have enough space in the Standard-FLASH /")), qPrintable(found[0]));
        // The address and both window values appear in decimal: 4194304 is 0x400000 and 8388608 is
        // 0x800000. The slash in front of the file name requires that a folder was printed before
        // it.
        QVERIFY2(found[0].endsWith(QStringLiteral("/%1 %2( -eb4194304 -es8388608 )").arg(headerInfo).arg(InstallationLayout::imageBaseOf(generation))),
                 qPrintable(found[0]));
    }

    void damagedCopies_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("options");
        // Builds a change that stores one little-endian word at a byte offset of the descrambled
        // image. The offset is not checked, so the image must reach at least to at + 4. Both
        // values are captured by copy, since the change runs after this function has returned.
        auto putWord = [](int at, uint32_t value) {
            return [=](QByteArray &b) { qToLittleEndian<uint32_t>(value, b.data() + at); };
        };
        // The bit is flipped in the stored file after the resealing, so the seal no longer fits
        // the content. The next row has the same wrong size word under a fitting seal and expects
        // no message: that word alone does not make the compiler reject the file.
        QTest::newRow("bad checksum and size word") << "3" << Damage([=](const QDir &dir) {
            resealed("oac0100.oa3", putWord(4, 1000))(dir);
            QByteArray bytes = readFile(dir.filePath("oac0100.oa3"));
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x10);
            writeFile(dir.filePath("oac0100.oa3"), bytes);
        }) << "Error[6005]: [5] Orvan system file corrupted oac0100.oa3"
                                                    << QString();
        QTest::newRow("only the size word wrong") << "3" << resealed("oac0100.oa3", putWord(4, 1000)) << QString() << QString();
        QTest::newRow("wrong magic") << "P" << resealed("oac0100.oap", putWord(0, 0xC079AA12)) << "Error[6005]: [5] Orvan system file corrupted oac0100.oap" << QString();
        // The old file is removed first because QFile::copy does not overwrite. The image put in
        // its place is intact, so what is wrong is that it belongs to letter 1.
        QTest::newRow("image of another generation") << "2" << Damage([](const QDir &dir) {
            QFile::remove(dir.filePath("oac0100.oa2"));
            QFile::copy(dir.filePath("oac0100.oac"), dir.filePath("oac0100.oa2"));
        }) << "Error[6005]: [5] Orvan system file corrupted oac0100.oa2"
                                                     << QString();
        // Byte 64 + 12 = 76 lies in the second header, which starts at 64. The seal fits again, so
        // the answer is 6004 for the version and not 6005 for corruption.
        QTest::newRow("wrong format number") << "4" << resealed("oac0100.oa4", [](QByteArray &b) { b[64 + 12] = 2; })
                                             << "Error[6004]: [4] Orvan system file version invalid oac0100.oa4" << QString();
        // This change is made to the sealed bytes without resealing, as in the header-info rows
        // that cut the file.
        QTest::newRow("truncated") << "1" << Damage([](const QDir &dir) {
            const QByteArray bytes = readFile(dir.filePath("oac0100.oac"));
            writeFile(dir.filePath("oac0100.oac"), bytes.left(bytes.size() / 2));
        }) << "Error[6005]: [5] Orvan system file corrupted oac0100.oac"
                                   << QString();
        QTest::newRow("missing") << "1" << Damage([](const QDir &dir) { QFile::remove(dir.filePath("oac0100.oac")); })
                                 << "Error[6003]: [3] Orvan system file cannot be opened oac0100.oac" << QString();
        QTest::newRow("header-info file truncated") << "3" << Damage([](const QDir &dir) {
            const QByteArray bytes = readFile(dir.filePath("ohinfo0.oh3"));
            writeFile(dir.filePath("ohinfo0.oh3"), bytes.left(100));
        }) << "Error[6005]: [5] Orvan system file corrupted ohinfo0.oh3"
                                                    << QString();
        QTest::newRow("header-info file cut to a few bytes") << "1" << Damage([](const QDir &dir) {
            writeFile(dir.filePath("ohinfo0.ohi"), "\x01\x02");
        }) << "Error[6005]: [5] Orvan system file corrupted ohinfo0.ohi"
                                                             << QString();
        // Offset 8 + 4 * 14 = 64 is the word through which the verified-file test finds the
        // program identifier. The file is resealed with a bad address inside, and the expected
        // code is 6152, where a cut file gives 6005.
        QTest::newRow("header-info address outside the system code") << "P" << resealed("ohinfo0.ohp", putWord(8 + 4 * 14, 0xFFFFFF00))
                                                                     << "Error[6152]: [152] File is no current version or corrupted: ohinfo0.ohp" << QString();
        QTest::newRow("header-info header longer than the file") << "2" << resealed("ohinfo0.oh2", putWord(4, 0x7FFFFFF0))
                                                                 << "Error[6152]: [152] File is no current version or corrupted: ohinfo0.oh2" << QString();
        // Second-header words that would pad the program image far beyond any system file.
        const int second = 64;
        QTest::newRow("system area end far away") << "1" << resealed("oac0100.oac", putWord(second + 18, 0xF0000000))
                                                  << "Error[6005]: [5] Orvan system file corrupted oac0100.oac" << QString();
        QTest::newRow("padding end far away") << "1" << resealed("oac0100.oac", putWord(second + 26, 0xF0000000))
                                              << "Error[6005]: [5] Orvan system file corrupted oac0100.oac" << QString();
        // Writes the same word as the next row, at 64 + 22 = 86. The huge value is expected to
        // condemn the system file itself with 6005, while 0x10000 there leads to 6152 for the
        // second file, oac0100_.oa3. This is also the one row that passes an option.
        QTest::newRow("reserved second file far too large") << "3" << resealed("oac0100.oa3", putWord(second + 22, 0xF0000000))
                                                            << "Error[6005]: [5] Orvan system file corrupted oac0100.oa3"
                                                            << "-g\n";
        QTest::newRow("second file shorter than its size word") << "3" << resealed("oac0100.oa3", putWord(second + 22, 0x10000))
                                                                << "Error[6152]: [152] File is no current version or corrupted: oac0100_.oa3" << QString();
    }
    void damagedCopies()
    {
        QFETCH(QString, letter);
        QFETCH(Damage, damage);
        QFETCH(QString, message);
        QFETCH(QString, options);
        QTemporaryDir copy;
        // Each row damages a fresh copy, so the generated installation stays as it is for the
        // other tests.
        QVERIFY(InstalledSystemCopy::copyFiles(copy.path()));
        damage(QDir(copy.path()));
        const QDir work(m_dir.path());
        // The pattern fits prog.ovr but neither prog.orv nor prog.omf, so the source and the
        // makefile do not count as run files. Clearing old ones first lets the check at the end
        // show that this compile wrote none.
        const QStringList runFiles{QStringLiteral("prog.o?r")};
        for (const QString &name : work.entryList(runFiles))
            QVERIFY(QFile::remove(work.filePath(name)));
        const QStringList found = systemFileMessages(compile(copy.path(), letter, options));
        // A row with an empty message expects the damage to be accepted. In the others exactly one
        // system file message may appear, so a follow-up error about the same file fails the test.
        QCOMPARE(found.size(), message.isEmpty() ? 0 : 1);
        // Files found in the system folder are named with their path.
        if (!message.isEmpty()) {
            // remove() changes the string it is called on, so it works on a copy and found[0]
            // keeps its path for the failure text. Without the folder, the line can be compared
            // with a message that names just the file.
            QVERIFY2(QString(found[0]).remove(copy.path() + '/').endsWith(message), qPrintable(found[0]));
            QCOMPARE(work.entryList(runFiles), QStringList());
        }
    }
};

// The tests need an event loop and no windows, so this main creates a QCoreApplication and runs on
// machines without a display.
QTEST_GUILESS_MAIN(TestInstalledCompile)
#include "tst_installedcompile.moc"
