/*
 * Runs a preprocessor over small source files and checks how it resolves include and path
 * directives. Tests write their sources and include files through a PreprocessorFixture, run one
 * main file, then compare the output lines, the line records and the messages the fixture
 * gathered. The two tests of the include tree build the Preprocessor themselves, because they need
 * its root item after the run. Messages are told apart by a number: type 1 yields the warnings,
 * type 2 the errors, and type 3 entries name the files being processed. Files must be written
 * before the run, since the directives are resolved against real folders on disk.
 */
#include "PreprocessorFixture.h"

#include <QStandardItem>

#include <sys/stat.h>

namespace {

struct Segment
{
    QString name;
    int firstLine;
    // Inclusive, so a run with lastLine = firstLine - 1 holds no lines. The closing entry with the
    // empty name has -1 here.
    int lastLine;
    // Number of lines of this file that were used up before the run starts, its include lines
    // among them; 0 when the file is entered from its top.
    int lineOffset;
    bool operator==(const Segment &o) const
    {
        return name == o.name && firstLine == o.firstLine && lastLine == o.lastLine && lineOffset == o.lineOffset;
    }
};

// Copies the fixture's records into comparable values. The folder is cut from each name, so the
// expected lists can use bare file names.
QList<Segment> segments(const PreprocessorFixture &f)
{
    QList<Segment> list;
    for (const IncludeFileRecord &record : f.records)
        list.append({QFileInfo(QString::fromLatin1(record.name)).fileName(),
                     record.firstLine, record.lastLine, record.lineOffset});
    return list;
}

} // namespace

// Lets QTest carry the type, and lists of it, through addColumn and QFETCH.
Q_DECLARE_METATYPE(Segment)

QT_BEGIN_NAMESPACE
namespace QTest {
template <>
char *toString(const Segment &s)
{
    // QTest frees the returned text with delete[], so it has to be a copy made with qstrdup.
    return qstrdup(QString("{%1, %2, %3, %4}").arg(s.name).arg(s.firstLine).arg(s.lastLine).arg(s.lineOffset).toUtf8());
}
} // namespace QTest
QT_END_NAMESPACE

