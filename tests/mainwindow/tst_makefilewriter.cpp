/*
 * Takes settings to a finished makefile and checks each stage between them. The settings hold
 * folders, sizes and a module type letter; moduleInfoFromCompilerOptions() turns the letter and
 * sizes into a memory layout, and makefileText() or writeMakeFile() turns that layout and the
 * folders into option lines. Tests that compare layouts take the text directly, while those about
 * replacing, refusing or leaving files work on disk. A slot whose name ends in _data fills the
 * rows for the slot of the same name, which then runs once per row. One temporary folder is shared
 * by several tests, so the names they expect to be missing must stay unused in it.
 */
#include "app/settings/IdeSettings.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/compile/MakefileWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The makefile the window writes before a compile, read back from disk and compared with texts
// written out here from the option letters the compiler understands.
class TestMakefileWriter : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, so whatever one test leaves here is still there for the
    // next. "missing", "nothing", "none" and "no/such" must not be created by a test, because
    // others count on their absence.
    QTemporaryDir m_dir;

    // The whole file as bytes, so that a comparison also notices a changed line end or a lost last
    // newline.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one: a comparison then
        // fails showing "<unreadable>" instead of an empty text.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // The value lines of a makefile (those that do not begin with "#"), in order.
    static QStringList valueLines(const QByteArray &text)
    {
        QStringList lines;
        // A text that ends with a newline gives one empty piece after the last split, which the
        // length test drops. "# -c to generate code\n-c\n" thus leaves the single entry "-c".
        for (const QByteArray &line : text.split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#'))
                lines << QString::fromUtf8(line);
        }
        return lines;
    }

    // Makes the folder below m_dir and returns its full path. Asking again for a folder that
    // exists does no harm, so tests may share names.
    QString folder(const QString &name)
    {
        QDir(m_dir.path()).mkpath(name);
        return m_dir.filePath(name);
    }

    // Settings that name existing folders, with one entry each that does not exist.
    IdeSettings settingsWithFolders()
    {
        IdeSettings settings;
        // The layout follows from this letter and the three sizes below. With T the program flash
        // ends at 4194304 + 1048576 = 5242880 and the RAM at 8388608 + 131072 = 8519680; the data
        // flash size appears nowhere in the text for this type.
        settings.moduleTypeChar = QLatin1Char('T');
        settings.ramSize = 131072;
        settings.programFlashSize = 1048576;
        settings.dataFlashSize = 262144;
        settings.maxErrors = 10;
        settings.maxWarnings = 20;
        settings.createDownloaderFile = true;
        settings.createTessaroFile = true;
        // The missing folder comes last here but first in includePaths, so dropping it is tried at
        // both ends of a list. The drivers have two existing folders to show that order is kept,
        // and the flash files have none, which leaves a bare "-H".
        settings.systemFilePaths = QStringList{folder(QStringLiteral("sys")), m_dir.filePath(QStringLiteral("missing"))};
        settings.deviceDriverPaths = QStringList{folder(QStringLiteral("drv1")), folder(QStringLiteral("drv2"))};
        settings.includePaths = QStringList{m_dir.filePath(QStringLiteral("nothing")), folder(QStringLiteral("inc"))};
        settings.flashFilePaths = QStringList{m_dir.filePath(QStringLiteral("nothing"))};
        return settings;
    }

