/*
 * Holds Utf8LocaleCodec to Qt's own UTF-8 codec: both get the same input and their results must
 * match, so the conversion tests write out no expected output. Fixed rows cover known edge cases,
 * random rounds cover mixtures of them, and split conversions cover the state kept between calls.
 * The conversion tests share one codec object, created before they run. The last test changes
 * settings of the whole process, the locale and Qt's codec for it, and puts them back before the
 * next row.
 */
#include "Utf8EdgeBytes.h"
#include "console/Utf8LocaleCodec.h"

#include <QtTest>

#include <clocale>

namespace {

// The reference side of the comparisons. It depends on the lookup by name finding Qt's codec, or
// the codec under test would be compared with itself.
QTextCodec *qtUtf8()
{
    return QTextCodec::codecForName("UTF-8");
}

// Text with lone and paired surrogates, byte order marks and characters of one to three bytes.
QString randomText(QRandomGenerator &random)
{
    // The four surrogates are the first and last of the high and of the low range. A four-byte
    // character arises only when a high one happens to be followed by a low one.
    static const ushort pool[] = {'x', 0xe9, 0x20ac, 0xfeff, 0xfffe, 0xd800, 0xdbff, 0xdc00, 0xdfff};
    QString text;
    // The length is 0 to 40, so empty texts occur too.
    for (int k = int(random.bounded(41)); k > 0; --k)
        text.append(QChar(pool[random.bounded(int(sizeof pool / sizeof pool[0]))]));
    return text;
}

// Gives the UTF-16 units as they lie in memory, two bytes each, so lone surrogates stay visible in
// a failure message. On a little-endian machine 0xd800 reads 00d8.
QByteArray hexOf(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2).toHex();
}

// Two calls that carry a state, split after the first `split` bytes or characters.
QString decodedInTwo(QTextCodec *codec, const QByteArray &bytes, int split, QTextCodec::ConversionFlags flags)
{
    QTextCodec::ConverterState state(flags);
    // Converted in a statement of its own because the second call continues from the state this
    // one leaves.
    const QString first = codec->toUnicode(bytes.constData(), split, &state);
    return first + codec->toUnicode(bytes.constData() + split, bytes.size() - split, &state) + QStringLiteral("|%1|%2").arg(state.invalidChars).arg(state.remainingChars);
}

QByteArray encodedInTwo(QTextCodec *codec, const QString &text, int split, QTextCodec::ConversionFlags flags)
{
    QTextCodec::ConverterState state(flags);
    const QByteArray first = codec->fromUnicode(text.constData(), split, &state);
    return first + codec->fromUnicode(text.constData() + split, text.size() - split, &state);
}

// Sets LC_ALL for a test and gives back the value it had, or its absence.
class LocaleVariable
{
public:
    explicit LocaleVariable(const QByteArray &value)
        : m_had(qEnvironmentVariableIsSet("LC_ALL"))
        , m_before(qgetenv("LC_ALL"))
    {
        qputenv("LC_ALL", value);
        // The C library reads the environment only when asked; without this call it would keep the
        // earlier locale.
        std::setlocale(LC_ALL, "");
    }
    ~LocaleVariable()
    {
        if (m_had)
            qputenv("LC_ALL", m_before);
        else
            qunsetenv("LC_ALL");
        std::setlocale(LC_ALL, "");
    }

private:
    // Kept apart from the value so that a variable that was set but empty comes back as set, not
    // removed.
    bool m_had;
    QByteArray m_before;
};

} // namespace

