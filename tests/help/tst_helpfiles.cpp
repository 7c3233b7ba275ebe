/*
 * Tests the readers of the help contents and the keyword index, and the building of page addresses
 * from references. The reader tests write XML into a temporary folder, read it back through
 * ContentsFile or KeywordIndex and compare a flattened text form with the expected string. The
 * limits on nesting, entities and size are checked on both readers with files that differ only at
 * the limit or far beyond it. A refused file shows as an empty result, the same as a missing one.
 */
#include "help/ContentsFile.h"
#include "help/HelpPageUrl.h"
#include "help/KeywordIndex.h"
#include "help/XmlDocumentFile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A null entry stands for a file that does not exist.
QString writeFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    // Null and empty differ here: QByteArray() creates no file, while QByteArray("") is not null
    // and creates one of zero bytes.
    if (content.isNull())
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// Flattens a tree into one line, so that a single comparison covers names, references, order and
// nesting. Siblings are parted by a space and children stand in brackets: A with the child A1,
// followed by B, gives "A=a.html[A1=a.html#one] B=b.html". An empty list gives an empty string.
QString describe(const QList<ContentsNode> &nodes)
{
    QStringList parts;
    for (const ContentsNode &node : nodes) {
        QString text = node.name + QLatin1Char('=') + node.ref;
        if (!node.children.isEmpty())
            text += QLatin1Char('[') + describe(node.children) + QLatin1Char(']');
        parts.append(text);
    }
    return parts.join(QLatin1Char(' '));
}

// Builds a single chain of depth nodes, each the only child of the one before. The root element
// comes on top, so the document is depth + 1 levels deep.
QByteArray nested(int depth)
{
    QByteArray xml = "<c>";
    for (int i = 0; i < depth; ++i)
        xml += "<node name=\"n" + QByteArray::number(i) + "\" ref=\"r\">";
    for (int i = 0; i < depth; ++i)
        xml += "</node>";
    return xml + "</c>";
}

} // namespace

class TestHelpFiles : public QObject
{
    Q_OBJECT

private slots:
    void keywordIndex_data();
    void keywordIndex();
    void referenceOfEmptyOrUnknownKey();
    void contents_data();
    void contents();
    void deepContentsAreCut();
    void filesNestedBeyondTheLimitAreRefused_data();
    void filesNestedBeyondTheLimitAreRefused();
    void filesDeclaringEntitiesAreRefused_data();
    void filesDeclaringEntitiesAreRefused();
    void filesTooLargeAreRefused_data();
    void filesTooLargeAreRefused();
    void pageUrl_data();
    void pageUrl();
};