private slots:
    // Qt Test runs this before the other slots and their data functions, and a failure here ends
    // the run, so the rest can build paths in m_dir without checking it again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void writesTheWholeMakefileForTheCompilerOptions()
    {
        IdeSettings settings = settingsWithFolders();
        ControlState control;
        MakefileWriter writer(settings, control);
        // No file of this name is created: the writer works from the name alone, and the makefile
        // lands beside it as prog.omf.
        const QString source = QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("prog.orv")));
        QString error;
        QVERIFY2(writer.writeMakeFile(source, writer.moduleInfoFromCompilerOptions(), error), qPrintable(error));

        const QByteArray root = QDir::toNativeSeparators(m_dir.path()).toUtf8();
        // Every path of the makefile, the filter folder's too, is written with "/".
        const QByteArray filter = QCoreApplication::applicationDirPath().toUtf8() + "/Filter";
        // Compared byte for byte, comment lines and their trailing blanks included. The values of
        // -es and -rs are the ends of their areas, not lengths. The lines for -Sb, -Ss, -ib and
        // -is stand as comments with no value below them, because type T has no such areas.
        const QByteArray expected = "# Makefile for OrvanBasic Compiler v6\n"
                                    "# -n[ORV filename]\n"
                                    "-n"
                                    + root + "/prog.orv\n"
                                             "# -v[Version]\n"
                                             "-v2\n"
                                             "# -m[OrvanModuleType]\n"
                                             "-m1\n"
                                             "# -eb[RomBaseAddress]\n"
                                             "-eb4194304\n"
                                             "# -es[FlashSize]\n"
                                             "-es5242880\n"
                                             "# -rb[RamBaseAddress]\n"
                                             "-rb8388608\n"
                                             "# -rs[RamSize]\n"
                                             "-rs8519680\n"
                                             "# -B[OrvanSystemPath;OrvanSystemPath;OrvanSystemPath;]  each path must end with ';' \n"
                                             "-B"
                                    + root + "/sys;\n"
                                             "# -I[IncludePath]\n"
                                             "-I"
                                    + root + "/inc;\n"
                                             "# -D[OrvanDeviceDriverPath]\n"
                                             "-D"
                                    + root + "/drv1;" + root + "/drv2;\n"
                                                               "# -H[FlashFilePath]\n"
                                                               "-H\n"
                                                               "# -T[FilterPath]\n"
                                                               "-T"
                                    + filter + "\n"
                                               "# -F[SectorSizeInBytes]\n"
                                               "-F65536\n"
                                               "# -u to create OVU file\n"
                                               "-u\n"
                                               "# -p to create OVC file\n"
                                               "-p\n"
                                               "# -Sb[SpiFlashBaseAddress]    only OrvanPlus! \n"
                                               "# -Ss[SpiFlashSize]           only OrvanPlus!\n"
                                               "# -ib[InternFlashBaseAddress] only OrvanPlus!\n"
                                               "# -is[InternFlashSize]        only OrvanPlus!\n"
                                               "# -L to keep OIP file\n"
                                               "# -ME Max Error Count\n"
                                               "-ME10\n"
                                               "# -MW Max Warning Count\n"
                                               "-MW20\n"
                                               "# -c to generate code\n"
                                               "-c\n";
        QCOMPARE(read(m_dir.filePath(QStringLiteral("prog.omf"))), expected);
        // Writing the makefile also leaves the two folder lists in the control state, in the same
        // form as in the file: existing folders only, each closed by ";".
        QCOMPARE(control.systemFilePaths, QString::fromUtf8(root + "/sys;"));
        QCOMPARE(control.deviceDriverPaths, QString::fromUtf8(root + "/drv1;" + root + "/drv2;"));

        // The next compile rewrites the file whole: options switched off leave nothing behind.
        settings.createDownloaderFile = false;
        // The writer was built before these changes and is used again, so this part passes only if
        // it reads the caller's settings at each call. A writer that kept its own copy would still
        // put out "-u", "-p" and the include folder.
        settings.createTessaroFile = false;
        settings.includePaths = QStringList{m_dir.filePath(QStringLiteral("nothing"))};
        QVERIFY(writer.writeMakeFile(source, writer.moduleInfoFromCompilerOptions(), error));
        QByteArray shorter = expected;
        // Each pattern ends with the newline, so only the value line goes and the comment above
        // it, such as "# -u to create OVU file", stays. An include list without an existing folder
        // is written as "-I;", unlike the flash file list, which leaves a bare "-H".
        shorter.replace("-u\n", "").replace("-p\n", "").replace("-I" + root + "/inc;\n", "-I;\n");
        QCOMPARE(read(m_dir.filePath(QStringLiteral("prog.omf"))), shorter);
    }

    void moduleLayoutByTypeCharacter_data()
    {
        QTest::addColumn<QChar>("type");
        QTest::addColumn<QStringList>("values");
        // The four extra lines of the types G, g, P, p, e and i. -Ss is the start of the data
        // flash plus its size, 2684354560 + 262144 = 2684616704; the area of -ib and -is is 524288
        // bytes long and does not depend on the sizes set in the test.
        const QStringList plus = {QStringLiteral("-Sb2684354560"), QStringLiteral("-Ss2684616704"),
                                  QStringLiteral("-ib134742016"), QStringLiteral("-is135266304")};
        // Puts the six values that all types share in the order of the makefile, since the lists
        // are compared with their order.
        const auto row = [](const char *m, const char *eb, const char *es, const char *rb, const char *rs, const char *f) {
            return QStringList{QLatin1String(m), QLatin1String(eb), QLatin1String(es),
                               QLatin1String(rb), QLatin1String(rs), QLatin1String(f)};
        };
        // RAM 131072, program flash 1048576, data flash 262144 in every row.
        QTest::newRow("T") << QChar('T') << row("-m1", "-eb4194304", "-es5242880", "-rb8388608", "-rs8519680", "-F65536");
        QTest::newRow("t") << QChar('t') << row("-m1", "-eb4194304", "-es5242880", "-rb8388608", "-rs8519680", "-F65536");
        QTest::newRow("S") << QChar('S') << row("-m2", "-eb4194304", "-es5242880", "-rb8388608", "-rs8519680", "-F65536");
        // The one type here with a sector size of 131072. Its flash ends at 134479872 + 1048576 =
        // 135528448 and its RAM at 1610612736 + 131072 = 1610743808.
        QTest::newRow("Q") << QChar('Q')
                           << row("-m3", "-eb134479872", "-es135528448", "-rb1610612736", "-rs1610743808", "-F131072");
        QTest::newRow("G") << QChar('G')
                           << row("-m4", "-eb2415919104", "-es2416967680", "-rb3221225472", "-rs3221356544", "-F65536")
                                  + plus;
        // The small letter gives the same layout as G. This holds for t and p too but not for q,
        // so letter case cannot simply be ignored for all types.
        QTest::newRow("g") << QChar('g')
                           << row("-m4", "-eb2415919104", "-es2416967680", "-rb3221225472", "-rs3221356544", "-F65536")
                                  + plus;
        // Four letters share one layout and are all written as "-mP", the only module value here
        // that is a letter and not a digit.
        for (const char *type : {"P", "p", "e", "i"})
            QTest::newRow(type) << QChar(QLatin1Char(type[0]))
                                << row("-mP", "-eb2415919104", "-es2416967680", "-rb3221225472", "-rs3221356544",
                                       "-F65536")
                                       + plus;
        // An unknown type keeps the first generation's layout under the letter 0.
        QTest::newRow("unknown") << QChar('x')
                                 << row("-m0", "-eb4194304", "-es5242880", "-rb8388608", "-rs8519680", "-F65536");
        // Folding the case before the lookup would turn this into the layout of Q, with other
        // addresses and twice the sector size.
        QTest::newRow("lower-case q is unknown")
            << QChar('q') << row("-m0", "-eb4194304", "-es5242880", "-rb8388608", "-rs8519680", "-F65536");
    }

    void moduleLayoutByTypeCharacter()
    {
        QFETCH(QChar, type);
        QFETCH(QStringList, values);
        IdeSettings settings;
        settings.moduleTypeChar = type;
        // These must stay equal to the sizes from which the ends in the data rows were worked out;
        // a change here makes every row fail.
        settings.ramSize = 131072;
        settings.programFlashSize = 1048576;
        settings.dataFlashSize = 262144;
        ControlState control;
        MakefileWriter writer(settings, control);
        const QStringList lines = valueLines(writer.makefileText(QStringLiteral("/p.orv"), writer.moduleInfoFromCompilerOptions()));
        QStringList layout;
        for (const QString &line : lines) {
            // Picks out the layout lines by option letter. Case matters: "-ME10" is no "-m" line.
            // The class after the letters takes capitals as well as digits, or "-mP" would be
            // lost. Being static, the pattern is compiled once for all lines and rows.
            static const QRegularExpression layoutLine(QStringLiteral("^-(m|eb|es|rb|rs|F|Sb|Ss|ib|is)[0-9A-Z]"));
            if (layoutLine.match(line).hasMatch())
                layout << line;
        }
        QCOMPARE(layout, values);
    }

    // A module read from the connected module is written as it is; the ends of its areas are
    // 32-bit sums that wrap as the module's addresses do.
    void connectedModuleAreasWrap()
    {
        // Left at their defaults, since the layout comes from the module filled in below and not
        // from moduleInfoFromCompilerOptions().
        IdeSettings settings;
        ControlState control;
        MakefileWriter writer(settings, control);
        ModuleInfo module;
        module.typeChar = QLatin1Char('P');
        // Base plus size is 0x110000000, one bit more than 32 bits hold. What remains is
        // 0x10000000, the 268435456 expected for -es, so the end lies below the start of
        // 4026531840.
        module.programFlashBase = 0xF0000000;
        module.programFlashSize = 0x20000000;
        module.ramBase = 0xC0000000;
        module.ramSize = 0x100000;
        module.flashSectorSize = 4096;
        // This area ends exactly at the top of the address space: 0xA0000000 + 0x60000000 leaves 0
        // in 32 bits, hence "-Ss0". A sum in 64 bits would give 4294967296.
        module.dataFlashBase = 0xA0000000;
        module.dataFlashSize = 0x60000000;
        // An area that does not wrap, as a counterpart: 0x08080000 + 0x80000 = 0x08100000, which
        // is 135266304.
        module.auxAreaBase = 0x08080000;
        module.auxAreaSize = 0x80000;
        const QStringList lines = valueLines(writer.makefileText(QStringLiteral("/p.orv"), module));
        QVERIFY2(lines.contains(QStringLiteral("-eb4026531840")), qPrintable(lines.join(' ')));
        QVERIFY(lines.contains(QStringLiteral("-es268435456")));
        QVERIFY(lines.contains(QStringLiteral("-rs3222274048")));
        QVERIFY(lines.contains(QStringLiteral("-F4096")));
        QVERIFY(lines.contains(QStringLiteral("-Ss0")));
        QVERIFY(lines.contains(QStringLiteral("-is135266304")));
    }

    // The suffix is matched in any letter case and replaced by a lower-case ".omf", while the rest
    // of the path keeps its case.
    void makefilePathReplacesOnlyTheSuffix_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("makefile");
        QTest::newRow("plain") << "/home/u/prog.orv"
                               << "/home/u/prog.omf";
        QTest::newRow("upper-case suffix") << "/home/u/PROG.ORV"
                                           << "/home/u/PROG.omf";
        // A replacement of every ".orv" would rename the two folders as well and send the makefile
        // to a folder that is not there.
        QTest::newRow(".orv in a folder name") << "/home/u/old.orv/x.orv.d/prog.Orv"
                                               << "/home/u/old.orv/x.orv.d/prog.omf";
        QTest::newRow(".orv inside the name") << "/home/u/a.orv.b.orv"
                                              << "/home/u/a.orv.b.omf";
    }

    void makefilePathReplacesOnlyTheSuffix()
    {
        QFETCH(QString, source);
        QFETCH(QString, makefile);
        QCOMPARE(MakefileWriter::makefilePath(source), makefile);
    }

    // "@RootDir" in any letter case is the program folder; a folder that does not exist is
    // dropped without a word.
    void folderListExpandsTheProgramFolder()
    {
        const QString program = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
        // The program folder comes out twice, so equal entries are not merged. The middle entry
        // expands to a folder that does not exist and leaves no empty place between the two.
        QCOMPARE(MakefileWriter::folderListText({QStringLiteral("@ROOTDIR"), QStringLiteral("@rootdir\\no-such-folder"),
                                                 QStringLiteral("@rootDIR")}),
                 program + QLatin1Char(';') + program + QLatin1Char(';'));
        // With no folder left the text is empty, without even a ";". An empty entry must be
        // dropped too and not taken for the current folder.
        QCOMPARE(MakefileWriter::folderListText({QString(), m_dir.filePath(QStringLiteral("none"))}), QString());
    }

    // A makefile that cannot be written is reported, and what was there stays as it was.
    void unwritableMakefileIsReportedAndLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("occupied");
        // An empty second column means that nothing stands at the makefile's path; the write fails
        // because the folder around it is missing.
        QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("no/such/prog.orv")) << QString();
        QTest::newRow("a folder in its place") << m_dir.filePath(QStringLiteral("taken.orv"))
                                               << m_dir.filePath(QStringLiteral("taken.omf"));
    }

    void unwritableMakefileIsReportedAndLeavesTheOldFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, occupied);
        if (!occupied.isEmpty()) {
            QVERIFY(QDir().mkpath(occupied));
            // A file inside makes the folder non-empty, so it cannot be removed or replaced as an
            // empty one could. Finding it again at the end shows that the folder is still the same
            // one.
            QFile keep(occupied + QStringLiteral("/keep"));
            QVERIFY(keep.open(QIODevice::WriteOnly));
        }
        IdeSettings settings;
        ControlState control;
        MakefileWriter writer(settings, control);
        QString error;
        QVERIFY(!writer.writeMakeFile(source, writer.moduleInfoFromCompilerOptions(), error));
        // Only the presence of a reason is checked, not its wording.
        QVERIFY(!error.isEmpty());
        if (!occupied.isEmpty()) {
            QVERIFY(QFileInfo(occupied).isDir());
            QVERIFY(QFileInfo::exists(occupied + QStringLiteral("/keep")));
        }
    }

    // A folder of somebody else's may hold a link of the makefile's name: a new makefile takes
    // the link's place, and what it points to stays as it was. A named pipe is no file to
    // replace: refused with the reason, and it stays.
    void makefileNeverGoesThroughALink_data()
    {
        QTest::addColumn<QString>("planted"); // "link:" and what it points to, or what stands there
        QTest::addColumn<bool>("written");
        QTest::newRow("link to a file of the user's") << "link:file" << true;
        QTest::newRow("link to a write-protected file") << "link:protected" << true;
        QTest::newRow("link to a folder") << "link:folder" << true;
        QTest::newRow("dangling link") << "link:missing" << true;
        QTest::newRow("named pipe") << "pipe" << false;
    }

    void makefileNeverGoesThroughALink()
    {
        // Each row gets a temporary folder of its own, because every row uses the names x.omf and
        // victim.
        QFETCH(QString, planted);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("x.orv"));
        const QString makefile = dir.filePath(QStringLiteral("x.omf"));
        const QString victim = dir.filePath(QStringLiteral("victim"));
        // The last field after a colon: "link:file" gives "file", and "pipe", which has no colon,
        // gives itself. For "missing" neither branch below creates anything, and that leaves the
        // link dangling.
        const QString kind = planted.section(QLatin1Char(':'), -1);
        if (kind == QLatin1String("file") || kind == QLatin1String("protected")) {
            QFile file(victim);
            // The text is 11 bytes long, so a short write already fails here and not later as a
            // changed file.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the user's\n") == 11);
            file.close();
            // Read-only for the owner, so it can still be compared afterwards. The makefile must
            // be written all the same, since replacing the link needs rights on the folder and not
            // on the file it points to.
            if (kind == QLatin1String("protected"))
                QVERIFY(file.setPermissions(QFile::ReadOwner));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(victim));
        }
        // Empty for the link rows, which chooses between making a link and making a pipe at the
        // makefile's path.
        const QString pipe = planted.startsWith(QLatin1String("link:")) ? QString() : makefile;
        if (pipe.isEmpty())
            QVERIFY(QFile::link(victim, makefile));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        IdeSettings settings;
        ControlState control;
        MakefileWriter writer(settings, control);
        QString error;
        QCOMPARE(writer.writeMakeFile(source, writer.moduleInfoFromCompilerOptions(), error), written);
        if (kind == QLatin1String("file") || kind == QLatin1String("protected"))
            QCOMPARE(read(victim), QByteArray("the user's\n"));
        else if (kind == QLatin1String("folder"))
            QCOMPARE(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
        else if (kind == QLatin1String("missing"))
            QVERIFY(!QFileInfo::exists(victim));
        // The link test comes before the reading, because reading follows links: the right first
        // line alone would not show that the makefile is a file of its own.
        if (written) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(!QFileInfo(makefile).isSymLink());
            QVERIFY(read(makefile).startsWith("# Makefile for OrvanBasic Compiler v6\n"));
        } else {
            // The pipe is looked at but not read: opening a named pipe for reading waits until
            // something opens it for writing, and the test would hang.
            QCOMPARE(error, QStringLiteral("it is not a regular file"));
            QVERIFY(!QFileInfo(makefile).isFile());
        }
        // Whether the write succeeded or was refused, no partly written file may stay. Hidden
        // names are listed too, so one that begins with a dot would also be found.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Which names a makefile line holds as they are: a control character would end the line or
    // change what the compiler reads.
    void namesThatFitInALine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        QTest::newRow("plain") << "/home/u/prog.orv" << true;
        // Blanks, quotes and letters outside ASCII stand in the line unescaped, so none of them is
        // a reason to refuse a name.
        QTest::newRow("blanks, umlaut, quote") << QString::fromUtf8("/home/u/M\xc3\xbcll \"1\" x.orv") << true;
        // U+2028 separates lines in Unicode but is not a control character, and its three bytes in
        // UTF-8 hold no line feed, so the makefile line stays whole.
        QTest::newRow("line separator character") << QString::fromUtf8("/home/u/a\xe2\x80\xa8.orv") << true;
        // Written as it is, this name would end its line after "x" and start a new one with
        // "-c.orv", which reads like an option.
        QTest::newRow("line feed") << "/home/u/x\n-c.orv" << false;
        QTest::newRow("carriage return") << "/home/u/x\r.orv" << false;
        QTest::newRow("tab") << "/home/u/x\t.orv" << false;
        QTest::newRow("escape") << "/home/u/x\x1b[31m.orv" << false;
        QTest::newRow("delete") << "/home/u/x\x7f.orv" << false;
        // U+0085 lies in the second range of control characters, 0x80 to 0x9F, so a test for codes
        // below 0x20 and for 0x7F would miss it.
        QTest::newRow("next line (C1)") << QString::fromUtf8("/home/u/x\xc2\x85.orv") << false;
    }

    void namesThatFitInALine()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        QCOMPARE(MakefileWriter::fitsInLine(name), fits);
        // A source of such a name gets no makefile, and a folder of such a name is no entry of
        // a folder list.
        QTemporaryDir dir;
        // Takes only the last part of the name without its suffix, as /home/u need not exist.
        // "/home/u/x\n-c.orv" gives "x\n-c", so the control character is carried into the
        // temporary folder.
        const QString folderName = QFileInfo(name).completeBaseName();
        const QString source = dir.filePath(folderName + QStringLiteral(".orv"));
        IdeSettings settings;
        ControlState control;
        MakefileWriter writer(settings, control);
        QString error;
        QCOMPARE(writer.writeMakeFile(source, writer.moduleInfoFromCompilerOptions(), error), fits);
        // A refused name must leave no file behind, besides making the call return false.
        QCOMPARE(QFileInfo::exists(dir.filePath(folderName + QStringLiteral(".omf"))), fits);
        if (!fits)
            QCOMPARE(error, QStringLiteral("the name of the source file holds a line break or another control character"));
        const QString folder = dir.filePath(folderName);
        // The folder really exists, so when it is missing from the list the reason can only be its
        // name.
        QVERIFY(QDir().mkpath(folder));
        // The second entry is a plain folder and must come through in every row, which shows that
        // a refused name drops its own entry and not the whole list.
        QCOMPARE(MakefileWriter::folderListText({folder, dir.path()}),
                 (fits ? folder + QLatin1Char(';') : QString()) + dir.path() + QLatin1Char(';'));
    }
};

// Sets up an application object without a window system, which applicationDirPath() needs. The
// .moc file is included below because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMakefileWriter)
#include "tst_makefilewriter.moc"