// Qt Test runs initTestCase first, then each test once per row of the function with the same name
// plus _data. QFETCH finds a column by the variable's name, so name and type must agree with
// addColumn.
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
        // The literal is split because a hex escape takes every hex digit after it: unsplit, the f
        // would become part of \xbc.
        QTest::newRow("umlaut and euro sign") << QByteArray("Pr\xc3\xbc"
                                                            "f \xe2\x82\xac");
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF"
                                                             "a");
        QTest::newRow("byte order mark inside") << QByteArray("a\xEF\xBB\xBF");
        QTest::newRow("byte order mark after a long ascii run") << QByteArray("abcdefghijklmnopqrstuvwxyz\xEF\xBB\xBF");
        // The length is given because the constructor would otherwise stop at the zero byte and
        // leave just "a".
        QTest::newRow("zero byte inside") << QByteArray("a\0b", 3);
        QTest::newRow("cut sequence at the end") << QByteArray("a\xe2\x82");
        // A two-byte form of the slash: the payload bits of c0 af give 0x2f, which fits in one
        // byte, so UTF-8 forbids it.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf");
        // The payload bits d, 20 and 0 give 0xd800, a surrogate, which has no valid form in UTF-8.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("windows-1252") << QByteArray("Pr\xfc"
                                                    "f");
    }

    void decodesAsQtsCodec()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(m_codec->toUnicode(bytes), qtUtf8()->toUnicode(bytes));
    }

    void encodesAsQtsCodec_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("umlaut and euro sign") << QString::fromUtf8("Pr\xc3\xbc"
                                                                   "f \xe2\x82\xac");
        QTest::newRow("pair") << QString(QChar(0xd83d)) + QChar(0xde00);
        QTest::newRow("high surrogate last") << QStringLiteral("a") + QChar(0xd800);
        QTest::newRow("low surrogate last") << QStringLiteral("a") + QChar(0xdc00);
        QTest::newRow("low surrogate first") << QString(QChar(0xdc00)) + QStringLiteral("a");
        // The first unit stands alone and the second pairs with the low one to U+10000, so an
        // encoder must not use up both high surrogates as one error.
        QTest::newRow("two high surrogates, then a low") << QString(QChar(0xd800)) + QChar(0xd800) + QChar(0xdc00);
    }

    void encodesAsQtsCodec()
    {
        QFETCH(QString, text);
        QCOMPARE(m_codec->fromUnicode(text).toHex(), qtUtf8()->fromUnicode(text).toHex());
    }

    // Qt's codec never gives a null result, and callers may tell null from empty.
    void nothingGivesEmptyNotNull()
    {
        // Compares isNull() because == treats null and empty as equal, so the other tests would
        // not notice a difference.
        QCOMPARE(m_codec->toUnicode(nullptr, 0).isNull(), qtUtf8()->toUnicode(nullptr, 0).isNull());
        QCOMPARE(m_codec->toUnicode("", 0).isNull(), qtUtf8()->toUnicode("", 0).isNull());
        QCOMPARE(m_codec->fromUnicode(nullptr, 0).isNull(), qtUtf8()->fromUnicode(nullptr, 0).isNull());
        QCOMPARE(m_codec->fromUnicode(QString()).isNull(), qtUtf8()->fromUnicode(QString()).isNull());
        const QString surrogate(QChar(0xd800));
        QCOMPARE(m_codec->fromUnicode(surrogate).isNull(), qtUtf8()->fromUnicode(surrogate).isNull());
    }

    void randomTextsConvertAsQtsCodec()
    {
        // A fixed seed repeats the same inputs in each run, so a failure can be reproduced. Bytes
        // and texts draw from the one generator, so a change to either shifts what the other gets.
        QRandomGenerator random(29);
        for (int round = 0; round < 20000; ++round) {
            const QByteArray bytes = utf8EdgeBytes(random, 40);
            // QVERIFY2 reports the input that failed, in hex, where QCOMPARE would show only the
            // two results.
            QVERIFY2(m_codec->toUnicode(bytes) == qtUtf8()->toUnicode(bytes), bytes.toHex().constData());
            const QString text = randomText(random);
            QVERIFY2(m_codec->fromUnicode(text) == qtUtf8()->fromUnicode(text), hexOf(text).constData());
        }
    }

    // Conversions that carry a state between calls, split at every place and with each flag,
    // give what Qt's codec gives, counts of invalid and remaining characters included.
    void carriesStateAsQtsCodec_data()
    {
        QTest::addColumn<int>("flags");
        QTest::newRow("default") << int(QTextCodec::DefaultConversion);
        QTest::newRow("ignore header") << int(QTextCodec::IgnoreHeader);
        QTest::newRow("invalid to null") << int(QTextCodec::ConvertInvalidToNull);
    }

    void carriesStateAsQtsCodec()
    {
        QFETCH(int, flags);
        const QTextCodec::ConversionFlags conversion(flags);
        // Thirteen bytes: a byte order mark, characters of one, three and four bytes, an invalid
        // ff, and a final c3 that waits for a byte that never comes.
        const QByteArray bytes("\xEF\xBB\xBF"
                               "a\xe2\x82\xac\xff\xf0\x9f\x98\x80\xc3");
        const QString text = QStringLiteral("\xfeff") + QChar(0xd83d) + QChar(0xde00) + QChar(0xdc00) + QChar(0xd800);
        // Both ends are included, so one of the two calls may get nothing. A split at 5 cuts the
        // euro sign after e2, which the state has to carry over.
        for (int split = 0; split <= bytes.size(); ++split)
            QCOMPARE(decodedInTwo(m_codec, bytes, split, conversion), decodedInTwo(qtUtf8(), bytes, split, conversion));
        for (int split = 0; split <= text.size(); ++split)
            QCOMPARE(encodedInTwo(m_codec, text, split, conversion).toHex(), encodedInTwo(qtUtf8(), text, split, conversion).toHex());
    }

    // The codec stands in for Qt's choice, which is UTF-8 in every locale, a plain ASCII one
    // included; a lookup by name or by number still finds Qt's codec.
    void standsInForQtsChoice_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("C") << QByteArray("C");
        QTest::newRow("POSIX") << QByteArray("POSIX");
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8");
    }

    void standsInForQtsChoice()
    {
        QFETCH(QByteArray, locale);
        const LocaleVariable variable(locale);
        // Drops the current choice, so the next codecForLocale() picks again under the locale just
        // set.
        QTextCodec::setCodecForLocale(nullptr);
        QCOMPARE(QTextCodec::codecForLocale()->name(), QByteArray("UTF-8"));
        Utf8LocaleCodec::install();
        // The name is kept and the choice reset before comparing, because a failing QCOMPARE
        // leaves the function at once and the installed codec would stay in place for later rows.
        const QByteArray chosen = QTextCodec::codecForLocale()->name();
        QTextCodec::setCodecForLocale(nullptr);
        QCOMPARE(chosen, m_codec->name());
        QCOMPARE(QTextCodec::codecForName("UTF-8")->name(), QByteArray("UTF-8"));
        QCOMPARE(QTextCodec::codecForMib(106)->name(), QByteArray("UTF-8"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestUtf8LocaleCodec)
#include "tst_utf8localecodec.moc"