void TestHelpFiles::keywordIndex_data()
{
    QTest::addColumn<QByteArray>("functions");
    QTest::addColumn<QByteArray>("drivers");
    QTest::addColumn<QString>("expected"); // key=ref pairs in key order

    // Null, so writeFixture leaves the file out and the index is loaded from a path where nothing
    // exists.
    const QByteArray none;
    // Code unit order puts WAITX before WAIT_NEXT, because "X" (0x58) is less than "_" (0x5F); a
    // locale-aware sort could swap them. The keys are sorted after upper-casing, so "Abs" and
    // "print" take their places as ABS and PRINT.
    QTest::newRow("plain entries, sorted by code unit")
        << QByteArray("<k><keyword name=\"print\" ref=\"help/p.html\"/><keyword name=\"WAIT_NEXT\" ref=\"w.html#a\"/>"
                      "<keyword name=\"WAITX\" ref=\"x.html\"/><keyword name=\"Abs\" ref=\"a.html\"/></k>")
        << none << "ABS=a.html PRINT=help/p.html WAITX=x.html WAIT_NEXT=w.html#a";
    QTest::newRow("later entry of the same key wins")
        << QByteArray("<k><keyword name=\"Print\" ref=\"one.html\"/><keyword name=\"PRINT\" ref=\"two.html\"/></k>")
        << none << "PRINT=two.html";
    QTest::newRow("drivers file overrides functions file")
        << QByteArray("<f><keyword name=\"GET\" ref=\"f.html\"/><keyword name=\"PUT\" ref=\"p.html\"/></f>")
        << QByteArray("<d><keyword name=\"get\" ref=\"d.html\"/></d>") << "GET=d.html PUT=p.html";
    // An entry counts when it is a direct child of the root and its element is spelled exactly
    // "keyword". The root's own name does not matter, as the varying roots of these rows show.
    QTest::newRow("nested, foreign and capitalised elements are ignored")
        << QByteArray("<any><group><keyword name=\"DEEP\" ref=\"d.html\"/></group><Keyword name=\"CAP\" ref=\"c.html\"/>"
                      "<entry name=\"OTHER\" ref=\"o.html\"/>text<!-- c --><keyword name=\"TOP\" ref=\"t.html\"/></any>")
        << none << "TOP=t.html";
    QTest::newRow("entries without name or reference are skipped")
        << QByteArray("<k><keyword ref=\"a.html\"/><keyword name=\"B\"/><keyword name=\"\" ref=\"c.html\"/>"
                      "<keyword name=\"D\" ref=\"\"/><keyword name=\"E\" ref=\"e.html\"/></k>")
        << none << "E=e.html";
    // The root is never closed. Entry A is complete before the error is met, yet it must not reach
    // the index: a broken file adds nothing, and the next load still works.
    QTest::newRow("malformed functions file, drivers still read")
        << QByteArray("<k><keyword name=\"A\" ref=\"a.html\"/>") << QByteArray("<d><keyword name=\"B\" ref=\"b.html\"/></d>")
        << "B=b.html";
    QTest::newRow("empty functions file, missing drivers file") << QByteArray("") << none << "";
    QTest::newRow("both files missing") << none << none << "";
    // The length is given because the data starts with a zero byte; taken as a C string it would
    // be empty, and the row would repeat the empty file.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe<\x01", 5) << QByteArray("<<>>") << "";
    // Upper-casing can lengthen a key: the sharp s becomes "SS", so six characters turn into
    // seven. The reference is kept as written, with its escape and its space.
    QTest::newRow("non-ASCII and spaces kept, upper-cased")
        << QByteArray("<k><keyword name=\"gr\xc3\xbc\xc3\x9f e\" ref=\"help/%C3%BC b.html\"/></k>") << none
        << QString::fromUtf8("GR\xc3\x9c\x53S E=help/%C3%BC b.html");
}

void TestHelpFiles::keywordIndex()
{
    QFETCH(QByteArray, functions);
    QFETCH(QByteArray, drivers);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    KeywordIndex index;
    // Both files go into the same index, and the order matters: a later load replaces the
    // reference of a key already there. With the two calls swapped, GET would lead to f.html in
    // the row on overriding.
    index.load(writeFixture(dir, "orvanidefunctions.xml", functions));
    index.load(writeFixture(dir, "orvanidedrivers.xml", drivers));

    QStringList pairs;
    for (const QString &key : index.keywords())
        pairs.append(key + QLatin1Char('=') + index.reference(key));
    QCOMPARE(pairs.join(QLatin1Char(' ')), expected);
}

void TestHelpFiles::referenceOfEmptyOrUnknownKey()
{
    QTemporaryDir dir;
    KeywordIndex index;
    index.load(writeFixture(dir, "k.xml", "<k><keyword name=\"PRINT\" ref=\"p.html\"/></k>"));
    QCOMPARE(index.reference("PRINT"), QString("p.html"));
    // Lookup does not fold case. The index holds upper-case keys, so a caller has to upper-case
    // the word before asking; an unknown key gives an empty reference, not an error.
    QCOMPARE(index.reference("print"), QString());
    QCOMPARE(index.reference("NOPE"), QString());
    QCOMPARE(index.reference(QString()), QString());
}

