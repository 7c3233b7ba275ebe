/*
 * Tests how file names are resolved: lookups along directory lists, relative and absolute paths,
 * free file names and driver extensions. The lookups take their lists and the source directory
 * from global state, mainly the options in compilerState(), so a test sets what it needs before
 * the call. Names are passed by reference and rewritten in place, and the tests compare them
 * afterwards. The files to be found are empty ones in a temporary tree made once before the first
 * test; in the tables @ stands for its root.
 */
#include "common/CompilerState.h"
#include "driver/OrvanCompiler.h"
#include "sysfiles/SearchPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSearchPaths : public QObject
{
    Q_OBJECT
private:
    // The directory and all files in it are removed together with the test object.
    QTemporaryDir m_dir;
    QByteArray m_root;

    // Creates an empty file and the folders above it, as QFile does not create missing folders.
    void touch(const QString &relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void setSource(const QByteArray &directory)
    {
        // The folder of this name serves as the source directory; main.oip itself is not created.
        compilerState().options.intermediateName = directory + "/main.oip";
    }

private slots:
    void initTestCase()
    {
        m_root = m_dir.path().toLatin1();
        // oac0100.oac lies in both src and sys/new, so a lookup shows which place comes first.
        // data.bin lies in src/lib and lib but not in src itself, and sys/old, which the tables
        // name, does not exist.
        touch("src/oac0100.oac");
        touch("src/lib/data.bin");
        touch("lib/data.bin");
        touch("sys/new/oac0100.oac");
        touch("sys/new/ohinfo0.oh2");
        touch("sys/Mixed/OhInfo0.OH3");
        touch("drivers/disp.odd");
        touch("flash/logo.bmp");
        touch("u/PICTURE.BMP");
        touch("u/PICTUR0.BMP");
        touch("u/A.BMP");
        touch("u/PICTURE");
    }

    void lookup_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("listFirst");
        QTest::addColumn<QByteArray>("systemPaths");
        QTest::addColumn<QByteArray>("found");
        // The first entry does not exist and is passed over, and the semicolon at the end does no
        // harm.
        QTest::newRow("second list entry") << QByteArray("ohinfo0.oh2") << 1 << true << QByteArray("@/sys/old;@/sys/new;") << QByteArray("@/sys/new/ohinfo0.oh2");
        QTest::newRow("backslashes in the list") << QByteArray("ohinfo0.oh2") << 1 << true << QByteArray("@\\sys\\old; @\\sys\\new") << QByteArray("@/sys/new/ohinfo0.oh2");
        QTest::newRow("source directory wins without listFirst") << QByteArray("oac0100.oac") << 1 << false << QByteArray("@/sys/new") << QByteArray("@/src/oac0100.oac");
        QTest::newRow("list wins with listFirst") << QByteArray("oac0100.oac") << 1 << true << QByteArray("@/sys/new") << QByteArray("@/sys/new/oac0100.oac");
        // Relative entries start from the source directory, so lib means src/lib although the root
        // has a lib with a file of the same name. The parent entry in the next row reaches that
        // one.
        QTest::newRow("relative entry below the source") << QByteArray("data.bin") << 1 << true << QByteArray("lib") << QByteArray("@/src/lib/data.bin");
        QTest::newRow("parent entry") << QByteArray("data.bin") << 1 << true << QByteArray("..\\lib") << QByteArray("@/lib/data.bin");
        QTest::newRow("tabs inside an entry are left out") << QByteArray("ohinfo0.oh2") << 1 << true << QByteArray("@/sys/\tnew") << QByteArray("@/sys/new/ohinfo0.oh2");
        // The name matches in spite of its case, and the result has the spelling found on disk.
        QTest::newRow("other letter case on disk") << QByteArray("ohinfo0.oh3") << 1 << true << QByteArray("@/sys/Mixed") << QByteArray("@/sys/Mixed/OhInfo0.OH3");
        QTest::newRow("driver directory") << QByteArray("disp.odd") << 4 << true << QByteArray() << QByteArray("@/drivers/disp.odd");
        QTest::newRow("absolute name is not searched") << QByteArray("@/flash/logo.bmp") << 1 << false << QByteArray("@/sys/new") << QByteArray("@/flash/logo.bmp");
        QTest::newRow("missing") << QByteArray("absent.oac") << 1 << false << QByteArray("@/sys/new;@/sys/old") << QByteArray();
        QTest::newRow("absolute and missing") << QByteArray("@/flash/none.bmp") << 1 << false << QByteArray() << QByteArray();
        // sys/new does hold the file, but that list belongs to kind 1, and the source directory
        // has no such file either.
        QTest::newRow("unknown kind has no list") << QByteArray("ohinfo0.oh2") << 2 << true << QByteArray("@/sys/new") << QByteArray();
    }
    void lookup()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, kind);
        QFETCH(bool, listFirst);
        QFETCH(QByteArray, systemPaths);
        QFETCH(QByteArray, found);
        name.replace('@', m_root);
        found.replace('@', m_root);
        setSource(m_root + "/src");
        compilerState().options.systemPaths = systemPaths.replace('@', m_root);
        compilerState().options.driverDirectory = m_root + "/drivers";
        // Kept for the rows that find nothing: a failed lookup must leave the name as it was.
        const QByteArray before = name;
        QCOMPARE(findFileInSearchPaths(name, kind, listFirst), found.isEmpty() ? 0 : 1);
        QCOMPARE(name, found.isEmpty() ? before : found);
    }

    // data.bin exists in the two lib folders, which are not listed here, so it must not be found;
    // logo.bmp is reached through the include directory. That list is global and is emptied at the
    // end, or later lookups would search it too.
    void dataFilesSearchFlashDirectoryThenIncludeDirectories()
    {
        setSource(m_root + "/src");
        compilerState().options.flashFileDirectory = QByteArray();
        setIncludeDirectoryList({QString::fromLatin1(m_root + "/flash")});
        QByteArray name("data.bin");
        // The empty flash-file entry stands for the source directory, which has no data.bin.
        QCOMPARE(findFileInSearchPaths(name, DataFilesKind, false), 0);
        name = "logo.bmp";
        QCOMPARE(findFileInSearchPaths(name, DataFilesKind, false), 1);
        QCOMPARE(name, m_root + "/flash/logo.bmp");
        setIncludeDirectoryList({});
    }

    // With no folder in intermediateName, relative entries start from absoluteSourceDirectory:
    // ../sys/new seen from src is sys/new below the root. The option is cleared at the end because
    // it outlives the test.
    void sourceWithoutFolderResolvesAgainstItsAbsoluteDirectory()
    {
        compilerState().options.intermediateName = "main.oip";
        compilerState().options.absoluteSourceDirectory = m_root + "/src";
        compilerState().options.systemPaths = "../sys/new;";
        QByteArray name("ohinfo0.oh2");
        QCOMPARE(findFileInSearchPaths(name, SystemPathsKind, true), 1);
        QCOMPARE(name, m_root + "/sys/new/ohinfo0.oh2");
        compilerState().options.absoluteSourceDirectory.clear();
    }

    // Runs a whole job to show that the -I directory is still in the global include list
    // afterwards and that a data file lookup goes through it. The outcome of run() is not checked,
    // only the list and the lookup.
    void compileHandsThePreprocessorDirectoriesToDataFileLookups()
    {
        // This also makes the job folder, without which opening the source and the makefile for
        // writing would fail.
        touch("job/prog.orv");
        touch("job/inc/wave.raw");
        QFile source(m_dir.filePath("job/prog.orv"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("TASK MAIN\r\nEND\r\n");
        // Closing writes out buffered text, so it has to happen before the job reads the file; the
        // same goes for the makefile.
        source.close();
        QFile makefile(m_dir.filePath("job/prog.omf"));
        QVERIFY(makefile.open(QIODevice::WriteOnly));
        // ORVAN_PROGRAM_DIR has to be a string literal, as it is joined with the literals beside
        // it at compile time.
        makefile.write("-n" + m_root + "/job/prog.orv\n-I" + m_root + "/job/inc;\n-B" ORVAN_PROGRAM_DIR "/Bin;\n");
        makefile.close();
        OrvanCompiler job(makefile.fileName(), nullptr, OrvanCompiler::englishLanguage);
        job.run();
        QVERIFY(includeDirectoryList().contains(m_root + "/job/inc"));
        QByteArray name("wave.raw");
        QCOMPARE(findFileInSearchPaths(name, DataFilesKind, false), 1);
        QVERIFY(name.endsWith("/job/inc/wave.raw"));
    }

    void resolveRelative_data()
    {
        QTest::addColumn<QByteArray>("directory");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("plain") << QByteArray("lib/") << QByteArray("/a/b/c") << QByteArray("/a/b/c/lib/");
        QTest::newRow("two levels up") << QByteArray("..\\..\\x\\") << QByteArray("/a/b/c") << QByteArray("/a\\x\\");
        QTest::newRow("more levels than the base has") << QByteArray("../../../../x/") << QByteArray("/a/b") << QByteArray("/x/");
        QTest::newRow("absolute stays") << QByteArray("/abs/") << QByteArray("/a") << QByteArray("/abs/");
    }
    // Each leading .. takes one folder off the base, and the rest is added with its separators as
    // written: two levels up from /a/b/c leave /a, followed by the backslash form of x. Going up
    // further than the base has folders ends at the root.
    void resolveRelative()
    {
        QFETCH(QByteArray, directory);
        QFETCH(QByteArray, base);
        resolveRelativeDirectory(directory, base);
        QTEST(directory, "result");
    }

    void absolutePaths_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("names keep their case: the file system tells them apart") << QByteArray("x.inc") << QByteArray("/Work/Src/x.inc");
        QTest::newRow("relative with a folder stays relative") << QByteArray("sub\\x.inc") << QByteArray("sub\\x.inc");
        QTest::newRow("parent") << QByteArray("..\\inc\\x.inc") << QByteArray("/Work\\inc\\x.inc");
        QTest::newRow("absolute stays") << QByteArray("/work/My.Proj/main.orv") << QByteArray("/work/My.Proj/main.orv");
    }
    // A bare name gets the source directory in front, and a leading .. is resolved against it. A
    // name with some other folder stays relative, yet the call returns 1 there too, so the result
    // does not tell whether the path is now absolute.
    void absolutePaths()
    {
        QFETCH(QByteArray, name);
        setSource("/Work/Src");
        QCOMPARE(makeAbsolutePath(name), 1);
        QTEST(name, "result");
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("unique");
        QTest::newRow("free name stays") << QByteArray("@/u/FREE.BMP") << 0 << QByteArray("@/u/FREE.BMP");
        // PICTURE.BMP and PICTUR0.BMP both exist, so the counter reaches 1. It replaces the end of
        // the base name, which keeps its length.
        QTest::newRow("last characters become the counter") << QByteArray("@/u/PICTURE.BMP") << 1 << QByteArray("@/u/PICTUR1.BMP");
        QTest::newRow("one-character base name") << QByteArray("@/u/A.BMP") << 1 << QByteArray("@/u/0.BMP");
        // Nothing but PICTURE is taken here: PICTUR0.BMP is another name than PICTUR0, so the
        // counter can stay at 0.
        QTest::newRow("no extension") << QByteArray("@/u/PICTURE") << 1 << QByteArray("@/u/PICTUR0");
    }
    void uniqueNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, unique);
        name.replace('@', m_root);
        QTEST(makeUniqueFileName(name), "result");
        QCOMPARE(name, unique.replace('@', m_root));
    }

    // A caller naming many files after one name goes on from the counter after the one it
    // took last, skipping the numbered names it has tried; the free name itself stays free.
    void uniqueNamesFromACounter_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<quint64>("counter");
        QTest::addColumn<QByteArray>("unique");
        QTest::addColumn<quint64>("next");
        QTest::newRow("from the start") << QByteArray("@/u/PICTURE.BMP") << quint64(0) << QByteArray("@/u/PICTUR1.BMP") << quint64(2);
        // PICTUR1.BMP is still free on disk, so it is the counter alone that makes the search
        // start at 2.
        QTest::newRow("goes on") << QByteArray("@/u/PICTURE.BMP") << quint64(2) << QByteArray("@/u/PICTUR2.BMP") << quint64(3);
        // A counter with two digits takes the place of two characters: PICTURE becomes PICTU12.
        QTest::newRow("past ten") << QByteArray("@/u/PICTURE.BMP") << quint64(12) << QByteArray("@/u/PICTU12.BMP") << quint64(13);
        QTest::newRow("free name keeps the counter") << QByteArray("@/u/FREE.BMP") << quint64(7) << QByteArray("@/u/FREE.BMP") << quint64(7);
    }
    void uniqueNamesFromACounter()
    {
        QFETCH(QByteArray, name);
        QFETCH(quint64, counter);
        QFETCH(QByteArray, unique);
        QFETCH(quint64, next);
        name.replace('@', m_root);
        // The counter comes back one past the number used, ready for the next call; if the name is
        // free it is left alone.
        makeUniqueFileName(name, &counter);
        QCOMPARE(name, unique.replace('@', m_root));
        QCOMPARE(counter, next);
    }

    void driverExtension_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("renamed");
        QTest::newRow("generation 3") << 3 << QByteArray("disp.bin") << 1 << QByteArray("disp.od3");
        QTest::newRow("generation 4") << 4 << QByteArray("disp") << 0 << QByteArray("disp");
        QTest::newRow("generation 4 with dot") << 4 << QByteArray("d.x.y") << 1 << QByteArray("d.x.odp");
        QTest::newRow("dot only in a folder") << 1 << QByteArray("my.dir/disp") << 0 << QByteArray("my.dir/disp");
    }
    // The text after the last dot gives way to the driver extension of the generation set in the
    // options: d.x.y becomes d.x.odp for generation 4. With no dot in the file name itself the
    // name stays and the result is 0; a dot in a folder does not count.
    void driverExtension()
    {
        QFETCH(int, generation);
        QFETCH(QByteArray, name);
        compilerState().options.generation = quint8(generation);
        QTEST(setDriverExtension(name), "result");
        QTEST(name, "renamed");
        // The generation is global too, so it is set back to 1 for whatever runs next.
        compilerState().options.generation = 1;
    }
};

QTEST_GUILESS_MAIN(TestSearchPaths)
#include "tst_searchpaths.moc"
