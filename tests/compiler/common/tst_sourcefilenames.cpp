/*
 * Checks how the bytes of a source file name become a QString: as UTF-8 when the whole name is
 * valid, otherwise as Windows-1252. The rows fix the result for chosen edge cases, and
 * decodedByCodecs() serves as a second, independent answer built from Qt's codecs. The random test
 * has no fixed results and relies on that second answer alone.
 */
#include "Utf8EdgeBytes.h"
#include "common/SourceFileNames.h"

#include <QTextCodec>
#include <QtTest>

namespace {

// What Qt's UTF-8 codec takes as valid, whole UTF-8 decodes as UTF-8, everything else as
// Windows-1252.
QString decodedByCodecs(const QByteArray &name)
{
    // The state counts invalid bytes and, separately, bytes of a sequence left unfinished at the
    // end. Both must be zero, or a name cut inside a character would still pass as UTF-8.
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(name.constData(), name.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return utf8;
    return QTextCodec::codecForName("Windows-1252")->toUnicode(name);
}

} // namespace

class TestSourceFileNames : public QObject
{
    Q_OBJECT
private slots:
    void decodedName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("ascii") << QByteArray("prog.orv") << QStringLiteral("prog.orv");
        // The literal is split because a hex escape takes every hex digit that follows, and the f
        // would become part of it.
        QTest::newRow("UTF-8") << QByteArray("Pr\xc3\xbc"
                                             "f \xe2\x82\xac.orv")
                               << QString::fromUtf8("Pr\xc3\xbc"
                                                    "f \xe2\x82\xac.orv");
        QTest::newRow("Windows-1252") << QByteArray("Pr\xfc"
                                                    "f \x80.orv")
                                      << QString::fromUtf8("Pr\xc3\xbc"
                                                           "f \xe2\x82\xac.orv");
        QTest::newRow("byte order mark dropped") << QByteArray("\xEF\xBB\xBF"
                                                               "a.orv")
                                                 << QStringLiteral("a.orv");
        QTest::newRow("byte order mark inside kept") << QByteArray("a\xEF\xBB\xBF") << QStringLiteral("a") + QChar(0xfeff);
        // The length is given because the literal would otherwise end at its zero byte.
        QTest::newRow("zero byte inside kept") << QByteArray("a\0\xc3\xbc", 4) << QString::fromUtf8("a\0\xc3\xbc", 4);
        // E2 82 begins a three-byte character that never ends, so the whole name falls back to
        // Windows-1252 and gives three characters: a, U+00E2 and U+201A.
        QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << QString::fromUtf8("a\xc3\xa2\xe2\x80\x9a");
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << QString::fromUtf8("\xc3\x80\xc2\xaf");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QString::fromUtf8("\xc3\xad\xc2\xa0\xe2\x82\xac");
        // These bytes are the valid encoding of U+FFFD, so that character in the result is no sign
        // of invalid input.
        QTest::newRow("replacement character is UTF-8") << QByteArray("\xef\xbf\xbd") << QString(QChar(0xfffd));
    }

    void decodedName()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, decoded);
        QCOMPARE(SourceFileNames::decodedName(name), decoded);
        QCOMPARE(SourceFileNames::decodedName(name), decodedByCodecs(name));
    }

    void randomNamesDecodeAsByCodecs()
    {
        // The fixed seed gives the same names in each run, and a failing name is printed in hex.
        QRandomGenerator random(41);
        for (int round = 0; round < 50000; ++round) {
            const QByteArray name = utf8EdgeBytes(random, 40);
            QVERIFY2(SourceFileNames::decodedName(name) == decodedByCodecs(name), name.toHex().constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestSourceFileNames)
#include "tst_sourcefilenames.moc"