class TestPreprocessorIncludes : public QObject
{
    Q_OBJECT
private slots:
    void recordsTraceEveryLine_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QList<Segment>>("expected");
        // The closing entry starts one past the last output line: three lines give 4.
        QTest::newRow("plain") << QByteArray("A\nB\nC") << QList<Segment>{{"s.orv", 1, 3, 0}, {"", 4, -1, 0}};
        QTest::newRow("line end at end") << QByteArray("A\nB\nC\n") << QList<Segment>{{"s.orv", 1, 4, 0}, {"", 5, -1, 0}};
        QTest::newRow("include in middle")
            << QByteArray("A\n#INCLUDE two.inc\nC")
            << QList<Segment>{{"s.orv", 1, 2, 0}, {"two.inc", 3, 4, 0}, {"s.orv", 5, 5, 2}, {"", 6, -1, 0}};
        QTest::newRow("include on last line")
            << QByteArray("A\n#INCLUDE two.inc")
            << QList<Segment>{{"s.orv", 1, 2, 0}, {"two.inc", 3, 4, 0}, {"s.orv", 5, 4, 2}, {"", 5, -1, 0}};
        // The second inclusion maps to the lines of the file itself, not beyond its end.
        QTest::newRow("included twice")
            << QByteArray("#INCLUDE two.inc\n#INCLUDE two.inc\n")
            << QList<Segment>{{"s.orv", 1, 1, 0}, {"two.inc", 2, 3, 0}, {"s.orv", 4, 4, 1}, {"two.inc", 5, 6, 0}, {"s.orv", 7, 7, 2}, {"", 8, -1, 0}};
    }

    void recordsTraceEveryLine()
    {
        QFETCH(QByteArray, source);
        QFETCH(QList<Segment>, expected);
        PreprocessorFixture f;
        f.write("s.orv", source);
        f.write("two.inc", "X\nY");
        const QStringList lines = f.run("s.orv");
        QCOMPARE(f.errors, 0);
        QCOMPARE(segments(f), expected);
        // Ties the records to the real output: the closing entry's first line less one must be the
        // number of lines, or the records would leave lines untraced or run past the end.
        QCOMPARE(lines.size(), expected.last().firstLine - 1);
    }

    // Each include here needs a different rule: backslashes and other letter case, a file beside
    // the including one, a project path, the main file's folder ahead of the include path, and an
    // absolute name.
    void findsIncludesInSearchOrder()
    {
        PreprocessorFixture f;
        f.write("proj/Main.orv", "#INCLUDE \"Lib Dir\\Common.INC\"\n"
                                 "#INCLUDE sub\\helper.inc\n"
                                 "#PROJECT_PATH \"../shared;;\\extra/;../shared\" ' two of them\n"
                                 "#INCLUDE shared.inc\n"
                                 "#INCLUDE inpath.inc\n"
                                 "#INCLUDE \""
                                     + f.path("abs.inc").toUtf8() + "\"\n");
        f.write("proj/Lib Dir/common.inc", "common");
        // near.inc lies in proj/sub and not beside Main.orv, so it is found from the folder of the
        // file that includes it.
        f.write("proj/sub/helper.inc", "#INCLUDE near.inc");
        f.write("proj/sub/near.inc", "near");
        // The file itself is never included; writing it makes the folder that the project path
        // names.
        f.write("proj/extra/x", "");
        f.write("shared/shared.inc", "shared");
        // The same name exists in two places with different text, so the output shows which one
        // won.
        f.write("proj/inpath.inc", "beside");
        f.write("inc/inpath.inc", "from include path");
        f.write("abs.inc", "absolute");
        const QStringList lines = f.run("proj/Main.orv", 10, {f.path("inc")});
        QCOMPARE(f.errors, 0);
        // Directive lines leave empty lines in the output. Without them, the text of the included
        // files remains, in order of inclusion.
        QStringList kept = lines;
        kept.removeAll(QString());
        QCOMPARE(kept, (QStringList{"common", "near", "shared", "beside", "absolute"}));
        // The message gives the file's name as spelled on disk, common.inc, not Common.INC as the
        // source has it.
        QCOMPARE(f.ofType(3).at(1).file, f.path("proj/Lib Dir/common.inc"));
    }

    // Names of files and folders in a source follow the rule of the file system's names: bytes
    // that are valid UTF-8 are UTF-8, else Windows-1252; a source with a byte-order mark says
    // its encoding itself. The files are named in UTF-8, as this system names them.
    void namesOutsideAscii_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("included");
        // The literal is split because a hex escape takes in all hex digits that follow it: the f
        // of "f.inc" would otherwise become part of \xbc.
        QTest::newRow("UTF-8 without mark") << QByteArray("#INCLUDE \"Pr\xc3\xbc"
                                                          "f.inc\"\n")
                                            << "umlaut";
        QTest::newRow("Windows-1252") << QByteArray("#INCLUDE \"Pr\xfc"
                                                    "f.inc\"\n")
                                      << "umlaut";
        QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf#INCLUDE \"Pr\xc3\xbc"
                                                       "f.inc\"\n")
                                         << "umlaut";
        QTest::newRow("euro sign in UTF-8") << QByteArray("#INCLUDE \"\xe2\x82\xac.inc\"\n") << "euro";
        // Byte 80 alone is not valid UTF-8. It is the euro sign in Windows-1252 but a control
        // character in Latin-1, so this row tells the two apart.
        QTest::newRow("euro sign in Windows-1252") << QByteArray("#INCLUDE \"\x80.inc\"\n") << "euro";
        QTest::newRow("project path in UTF-8") << QByteArray("#PROJECT_PATH \"Geb\xc3\xa4ude\"\n#INCLUDE tief.inc\n") << "deep";
        QTest::newRow("project path in Windows-1252") << QByteArray("#PROJECT_PATH \"Geb\xe4ude\"\n#INCLUDE tief.inc\n") << "deep";
    }

    void namesOutsideAscii()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, included);
        PreprocessorFixture f;
        f.write(QString::fromUtf8("Pr\xc3\xbc"
                                  "f.inc"),
                "umlaut");
        f.write(QString::fromUtf8("\xe2\x82\xac.inc"), "euro");
        f.write(QString::fromUtf8("Geb\xc3\xa4ude/tief.inc"), "deep");
        f.write("n.orv", source);
        QStringList lines = f.run("n.orv");
        // Checked ahead of the count so that a failure here points at the error messages.
        QCOMPARE(f.ofType(2).size(), 0);
        QCOMPARE(f.errors, 0);
        lines.removeAll(QString());
        QCOMPARE(lines, QStringList{included});
    }

    void includeErrors_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << QByteArray("#INCLUDE ' nothing") << "Error: Filename is missing";
        QTest::newRow("two words") << QByteArray("#INCLUDE a.inc b.inc") << "Error: Too many arguments after #include";
        QTest::newRow("missing") << QByteArray("#INCLUDE \"gone.inc\"") << "Error: No such file or directory: gone.inc";
        QTest::newRow("folder") << QByteArray("#INCLUDE dir") << "Error: Can't open dir";
        // The message repeats the directive in the spelling of the source, here in mixed case.
        QTest::newRow("path unquoted") << QByteArray("#Project_Path ../x") << "Error: #Project_Path :Path needs to be in quotes";
        QTest::newRow("path missing") << QByteArray("#PROJECT_PATH_DYN") << "Error: Missing argument after #PROJECT_PATH_DYN";
    }

    void includeErrors()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        PreprocessorFixture f;
        // Makes dir exist as a folder; otherwise the "folder" row would meet the error for a
        // missing file instead.
        f.write("dir/x", "");
        f.write("e.orv", source);
        f.run("e.orv");
        QCOMPARE(f.errors, 1);
        QCOMPARE(f.ofType(2).first().text, message);
        QCOMPARE(f.ofType(2).first().line, 1);
    }

    // a.inc and b.inc include each other without end, so the nesting limit is what stops the run.
    // A failed run gives no output lines.
    void includeCycleEndsAtTheNestingLimit()
    {
        PreprocessorFixture f;
        f.write("loop.orv", "#INCLUDE a.inc\n");
        f.write("a.inc", "' a\n#INCLUDE b.inc\n");
        f.write("b.inc", "#INCLUDE a.inc\n");
        QVERIFY(f.run("loop.orv").isEmpty());
        QCOMPARE(f.errors, 1);
        const QList<PreprocessorMessage> errors = f.ofType(2);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().text, QString("Error: Maximum nesting level for include files exceeded"));
        // Files 2 to 40 alternate a.inc and b.inc; the 40th (a.inc) holds the failing line.
        QCOMPARE(errors.first().file, f.path("a.inc"));
        QCOMPARE(errors.first().line, 2);
        QCOMPARE(f.ofType(3).size(), 41);
    }

    void projectPathsClimbAndWarn()
    {
        PreprocessorFixture f;
        // From a/b/c the first entry climbs two levels to a/lib, where libfile.inc lies. The
        // second has more steps up than there are folders above the file, which gives a warning
        // and not an error.
        f.write("a/b/c/p.orv", "#PROJECT_PATH \"..\\..\\lib;../../../../../../../../../../../../../../../../../../x\"\n"
                               "#PROJECT_PATH_DYN \"sub\"\n"
                               "#PROJECT_PATH_DYN \"/abs\"\n"
                               "#PROJECT_PATH \"nowhere\"\n"
                               "#INCLUDE libfile.inc\n");
        // A dynamic project path is relative to the file that holds it.
        f.write("a/lib/libfile.inc", "lib\n#PROJECT_PATH_DYN \"deep;../../../../../../../../../../../../../../../../../../y\"\n"
                                     "#INCLUDE d.inc\n");
        f.write("a/lib/deep/d.inc", "deep");
        // Gives the "sub" path a real folder, so it adds no warning to the four expected below.
        f.write("a/b/c/sub/x", "");
        QStringList lines = f.run("a/b/c/p.orv");
        QCOMPARE(f.errors, 0);
        lines.removeAll(QString());
        QCOMPARE(lines, (QStringList{"lib", "deep"}));
        const QList<PreprocessorMessage> warnings = f.ofType(1);
        QCOMPARE(warnings.size(), 4);
        QVERIFY(warnings.at(0).text.startsWith("Cannot go up so far from ORV file: ../../../"));
        QCOMPARE(warnings.at(1).text, QString("Path /abs is not valid or does not exist"));
        // The relative name is reported as the full path it was resolved to, starting from the
        // folder of p.orv.
        QCOMPARE(warnings.at(2).text, "Path " + f.path("a/b/c/nowhere") + " is not valid or does not exist");
        // The wording differs from the first warning: a dynamic path is measured from the file
        // that holds it, here libfile.inc.
        QVERIFY(warnings.at(3).text.startsWith("Cannot go up so far from actual file: ../../../"));
        QCOMPARE(warnings.at(3).file, f.path("a/lib/libfile.inc"));
        QCOMPARE(warnings.at(3).line, 2);
    }

    void treeMarksDoubtfulIncludes()
    {
        PreprocessorFixture f;
        f.write("t.orv", "#INCLUDE one.inc\n#INCLUDE one.inc\n#INCLUDE two.inc\n#INCLUDE sub/one.inc\n");
        f.write("one.inc", "");
        f.write("two.inc", "#INCLUDE one.inc\n");
        f.write("sub/one.inc", "");
        Preprocessor preprocessor(nullptr, 10, QString(), nullptr, 31);
        f.connect(preprocessor);
        QCOMPARE(preprocessor.preprocess(f.path("t.orv"), 10, nullptr), 0);
        const QList<PreprocessorMessage> warnings = f.ofType(1);
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(warnings.at(0).text, QString("one.inc: This file is already included"));
        QCOMPARE(warnings.at(0).line, 2);
        QCOMPARE(warnings.at(1).text, QString("one.inc: This filename is not unique"));

        std::unique_ptr<QStandardItem> root(preprocessor.takeRootItem());
        QVERIFY(root);
        // The first call hands the tree over to the caller, which must delete it; a second call
        // gives null.
        QVERIFY(!preprocessor.takeRootItem());
        QCOMPARE(root->rowCount(), 4);
        QCOMPARE(root->child(1)->data(Qt::ToolTipRole).toString(), QString("Warning: This file is already included"));
        QCOMPARE(root->child(1)->data(Qt::StatusTipRole).toString(), QString("Warning"));
        QCOMPARE(root->child(2)->child(0)->text(), QString("one.inc"));
        // The same one.inc under a different parent, two.inc, carries no warning.
        QVERIFY(!root->child(2)->child(0)->data(Qt::ToolTipRole).isValid());
        QCOMPARE(root->child(3)->data(IncludeFileTree::PathRole).toString(), f.path("sub/one.inc"));
        QCOMPARE(preprocessor.searchPathList().first(), f.path(""));
    }

    // An include that names a named pipe or a device is refused unopened, and it stays out of the
    // include tree, whose files the environment reads and searches; an include before it stays.
    void refusedIncludesStayOutOfTheTree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("named pipe") << "pipe.inc";
        QTest::newRow("device") << "/dev/null";
    }

    void refusedIncludesStayOutOfTheTree()
    {
        QFETCH(QString, name);
        PreprocessorFixture f;
        f.write("t.orv", "#INCLUDE one.inc\n#INCLUDE \"" + name.toUtf8() + "\"\n");
        f.write("one.inc", "");
        // Opening a pipe for reading normally blocks until a writer appears, so a preprocessor
        // that opened this one could hang the test.
        QCOMPARE(mkfifo(QFile::encodeName(f.path("pipe.inc")).constData(), 0600), 0);
        Preprocessor preprocessor(nullptr, 10, QString(), nullptr, 31);
        f.connect(preprocessor);
        QCOMPARE(preprocessor.preprocess(f.path("t.orv"), 10, nullptr), 1);
        const QList<PreprocessorMessage> errors = f.ofType(2);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).text, "Error: Not a regular file (a named pipe or a device): " + name);
        QCOMPARE(errors.at(0).line, 2);

        // The tree can be taken after a run with errors too, and holds what was included before
        // the refused line.
        std::unique_ptr<QStandardItem> root(preprocessor.takeRootItem());
        QVERIFY(root);
        QCOMPARE(root->rowCount(), 1);
        QCOMPARE(root->child(0)->text(), QString("one.inc"));
    }
};

// No GUI application is needed, as the tree items are used as plain data. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPreprocessorIncludes)
#include "tst_preprocessorincludes.moc"
