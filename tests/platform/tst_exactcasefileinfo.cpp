/*
 * Checks how a file name typed in the wrong letter case is matched to the one on disk.
 * initTestCase builds a small tree once, and the tests only look names up in it. Constructors,
 * setFile and correctedPath hand back the given name when there is no single match, whereas
 * existingFile answers with an empty string. The tree holds names that differ only in case, so it
 * needs a file system that tells them apart. Tests with relative paths change the working
 * directory of the process and must put it back.
 */
#include "platform/ExactCaseFileInfo.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TestExactCaseFileInfo : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Creates missing parent folders first, since opening a file for writing does not. The file
    // stays empty and is closed when the QFile goes out of scope. The function returns void
    // because QVERIFY leaves it with a plain return.
    void touch(const QString &relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        touch("Proj/Main.orv");
        touch("Proj/test[1].inc");
        touch("Proj/.Hidden.inc");
        // Two files differing only in case make any third spelling, such as Twin.inc, ambiguous.
        touch("Proj/twin.inc");
        touch("Proj/TWIN.inc");
        QVERIFY(QDir(m_dir.path()).mkpath("Proj/Sub"));
        // Only regular files count, reached through a link or not.
        touch("Proj/DATA.INC");
        QVERIFY(QDir(m_dir.path()).mkpath("Proj/Data.inc"));
        // The link target is relative and so is resolved from the folder of the link, Proj, not
        // from the working directory. The second link names a target that is never created.
        QVERIFY(QFile::link("twin.inc", m_dir.filePath("Proj/Linked.inc")));
        QVERIFY(QFile::link("nowhere.inc", m_dir.filePath("Proj/Dangling.inc")));
    }

    void correctsTheFileName_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        const QString root = m_dir.path();
        QTest::newRow("other case") << root + "/Proj/MAIN.ORV" << root + "/Proj/Main.orv";
        QTest::newRow("backslashes") << root + "\\Proj\\main.orv" << root + "/Proj/Main.orv";
        // The brackets must be compared as plain characters. Read as a wildcard pattern, [1] would
        // match a single 1 and look for test1.inc.
        QTest::newRow("brackets literal") << root + "/Proj/TEST[1].INC" << root + "/Proj/test[1].inc";
        QTest::newRow("exact name kept") << root + "/Proj/twin.inc" << root + "/Proj/twin.inc";
        // Both twin.inc and TWIN.inc match, and neither is preferred, so the given spelling is
        // kept.
        QTest::newRow("ambiguous unchanged") << root + "/Proj/Twin.inc" << root + "/Proj/Twin.inc";
        QTest::newRow("hidden unchanged") << root + "/Proj/.hidden.inc" << root + "/Proj/.hidden.inc";
        QTest::newRow("folder unchanged") << root + "/Proj/SUB" << root + "/Proj/SUB";
        QTest::newRow("missing unchanged") << root + "/Proj/none.orv" << root + "/Proj/none.orv";
        // Two entries match apart from case, the file DATA.INC and the folder Data.inc. The folder
        // does not count, which leaves one match.
        QTest::newRow("folder of another case ignored") << root + "/Proj/data.inc" << root + "/Proj/DATA.INC";
        QTest::newRow("link to a file") << root + "/Proj/LINKED.INC" << root + "/Proj/Linked.inc";
        QTest::newRow("dangling link unchanged") << root + "/Proj/dangling.inc" << root + "/Proj/dangling.inc";
        QTest::newRow("missing folder unchanged") << root + "/None/MAIN.ORV" << root + "/None/MAIN.ORV";
        // correctsTheFileName does not enter the temporary folder, so this path is taken from
        // wherever the test was started.
        QTest::newRow("relative unchanged") << "Proj/MAIN.ORV"
                                            << "Proj/MAIN.ORV";
    }

    void correctsTheFileName()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QCOMPARE(ExactCaseFileInfo(given).filePath(), expected);
        // An object built empty and set afterwards must correct the name just as the constructor
        // does.
        ExactCaseFileInfo info;
        info.setFile(given);
        QCOMPARE(info.filePath(), expected);
    }

    void existingFileTakesTheFileOrItsOneCaseMatch_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        const QString root = m_dir.path();
        QTest::newRow("exact file") << root + "/Proj/Main.orv" << root + "/Proj/Main.orv";
        QTest::newRow("other case") << root + "/Proj/MAIN.ORV" << root + "/Proj/Main.orv";
        QTest::newRow("relative stays relative") << "Proj/MAIN.ORV"
                                                 << "Proj/Main.orv";
        // A relative answer keeps its folder part as written, climb included; only the file name
        // changes. Absolute paths further down come back tidied, with "..", "." and doubled
        // separators removed.
        QTest::newRow("relative keeps its folder part") << "Proj/../Proj/main.orv"
                                                        << "Proj/../Proj/Main.orv";
        QTest::newRow("exact twin") << root + "/Proj/TWIN.inc" << root + "/Proj/TWIN.inc";
        QTest::newRow("ambiguous") << root + "/Proj/Twin.inc" << QString();
        QTest::newRow("hidden") << root + "/Proj/.hidden.inc" << QString();
        QTest::newRow("exact folder") << root + "/Proj/Sub" << QString();
        QTest::newRow("folder of another case") << root + "/Proj/SUB" << QString();
        // The exact name exists but is a folder, and that settles it: DATA.INC is not taken
        // instead. Spelled data.inc, as in the next row, the name hits nothing exactly and the
        // search finds DATA.INC.
        QTest::newRow("exact folder beside a file of another case") << root + "/Proj/Data.inc" << QString();
        QTest::newRow("file beside a folder of another case") << root + "/Proj/data.inc" << root + "/Proj/DATA.INC";
        QTest::newRow("exact link") << root + "/Proj/Linked.inc" << root + "/Proj/Linked.inc";
        QTest::newRow("link of another case") << root + "/Proj/LINKED.INC" << root + "/Proj/Linked.inc";
        QTest::newRow("exact dangling link") << root + "/Proj/Dangling.inc" << QString();
        QTest::newRow("dangling link of another case") << root + "/Proj/DANGLING.INC" << QString();
        QTest::newRow("missing") << root + "/Proj/none.orv" << QString();
        QTest::newRow("missing folder") << root + "/None/MAIN.ORV" << QString();
        QTest::newRow("absolute with a climb") << root + "/Proj/../Proj/main.orv" << root + "/Proj/Main.orv";
        QTest::newRow("absolute with a dot") << root + "/Proj/./main.orv" << root + "/Proj/Main.orv";
        QTest::newRow("absolute with a doubled separator") << root + "/Proj//main.orv" << root + "/Proj/Main.orv";
        // Only the last part of the path is matched without regard to case; a folder in another
        // case is not found.
        QTest::newRow("absolute folder of another case") << root + "/PROJ/Main.orv" << QString();
    }

    void existingFileTakesTheFileOrItsOneCaseMatch()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // The result is stored and the working directory restored before the comparison, since a
        // failing QCOMPARE returns at once and would leave later tests in the wrong directory.
        const QString found = ExactCaseFileInfo::existingFile(given);
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(found, expected);
    }

    // The path helpers that a compile uses give what the file informations give, for clean and
    // untidy, absolute and relative paths alike.
    void pathTextsAsTheFileInformationGivesThem_data()
    {
        QTest::addColumn<QString>("given");
        const QString root = m_dir.path();
        // The relative entries are read from inside Proj, where the test moves first: main.orv has
        // a match there, while Proj/MAIN.ORV names a folder that does not exist.
        const QStringList paths{root + "/Proj/MAIN.ORV", root + "/Proj/Main.orv", root + "/Proj/none.orv",
                                root + "/Proj/Twin.inc", root + "/Proj/dangling.inc", root + "/Proj/SUB",
                                root + "/Proj/../Proj/MAIN.ORV", root + "/Proj//main.orv", root + "/Proj/./main.orv",
                                root + "/Proj/", root + "/Proj/.", root + "/Proj/..", root + "\\Proj\\main.orv",
                                "/", "/tmp", "//tmp", "main.orv", "Proj/MAIN.ORV", "Proj/../Proj/main.orv",
                                "./Proj/main.orv", "Proj/", "..", "", "a\\b.orv", "..."};
        // The empty path gets a readable label, as its own text would leave the row without a
        // name.
        for (const QString &path : paths)
            QTest::newRow(qPrintable(path.isEmpty() ? QStringLiteral("(empty)") : path)) << path;
    }

    void pathTextsAsTheFileInformationGivesThem()
    {
        QFETCH(QString, given);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path() + "/Proj"));
        // Several comparisons follow and each may return early, so a guard restores the directory
        // on every way out. It holds its own copy of the old path.
        const auto restore = qScopeGuard([previous] { QDir::setCurrent(previous); });
        const ExactCaseFileInfo info(given);
        const QString corrected = ExactCaseFileInfo::correctedPath(given);
        QCOMPARE(corrected, info.filePath());
        QCOMPARE(nativeFilePathOf(corrected), nativeFilePath(info));
        QCOMPARE(nativePathOf(corrected), nativePath(info));
        QCOMPARE(fileNameInPath(corrected), info.fileName());
        // Unlike the line above, this takes the path before correction, so the helper must split
        // raw and untidy text just as QFileInfo does.
        QCOMPARE(fileNameInPath(given), QFileInfo(given).fileName());
        // Both sides depend on the working directory for relative paths, so this has to run while
        // the guard is still in force.
        QCOMPARE(absoluteFolderOf(given), QFileInfo(QDir::current(), given).absolutePath());
    }

    void otherConstructorsCorrectAlike()
    {
        const QString expected = m_dir.path() + "/Proj/Main.orv";
        QCOMPARE(ExactCaseFileInfo(QDir(m_dir.path() + "/Proj"), "main.ORV").absoluteFilePath(), expected);
        QCOMPARE(ExactCaseFileInfo(QFile(m_dir.path() + "/Proj/MAIN.orv")).filePath(), expected);
        // No folder named proj exists in lower case, so the path leads to the file only if
        // "proj/.." is removed as text before the disk is asked.
        QCOMPARE(ExactCaseFileInfo(QFileInfo(m_dir.path() + "/proj/../Proj/MAIN.orv")).fileName(), QString("Main.orv"));
        // Asks the disk through the corrected name; the spelling given does not exist there and
        // would not count as a file.
        QVERIFY(ExactCaseFileInfo(m_dir.path() + "/Proj/MAIN.ORV").isFile());
    }

    void nativePathsOfAbsoluteAndRelativeNames()
    {
        const QString root = m_dir.path();
        const ExactCaseFileInfo absolute(root + "/Proj/MAIN.ORV");
        QCOMPARE(nativeFilePath(absolute), root + "/Proj/Main.orv");
        QCOMPARE(nativePath(absolute), root + "/Proj");
        // The helpers also accept a plain QFileInfo, and for relative names they work on the text
        // alone: sub/file.inc is never created. A bare file name gives "." as its folder. The
        // expected texts use forward slashes, so they suit platforms where that is the native
        // separator.
        const QFileInfo relative("sub/file.inc");
        QCOMPARE(nativeFilePath(relative), QString("sub/file.inc"));
        QCOMPARE(nativePath(relative), QString("sub"));
        QCOMPARE(nativePath(QFileInfo("file.inc")), QString("."));
    }
};

QTEST_GUILESS_MAIN(TestExactCaseFileInfo)
#include "tst_exactcasefileinfo.moc"
