#include "Utf8LocaleCodec.h"

#include <QtTest>

#include <random>

namespace {

QTextCodec *qtUtf8()
{
    return QTextCodec::codecForName("UTF-8");
}

// Bytes that open, continue, overlong or break sequences, as random names mix them.
QByteArray randomBytes(std::mt19937 &random)
{
    static const char pool[] = {'a', '\x80', '\xbf', '\xc0', '\xc1', '\xc2', '\xdf', '\xe0', '\xed', '\xef',
                                '\xbb', '\xf0', '\xf4', '\xf5', '\xff', '\xa0', '\x9f', '\x90', 0};
    QByteArray bytes;
    for (int k = int(random() % 9); k > 0; --k)
        bytes.append(pool[random() % sizeof pool]);
    if (random() % 20 == 0)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// Text with lone and paired surrogates, byte order marks and characters of one to three bytes.
QString randomText(std::mt19937 &random)
{
    static const ushort pool[] = {'x', 0xe9, 0x20ac, 0xfeff, 0xfffe, 0xd800, 0xdbff, 0xdc00, 0xdfff};
    QString text;
    for (int k = int(random() % 7); k > 0; --k)
        text.append(QChar(pool[random() % (sizeof pool / sizeof pool[0])]));
    return text;
}

} // namespace

class TestUtf8LocaleCodec : public QObject
{
    Q_OBJECT
private:
    Utf8LocaleCodec *m_codec = nullptr;

private slots:
    void initTestCase()
    {
        // Owned by Qt's list of codecs from here on, as every codec is.
        m_codec = new Utf8LocaleCodec;
    }

    void decodesAsQtsCodec_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QByteArray("prog.orv");
        QTest::newRow("umlaut and euro sign") << QByteArray("Pr\xc3\xbc" "f \xe2\x82\xac");
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF" "a");
        QTest::newRow("byte order mark inside") << QByteArray("a\xEF\xBB\xBF");
        QTest::newRow("zero byte inside") << QByteArray("a\0b", 3);
        QTest::newRow("cut sequence at the end") << QByteArray("a\xe2\x82");
        QTest::newRow("overlong") << QByteArray("\xc0\xaf");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("windows-1252") << QByteArray("Pr\xfc" "f");
    }

    void decodesAsQtsCodec()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(m_codec->toUnicode(bytes), qtUtf8()->toUnicode(bytes));
    }

    void encodesAsQtsCodec_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("umlaut and euro sign") << QString::fromUtf8("Pr\xc3\xbc" "f \xe2\x82\xac");
        QTest::newRow("pair") << QString(QChar(0xd83d)) + QChar(0xde00);
        QTest::newRow("high surrogate last") << QStringLiteral("a") + QChar(0xd800);
        QTest::newRow("low surrogate last") << QStringLiteral("a") + QChar(0xdc00);
        QTest::newRow("low surrogate first") << QString(QChar(0xdc00)) + QStringLiteral("a");
        QTest::newRow("two high surrogates, then a low") << QString(QChar(0xd800)) + QChar(0xd800) + QChar(0xdc00);
    }

    void encodesAsQtsCodec()
    {
        QFETCH(QString, text);
        QCOMPARE(m_codec->fromUnicode(text).toHex(), qtUtf8()->fromUnicode(text).toHex());
    }

    void randomTextsConvertAsQtsCodec()
    {
        std::mt19937 random(29);
        for (int round = 0; round < 20000; ++round) {
            const QByteArray bytes = randomBytes(random);
            QVERIFY2(m_codec->toUnicode(bytes) == qtUtf8()->toUnicode(bytes), bytes.toHex().constData());
            const QString text = randomText(random);
            QVERIFY2(m_codec->fromUnicode(text) == qtUtf8()->fromUnicode(text),
                     QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2).toHex().constData());
        }
    }

    // A sequence cut between two calls with a state is whole in the second call's text.
    void carriesStateBetweenCalls()
    {
        QTextCodec::ConverterState ours;
        QTextCodec::ConverterState theirs;
        const QByteArray euro("a\xe2\x82\xac");
        QString decoded = m_codec->toUnicode(euro.constData(), 2, &ours);
        decoded += m_codec->toUnicode(euro.constData() + 2, 2, &ours);
        QCOMPARE(decoded, QString::fromUtf8(euro));
        QString expected = qtUtf8()->toUnicode(euro.constData(), 2, &theirs);
        expected += qtUtf8()->toUnicode(euro.constData() + 2, 2, &theirs);
        QCOMPARE(decoded, expected);

        // Without IgnoreHeader the first call writes a byte order mark, as Qt's codec does.
        QTextCodec::ConverterState encoding(QTextCodec::IgnoreHeader);
        const QString pair = QString(QChar(0xd83d)) + QChar(0xde00);
        QByteArray encoded = m_codec->fromUnicode(pair.constData(), 1, &encoding);
        encoded += m_codec->fromUnicode(pair.constData() + 1, 1, &encoding);
        QCOMPARE(encoded, QByteArray("\xf0\x9f\x98\x80"));
    }

    // Only a UTF-8 locale gets the codec; any other keeps Qt's choice.
    void installedForUtf8LocalesOnly_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<bool>("installed");
        QTest::newRow("C") << QByteArray("C") << false;
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << true;
    }

    void installedForUtf8LocalesOnly()
    {
        QFETCH(QByteArray, locale);
        QFETCH(bool, installed);
        const QByteArray before = qgetenv("LC_ALL");
        qputenv("LC_ALL", locale);
        QTextCodec::setCodecForLocale(nullptr);
        Utf8LocaleCodec::installForUtf8Locale();
        const QByteArray name = QTextCodec::codecForLocale()->name();
        QTextCodec::setCodecForLocale(nullptr);
        qputenv("LC_ALL", before);
        std::setlocale(LC_ALL, "");
        QCOMPARE(name == m_codec->name(), installed);
    }

    // A lookup by name finds Qt's codec, which keeps its own state handling.
    void nameLookupFindsQtsCodec()
    {
        QVERIFY(QTextCodec::codecForName("UTF-8") != m_codec);
        QVERIFY(QTextCodec::codecForName("UTF-8")->name() != m_codec->name());
    }
};

QTEST_GUILESS_MAIN(TestUtf8LocaleCodec)
#include "tst_utf8localecodec.moc"
