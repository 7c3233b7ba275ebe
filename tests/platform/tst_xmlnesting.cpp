#include "platform/XmlDocumentText.h"
#include "platform/XmlNesting.h"

#include <QtTest>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

QByteArray nested(int depth, const QByteArray &inside = QByteArray())
{
    return QByteArray("<a>").repeated(depth) + inside + QByteArray("</a>").repeated(depth);
}

// Entities that each wrap the one before in an element: expanded, they nest levels deep.
QByteArray entityChain(int levels)
{
    QByteArray document = "<!DOCTYPE r [\n<!ENTITY e0 \"<x/>\">\n";
    for (int i = 1; i < levels; ++i)
        document += "<!ENTITY e" + QByteArray::number(i) + " \"<x>&e" + QByteArray::number(i - 1) + ";</x>\">\n";
    return document + "]>\n<r>&e" + QByteArray::number(levels - 1) + ";</r>";
}

} // namespace

class TestXmlNesting : public QObject
{
    Q_OBJECT
private slots:
    void depth_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("within");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("at the limit") << nested(256) << true;
        QTest::newRow("one past") << nested(257) << false;
        QTest::newRow("30000 levels") << nested(30000) << false;
        QTest::newRow("siblings are no depth") << QByteArray("<r>" + QByteArray("<a/><b></b>").repeated(5000) + "</r>") << true;
        QTest::newRow("markup in comments and text") << QByteArray("<r><!-- <a><a><a> -->" + QByteArray("&lt;a>").repeated(500) + "</r>")
                                                     << true;
        // Cut off, with every level still open: for its parser to report.
        QTest::newRow("cut off at the limit") << QByteArray("<a>").repeated(256) << true;
        QTest::newRow("cut off past the limit") << QByteArray("<a>").repeated(300) << false;
        // The stream reader stops at the fault; a more lenient parser may read on.
        QTest::newRow("deep after a fault") << nested(300, "x").prepend("<r>&undeclared;</r>") << false;
        QTest::newRow("shallow after a fault") << nested(20).prepend("<r>&undeclared;</r>") << true;
        // After a fault the tags are counted as they stand; markup that closes nothing must not
        // hide the levels after it.
        QTest::newRow("closing tags in a comment after a fault")
            << nested(300).prepend("<r>&undeclared;</r><!--" + QByteArray("</a>").repeated(400) + "-->") << false;
        QTest::newRow("closing tags in character data after a fault")
            << nested(300).prepend("<r>&undeclared;<![CDATA[" + QByteArray("</a>").repeated(400) + "]]></r>") << false;
        QTest::newRow("closing tags in an instruction after a fault")
            << nested(300).prepend("<r>&undeclared;</r><?x " + QByteArray("</a>").repeated(400) + "?>") << false;
        QTest::newRow("quoted ends after a fault")
            << (QByteArray("<r>&undeclared;</r>") + QByteArray("<a v=\"/>\">").repeated(300)) << false;
        QTest::newRow("stray closing tags after a fault")
            << nested(300).prepend("<r>&undeclared;</r>" + QByteArray("</a>").repeated(400)) << false;
        QTest::newRow("comments and quotes after a fault, within")
            << nested(100, "<!-- <a><a> --><b v='>'/>").prepend("<r>&undeclared;</r>") << true;
        QTest::newRow("entities expand within the limit") << entityChain(200) << true;
        QTest::newRow("entities expand past the limit") << entityChain(300) << false;
        // Every "<" written in the encoding's escape: no byte of the file is one.
        QTest::newRow("deep after a fault in UTF-7")
            << "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-r>&undeclared;" + QByteArray("+ADw-a>").repeated(300)
                   + QByteArray("+ADw-/a>").repeated(300) + "+ADw-/r>"
            << false;
        QTest::newRow("shallow after a fault in UTF-7")
            << "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-r>&undeclared;" + QByteArray("+ADw-a>").repeated(20)
                   + QByteArray("+ADw-/a>").repeated(20) + "+ADw-/r>"
            << true;
    }

    void depth()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, within);
        QCOMPARE(XmlNesting::isWithinLimit(XmlDocumentText::decode(document)), within);
    }

    // Characters borrowed from a caller have no zero after them: here the page after them cannot
    // be read, so a look past their end ends the test.
    void borrowedCharactersEndingInMarkup_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("a comment's start") << QByteArray("<r>&undeclared;</r><!-");
        QTest::newRow("character data's start") << QByteArray("<r>&undeclared;</r><![CDAT");
        QTest::newRow("a declaration's start") << QByteArray("<r>&undeclared;</r><!");
        QTest::newRow("an instruction's start") << QByteArray("<r>&undeclared;</r><?");
    }

    void borrowedCharactersEndingInMarkup()
    {
        QFETCH(QByteArray, document);
        const QString characters = QString::fromLatin1(document);
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        void *pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(pages != MAP_FAILED);
        const auto unmap = qScopeGuard([pages, page] { munmap(pages, 2 * page); });
        char *guard = static_cast<char *>(pages) + page;
        QCOMPARE(mprotect(guard, page, PROT_NONE), 0);
        QChar *start = reinterpret_cast<QChar *>(guard) - characters.size();
        std::memcpy(static_cast<void *>(start), characters.constData(), size_t(characters.size()) * sizeof(QChar));
        QVERIFY(XmlNesting::isWithinLimit(QString::fromRawData(start, characters.size())));
    }

    // Many unclosed tags before one far ">": each tag's end lies at the document's end, and a
    // scan from every tag to it would take minutes on a few megabytes.
    void unclosedTagsAreCountedInOnePass()
    {
        const QString document = "<r>" + QString("<a").repeated(2000000) + "/>";
        QElapsedTimer clock;
        clock.start();
        QVERIFY(XmlNesting::isWithinLimit(document));
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_APPLESS_MAIN(TestXmlNesting)
#include "tst_xmlnesting.moc"