void TestHelpFiles::contents_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nested tree in document order")
        << QByteArray("<toc><node name=\"Start\" ref=\"help/index.html\"><node name=\"A\" ref=\"a.html\">"
                      "<node name=\"A1\" ref=\"a.html#one\"/></node><node name=\"B\" ref=\"b.html\"/></node>"
                      "<node name=\"C\" ref=\"c.html\"/></toc>")
        << "Start=help/index.html[A=a.html[A1=a.html#one] B=b.html] C=c.html";
    // Y has both attributes, but it goes with its skipped parent instead of moving up a level.
    // Reading carries on with the sibling Z.
    QTest::newRow("node without ref hides its children")
        << QByteArray("<toc><node name=\"X\"><node name=\"Y\" ref=\"y.html\"/></node><node name=\"Z\" ref=\"z.html\"/></toc>")
        << "Z=z.html";
    QTest::newRow("node with empty name hides its children")
        << QByteArray("<toc><node name=\"\" ref=\"x.html\"><node name=\"Y\" ref=\"y.html\"/></node></toc>") << "";
    // Foreign elements are passed over together with what they hold: G is a proper node but sits
    // inside a group, so it is not listed. Inside K the item is dropped while K itself stays.
    QTest::newRow("capital Node and foreign elements are not entries")
        << QByteArray("<toc><Node name=\"N\" ref=\"n.html\"/><group><node name=\"G\" ref=\"g.html\"/></group>"
                      "<node name=\"K\" ref=\"k.html\"><item name=\"I\" ref=\"i.html\"/></node></toc>")
        << "K=k.html";
    QTest::newRow("duplicate names both kept")
        << QByteArray("<toc><node name=\"D\" ref=\"one.html\"/><node name=\"D\" ref=\"two.html\"/></toc>")
        << "D=one.html D=two.html";
    // Node A is read before the mismatched end tag is reached; the result must still be empty, not
    // the part that came first.
    QTest::newRow("malformed file") << QByteArray("<toc><node name=\"A\" ref=\"a.html\"></toc>") << "";
    QTest::newRow("empty file") << QByteArray("") << "";
    QTest::newRow("missing file") << QByteArray() << "";
    QTest::newRow("root only") << QByteArray("<whatever/>") << "";
}

void TestHelpFiles::contents()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(describe(ContentsFile::read(writeFixture(dir, "orvanidecontents.xml", xml))), expected);
}

void TestHelpFiles::deepContentsAreCut()
{
    QTemporaryDir dir;
    // With the root, 255 nodes make 256 levels, the deepest document that is still read. The file
    // is therefore accepted, and what the test sees is the cut of the tree, not a refusal.
    const QList<ContentsNode> nodes = ContentsFile::read(writeFixture(dir, "deep.xml", nested(255)));
    int depth = 0;
    // Following the first child is enough, since the fixture holds one node per level. The walk
    // ends at the first empty list, which also covers a result without nodes.
    for (const QList<ContentsNode> *level = &nodes; !level->isEmpty(); level = &level->first().children)
        ++depth;
    // Of the 255 nested nodes the upper 64 remain; the root element is not among them.
    QCOMPARE(depth, 64);
}

void TestHelpFiles::filesNestedBeyondTheLimitAreRefused_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("read");
    // These two rows pin the limit from both sides; the root element counts as the first level.
    QTest::newRow("256 levels") << 256 << true;
    QTest::newRow("257 levels") << 257 << false;
    // The parser's recursion overflowed the stack of the viewer.
    QTest::newRow("30000 levels") << 30000 << false;
}

// A file nested deeper than the limit is refused whole, before the parser sees it, as a broken
// one is: neither contents nor index come from it.
void TestHelpFiles::filesNestedBeyondTheLimitAreRefused()
{
    QFETCH(int, depth);
    QFETCH(bool, read);
    QTemporaryDir dir;
    // Two levels are already taken by the root and by the element around the filler, so 256 leaves
    // 254 nested elements and 257 leaves 255.
    const QByteArray inner = QByteArray("<a>").repeated(depth - 2) + QByteArray("</a>").repeated(depth - 2);
    const QList<ContentsNode> nodes = ContentsFile::read(
        writeFixture(dir, "contents.xml", "<c><node name=\"Top\" ref=\"top.html\">" + inner + "</node></c>"));
    // The filler elements are not nodes, so an accepted file shows Top without brackets however
    // deep it goes.
    QCOMPARE(describe(nodes), read ? QStringLiteral("Top=top.html") : QString());
    KeywordIndex index;
    // The keyword stands before the deep part. A reader that stopped at the limit, rather than
    // refusing the file beforehand, could already have taken it in.
    index.load(writeFixture(dir, "index.xml", "<k><keyword name=\"Print\" ref=\"print.html\"/><x>" + inner + "</x></k>"));
    QCOMPARE(index.keywords(), read ? QStringList{QStringLiteral("PRINT")} : QStringList());
}

