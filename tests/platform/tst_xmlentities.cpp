/*
 * Checks whether XmlEntities::areDeclared finds an entity declaration in a document's characters.
 * The same "<!ENTITY" has to count where it stands as markup and be passed over inside comments,
 * instructions, character data and quoted literals. Documents go through XmlDocumentText::decode
 * first, so the search works on characters whatever the encoding of the bytes.
 */
#include "platform/XmlDocumentText.h"
#include "platform/XmlEntities.h"

#include <QTextCodec>
#include <QtTest>

namespace {

// One entity of 3,000 characters used 300,000 times: under 1 MB, 900 million characters expanded.
QByteArray repeatedEntity()
{
    // Each three-byte reference stands for 3,000 characters, so the references take 900,000 bytes
    // here. Nothing is expanded while building it.
    return "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(3000, 'x') + "\">]>\n<r>" + QByteArray("&e;").repeated(300000) + "</r>";
}

QByteArray inUtf16(const QString &text)
{
    return QTextCodec::codecForName("UTF-16")->fromUnicode(text);
}

} // namespace

class TestXmlEntities : public QObject
{
    Q_OBJECT
private slots:
    void declarations_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("declared");
        // Predefined entities and character references need no declaration, so using them does not
        // count as declaring.
        QTest::newRow("no document type") << QByteArray("<r a=\"&amp;&#60;\">&lt;&#x3C;</r>") << false;
        QTest::newRow("settings as written")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ide>\n<MainWindow CONFIGVERSION=\"1\">\n"
                          " <Language LANGUAGE=\"English\"/>\n</MainWindow>\n")
            << false;
        // Only the document's own text is judged: what r.dtd might declare plays no part.
        QTest::newRow("external identifier") << QByteArray("<!DOCTYPE r SYSTEM \"r.dtd\"><r/>") << false;
        QTest::newRow("subset without entities")
            << QByteArray("<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA \"v\"><!-- c --><?p x?>]><r/>") << false;
        QTest::newRow("one entity used 300000 times") << repeatedEntity() << true;
        // A "%" before the name makes no difference: parameter entities count too.
        QTest::newRow("parameter entity") << QByteArray("<!DOCTYPE r [<!ENTITY % p \"x\">]><r/>") << true;
        QTest::newRow("external entity") << QByteArray("<!DOCTYPE r [<!ENTITY e SYSTEM \"e.xml\">]><r>&e;</r>") << true;
        // The quote in the comment must not open a literal. If it did, the literal would run to
        // the quote before x and swallow the "<!ENTITY".
        QTest::newRow("after a comment holding a quote")
            << QByteArray("<!DOCTYPE r [<!-- \" --><!ENTITY e \"x\">]><r>&e;</r>") << true;
        // The reader expands the entity before it finds the fault at the end.
        QTest::newRow("after a literal holding a comment's start")
            << QByteArray("<!DOCTYPE r SYSTEM \"<!--\" [<!ENTITY e \"x\">]><r>&e;</r>-->") << true;
        QTest::newRow("after instructions")
            << QByteArray("<?xml version=\"1.0\"?><?p ?><!DOCTYPE r [<?q ?><!ENTITY e \"x\">]><r>&e;</r>") << true;
        QTest::newRow("in UTF-16") << inUtf16("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>") << true;
        // Every "<" written in the encoding's escape: no byte of the file is one.
        QTest::newRow("in UTF-7") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-!DOCTYPE r [+ADw-!ENTITY e "
                                                "\"x\">]>+ADw-r>&e;+ADw-/r>")
                                  << true;
        // The undeclared reference is a fault, and the declaration stands outside any document
        // type, yet the search goes on and reports it.
        QTest::newRow("after a fault") << QByteArray("<r>&undeclared;</r><!ENTITY e \"x\">") << true;
        QTest::newRow("in a comment") << QByteArray("<r><!-- <!ENTITY e \"x\"> --></r>") << false;
        QTest::newRow("in an instruction") << QByteArray("<?p <!ENTITY e \"x\">?><r/>") << false;
        QTest::newRow("in character data") << QByteArray("<r><![CDATA[<!ENTITY e \"x\">]]></r>") << false;
        // The literal opens with a double quote, so the single quotes inside do not end it.
        QTest::newRow("in a literal of the document type") << QByteArray("<!DOCTYPE r SYSTEM \"<!ENTITY e 'x'>\"><r/>") << false;
        // In these three rows the text ends inside a construct. The last one lacks the final
        // letter of the keyword, so it declares nothing.
        QTest::newRow("cut off in a comment") << QByteArray("<r><!-- <!ENTITY") << false;
        QTest::newRow("cut off in a literal") << QByteArray("<!DOCTYPE r SYSTEM \"<!ENTITY") << false;
        QTest::newRow("cut off in a declaration") << QByteArray("<!DOCTYPE r [<!ENTIT") << false;
    }

    void declarations()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, declared);
        QCOMPARE(XmlEntities::areDeclared(XmlDocumentText::decode(document)), declared);
    }
};

QTEST_APPLESS_MAIN(TestXmlEntities)
#include "tst_xmlentities.moc"
