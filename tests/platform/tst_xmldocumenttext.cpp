/*
 * Checks XmlDocumentText::decode against the decoding that QDomDocument does itself. Each row
 * holds the bytes of a document and the text its root element should have. The test parses the
 * decoded characters and the raw bytes separately and expects the same outcome from both, faults
 * included.
 */
#include "platform/XmlDocumentText.h"

#include <QDomDocument>
#include <QTextCodec>
#include <QtTest>

namespace {

// The codec must be one Qt knows by that name: codecForName returns null for others, and the
// result is used at once.
QByteArray encoded(const char *codec, const QString &text)
{
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

struct Parsed
{
    bool ok = false;
    QString error;
    int line = 0;
    int column = 0;
    QString document;
};

// Input selects the setContent overload: a QString is parsed as characters, a QByteArray is first
// decoded by the reader. The indent of -1 makes toString add no whitespace of its own.
template <typename Input>
Parsed parse(const Input &input)
{
    Parsed parsed;
    QDomDocument document;
    parsed.ok = document.setContent(input, false, &parsed.error, &parsed.line, &parsed.column);
    parsed.document = document.toString(-1);
    return parsed;
}

} // namespace

class TestXmlDocumentText : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        const QString euro = QStringLiteral("<r>\u00e9\u20ac</r>");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8") << euro.toUtf8() << "\u00e9\u20ac";
        QTest::newRow("UTF-8 with its mark") << "\xef\xbb\xbf" + euro.toUtf8() << "\u00e9\u20ac";
        QTest::newRow("UTF-8 declared") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ide>\n" + euro.toUtf8()
                                        << "\u00e9\u20ac";
        QTest::newRow("Latin-1 declared") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><r>\xe9</r>") << "\u00e9";
        // With no declaration the bytes are read as UTF-8, where E9 followed by "<" is an
        // incomplete sequence and becomes the replacement character.
        QTest::newRow("Latin-1 undeclared") << QByteArray("<r>\xe9</r>") << "\ufffd";
        QTest::newRow("Windows-1252 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x80</r>")
                                               << "\u20ac";
        QTest::newRow("UTF-16 with its mark") << encoded("UTF-16", euro) << "\u00e9\u20ac";
        QTest::newRow("UTF-16LE") << encoded("UTF-16LE", euro) << "\u00e9\u20ac";
        QTest::newRow("UTF-16BE") << encoded("UTF-16BE", euro) << "\u00e9\u20ac";
        QTest::newRow("UTF-32LE") << encoded("UTF-32LE", euro) << "\u00e9\u20ac";
        // "+ADw-" is "<" and "+AOk-" is U+00E9. The declaration itself is plain ASCII, so it can
        // be found before the encoding is known.
        QTest::newRow("UTF-7 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-r>+AOk-+ADw-/r>")
                                        << "\u00e9";
        // A name without a codec falls back to UTF-8: C3 A9 comes out as one character.
        QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"none\"?><r>\xc3\xa9</r>") << "\u00e9";
        // The reader looks for the declared encoding in the first 1024 bytes only.
        QTest::newRow("encoding declared past 1024 bytes")
            << "<?xml version=\"1.0\"" + QByteArray(1010, ' ') + "encoding=\"ISO-8859-1\"?><r>\xe9</r>"
            << "\ufffd";
        // The missing end tag makes both parses fail, so this row compares the message and
        // position of the fault.
        QTest::newRow("broken") << QByteArray("<r>\xe9") << QString();
    }

    // The characters are those the framework's reader decodes from the bytes: the document parsed
    // from them is the one parsed from the bytes, to the place of a fault.
    void decode()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, text);
        const QString characters = XmlDocumentText::decode(document);
        QDomDocument parsed;
        parsed.setContent(characters);
        QCOMPARE(parsed.documentElement().text(), text);
        const Parsed fromText = parse(characters);
        const Parsed fromBytes = parse(document);
        // The root's text alone would not show a shifted line or column, nor a difference outside
        // the root element.
        QCOMPARE(fromText.ok, fromBytes.ok);
        QCOMPARE(fromText.error, fromBytes.error);
        QCOMPARE(fromText.line, fromBytes.line);
        QCOMPARE(fromText.column, fromBytes.column);
        QCOMPARE(fromText.document, fromBytes.document);
    }
};

QTEST_APPLESS_MAIN(TestXmlDocumentText)
#include "tst_xmldocumenttext.moc"