void TestHelpFiles::filesDeclaringEntitiesAreRefused_data()
{
    QTest::addColumn<QByteArray>("declarations");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");
    // The predefined reference and the character reference declare nothing, so a document type
    // with an empty declaration part does not get a file refused.
    QTest::newRow("document type without declarations") << QByteArray() << QByteArray("&lt;&#65;") << true;
    // The readers' limit is on one entity's size: this one took them 36 s and 2.4 GB.
    QTest::newRow("one entity used 100000 times") << "<!ENTITY e \"" + QByteArray(3000, 'x') + "\">"
                                                  << QByteArray("&e;").repeated(100000) << false;
    // The entity is declared but not used, and the text is empty: the declaration alone must be
    // enough for a refusal.
    QTest::newRow("parameter entity") << QByteArray("<!ENTITY % p \"x\">") << QByteArray() << false;
}

// No help file declares an entity: a file that does is refused whole, before the parser sees
// it, as a broken one is.
void TestHelpFiles::filesDeclaringEntitiesAreRefused()
{
    QFETCH(QByteArray, declarations);
    QFETCH(QByteArray, text);
    QFETCH(bool, read);
    QTemporaryDir dir;
    // Without declarations this gives "<!DOCTYPE c []>". The same line heads the index file, whose
    // root is k; the row that is read shows that the differing name does no harm.
    const QByteArray type = "<!DOCTYPE c [" + declarations + "]>\n";
    const QList<ContentsNode> nodes = ContentsFile::read(
        writeFixture(dir, "contents.xml", type + "<c><node name=\"Top\" ref=\"top.html\">" + text + "</node></c>"));
    QCOMPARE(describe(nodes), read ? QStringLiteral("Top=top.html") : QString());
    KeywordIndex index;
    index.load(writeFixture(dir, "index.xml", type + "<k><keyword name=\"Print\" ref=\"print.html\"/><x>" + text + "</x></k>"));
    QCOMPARE(index.keywords(), read ? QStringList{QStringLiteral("PRINT")} : QStringList());
}

void TestHelpFiles::filesTooLargeAreRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<bool>("read");
    // The limit is inclusive: a file of exactly this size is read, and the next row adds a single
    // byte.
    QTest::newRow("as large as a help file may be") << largestXmlDocument << false << true;
    QTest::newRow("a byte larger") << largestXmlDocument + 1 << false << false;
    // Takes no room on the disk; read whole, it was more than the viewer can hold.
    QTest::newRow("3 GB") << (qint64(3) << 30) << true << false;
}

// A file larger than any help file is refused unread, as a broken one is: neither contents nor
// index come from it.
void TestHelpFiles::filesTooLargeAreRefused()
{
    QFETCH(qint64, size);
    QFETCH(bool, sparse);
    QFETCH(bool, read);
    QTemporaryDir dir;
    // Writes a file of exactly size bytes: the head, then spaces, then the tail. The head opens an
    // XML comment and the tail closes it, so the filling adds to the size but not to the contents
    // or the index.
    const auto write = [&](const QString &name, const QByteArray &head, const QByteArray &tail) {
        QFile file(dir.filePath(name));
        const qint64 filled = size - head.size() - tail.size();
        if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        // A sparse file is grown by resize and gets neither spaces nor tail. This branch also
        // keeps int(filled) away from the 3 GB row, whose 3221225472 bytes are beyond the range of
        // a 32-bit int.
        if (sparse ? !file.resize(size) : file.write(QByteArray(int(filled), ' ') + tail) != filled + tail.size())
            qFatal("cannot fill %s", qPrintable(file.fileName()));
        // Leaving the lambda destroys the QFile, which flushes and closes it, so the readers find
        // the whole file under the returned name.
        return file.fileName();
    };
    const QList<ContentsNode> nodes = ContentsFile::read(write("contents.xml", "<c><node name=\"Top\" ref=\"top.html\"/><!--", "--></c>"));
    QCOMPARE(describe(nodes), read ? QStringLiteral("Top=top.html") : QString());
    KeywordIndex index;
    index.load(write("index.xml", "<k><keyword name=\"Print\" ref=\"print.html\"/><!--", "--></k>"));
    QCOMPARE(index.keywords(), read ? QStringList{QStringLiteral("PRINT")} : QStringList());
}

void TestHelpFiles::pageUrl_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("localFile");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("query");

    // The reference brings its own "help/" folder, so the name appears twice when the program
    // folder is called help as well.
    QTest::newRow("plain") << "/opt/orvan/help"
                           << "help/a.html"
                           << "/opt/orvan/help/help/a.html"
                           << ""
                           << "";
    QTest::newRow("anchor") << "/p"
                            << "help/a.html#GET"
                            << "/p/help/a.html"
                            << "GET"
                            << "";
    QTest::newRow("query and anchor") << "/p"
                                      << "help/a.html?x=1#n"
                                      << "/p/help/a.html"
                                      << "n"
                                      << "x=1";
    // "%25" stands for a percent sign, so one decoding gives "%41" in the file name. A second one
    // would turn that into "A" and lead to the wrong file.
    QTest::newRow("escape decoded once") << "/p"
                                         << "help/a%20b%2541.html"
                                         << "/p/help/a b%41.html"
                                         << ""
                                         << "";
    // An escaped "#" stays in the path, whereas the bare one in the anchor row starts the
    // fragment.
    QTest::newRow("escaped number sign is part of the name") << "/p"
                                                             << "help/c%23.html"
                                                             << "/p/help/c#.html"
                                                             << ""
                                                             << "";
    QTest::newRow("UTF-8 escape") << "/p"
                                  << "help/%C3%BC.html" << QString::fromUtf8("/p/help/\xc3\xbc.html") << ""
                                  << "";
    // "zz" is not a hexadecimal number, so the percent sign is taken literally and the address
    // must still be valid.
    QTest::newRow("bad escape kept") << "/p"
                                     << "help/a%zz.html"
                                     << "/p/help/a%zz.html"
                                     << ""
                                     << "";
    QTest::newRow("spaces and non-ASCII") << "/p" << QString::fromUtf8("help/gr\xc3\xb6\xc3\x9f"
                                                                       "e seite.html")
                                          << QString::fromUtf8("/p/help/gr\xc3\xb6\xc3\x9f"
                                                               "e seite.html")
                                          << ""
                                          << "";
    // The two parts follow different rules: the program folder is a plain path in which "#", "?"
    // and "%41" are ordinary characters, while in the reference "#" starts the fragment. Joining
    // both as text before parsing would cut the path at "/tmp/a".
    QTest::newRow("program folder with # ? %") << "/tmp/a#b?c%41"
                                               << "help/x.html#y"
                                               << "/tmp/a#b?c%41/help/x.html"
                                               << "y"
                                               << "";
}

void TestHelpFiles::pageUrl()
{
    QFETCH(QString, programDir);
    QFETCH(QString, reference);
    QFETCH(QString, localFile);
    QFETCH(QString, fragment);
    QFETCH(QString, query);
    const QUrl url = helpPageUrl(programDir, reference);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QString("file"));
    QCOMPARE(url.toLocalFile(), localFile);
    QCOMPARE(url.fragment(), fragment);
    QCOMPARE(url.query(), query);
    // What the view loads must survive a round trip through its text form.
    QCOMPARE(QUrl(url.toString()).toLocalFile(), localFile);
}

QTEST_GUILESS_MAIN(TestHelpFiles)
#include "tst_helpfiles.moc"
