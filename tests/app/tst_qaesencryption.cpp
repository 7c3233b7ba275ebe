/*
 * Compares the AES cipher with the openssl command line program, which must be on the path, and
 * checks how security codes are stored and read back. Keys, vectors and texts come from a fixed
 * formula, so a failing row fails the same way on each run. The comparison takes a text through
 * encode, decode and removePadding; decode hands the text back still padded, so stripping is a
 * separate step. Refused input shows up as an empty result. The test class has no fields, so its
 * slots share no state.
 */
#include "app/QAESEncryption.h"
#include "app/SecurityCode.h"

#include <QProcess>
#include <QtTest>

namespace {

// Gives the same bytes for the same length and seed. Seed 3 starts with 34, 71, 108, and since 37
// is odd no value repeats within the first 256 bytes. A length of 0 gives an empty array, used for
// a vector that is left out.
QByteArray patternBytes(int length, int seed)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = char((i * 37 + seed * 11 + 1) & 0xff);
    return bytes;
}

// Runs openssl on the input; a failure comes back as its message, which no expected value matches.
QByteArray openssl(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start("openssl", arguments);
    if (!process.waitForStarted())
        return "openssl did not start";
    process.write(input);
    // Tells openssl that its input has ended; without this it would go on reading until the 10
    // second wait runs out.
    process.closeWriteChannel();
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return "openssl failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

// With "-binary" the digest comes back as raw bytes, 32 for sha256 and 16 for md5, so it can serve
// directly as an AES-256 key and as a vector.
QByteArray opensslDigest(const char *algorithm, const QByteArray &input)
{
    return openssl({"dgst", QString("-") + algorithm, "-binary"}, input);
}

// The result goes into the openssl option as well as the row name, so it has to match openssl's
// spelling, as in "-aes-192-cfb".
const char *modeName(QAESEncryption::Mode mode)
{
    switch (mode) {
    case QAESEncryption::ECB: return "ecb";
    case QAESEncryption::CBC: return "cbc";
    case QAESEncryption::CFB: return "cfb";
    case QAESEncryption::OFB: return "ofb";
    }
    return "";
}

} // namespace

class TestQAESEncryption : public QObject
{
    Q_OBJECT
private slots:
    void matchesOpenssl_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("length");
        // The loops make 3 * 4 * 3 * 3 = 108 rows. The level is cast to the enum and also gives
        // openssl its key size, so 0, 1 and 2 have to mean 128, 192 and 256 bits.
        for (int level = 0; level < 3; ++level) {
            for (int mode = 0; mode < 4; ++mode) {
                for (int padding = 0; padding < 3; ++padding) {
                    // Less than a block, exactly one block, and two blocks with one byte over.
                    for (int length : {5, 16, 33}) {
                        const QByteArray name = QByteArray("aes-") + QByteArray::number(128 + 64 * level) + '-'
                                                + modeName(QAESEncryption::Mode(mode)) + " padding " + QByteArray::number(padding)
                                                + " length " + QByteArray::number(length);
                        QTest::newRow(name.constData()) << level << mode << padding << length;
                    }
                }
            }
        }
    }

    void matchesOpenssl()
    {
        QFETCH(int, level);
        QFETCH(int, mode);
        QFETCH(int, padding);
        QFETCH(int, length);
        const QAESEncryption cipher{QAESEncryption::Aes(level), QAESEncryption::Mode(mode),
                                    QAESEncryption::Padding(padding)};
        const QByteArray key = patternBytes(cipher.keyLength(), 3);
        const QByteArray iv = patternBytes(16, 9);
        // The text must not end in a zero byte, or stripping zero padding would eat into it;
        // lengths 5, 16 and 33 end in 0xcc, 0xdc and 0x0c.
        const QByteArray text = patternBytes(length, length);

        // The outer remainder turns 16 into 0 for a text that already fills its blocks: length 5
        // lacks 11 bytes, 16 lacks none and 33 lacks 15.
        const int missing = (16 - length % 16) % 16;
        QByteArray padded = text;
        // At length 5 ISO adds 0x80 and ten zeros, and PKCS #7 adds eleven bytes of value 11. At
        // length 16 ZERO and ISO add nothing, whereas PKCS #7 adds sixteen bytes of value 16,
        // because its last byte has to hold a count.
        if (padding == QAESEncryption::ZERO)
            padded += QByteArray(missing, '\0');
        else if (padding == QAESEncryption::ISO && missing > 0)
            padded += char(0x80) + QByteArray(missing - 1, '\0');
        else if (padding == QAESEncryption::PKCS7)
            padded += QByteArray(missing ? missing : 16, char(missing ? missing : 16));
        // openssl pads PKCS #7 itself in the block modes only; it gets the padded text otherwise.
        const bool opensslPads = padding == QAESEncryption::PKCS7 && mode <= QAESEncryption::CBC;

        QStringList arguments = {"enc", "-e", QString("-aes-%1-%2").arg(128 + 64 * level).arg(modeName(QAESEncryption::Mode(mode))),
                                 "-K", key.toHex()};
        if (mode != QAESEncryption::ECB)
            arguments << "-iv" << iv.toHex();
        // Without this option openssl would add padding of its own in ECB and CBC to a text that
        // is already padded.
        if (!opensslPads)
            arguments << "-nopad";
        const QByteArray expected = openssl(arguments, opensslPads ? text : padded);

        const QByteArray encoded = cipher.encode(text, key, iv);
        QCOMPARE(encoded.toHex(), expected.toHex());
        const QByteArray decoded = cipher.decode(encoded, key, iv);
        QCOMPARE(decoded.toHex(), padded.toHex());
        QCOMPARE(cipher.removePadding(decoded), text);
    }

    // Each row has one fault. AES_256 wants a key of 32 bytes, CBC and OFB a vector of 16. ECB
    // uses no vector, so in the last row the key is the one thing wrong.
    void refusesBadInput_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("keyLength");
        QTest::addColumn<int>("ivLength");
        QTest::newRow("empty text") << int(QAESEncryption::CBC) << QByteArray() << 32 << 16;
        QTest::newRow("cbc iv of 15 bytes") << int(QAESEncryption::CBC) << patternBytes(16, 1) << 32 << 15;
        QTest::newRow("ofb without iv") << int(QAESEncryption::OFB) << patternBytes(16, 1) << 32 << 0;
        QTest::newRow("key too short") << int(QAESEncryption::ECB) << patternBytes(16, 1) << 16 << 0;
    }

    void refusesBadInput()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, text);
        QFETCH(int, keyLength);
        QFETCH(int, ivLength);
        const QAESEncryption cipher(QAESEncryption::AES_256, QAESEncryption::Mode(mode), QAESEncryption::ISO);
        const QByteArray key = patternBytes(keyLength, 2);
        const QByteArray iv = patternBytes(ivLength, 4);
        QVERIFY(cipher.encode(text, key, iv).isEmpty());
        QVERIFY(cipher.decode(text, key, iv).isEmpty());
    }

    void decodeRefusesPartialBlocks()
    {
        const QAESEncryption cipher(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::ISO);
        const QByteArray key = patternBytes(16, 1);
        const QByteArray iv = patternBytes(16, 2);
        const QByteArray encoded = cipher.encode(patternBytes(20, 3), key, iv);
        // 20 bytes take 12 of padding to fill two blocks.
        QCOMPARE(encoded.size(), 32);
        QVERIFY(cipher.decode(encoded.left(31), key, iv).isEmpty());
        // The uncut bytes decode, so the refusal above comes from the lost byte and not from the
        // key or the vector.
        QVERIFY(!cipher.decode(encoded, key, iv).isEmpty());
    }

    void removePadding_data()
    {
        QTest::addColumn<int>("padding");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        // The length is given because the constructor would otherwise stop at the first zero byte.
        QTest::newRow("zero strips trailing zeros") << int(QAESEncryption::ZERO) << QByteArray("abc\0\0\0", 6) << QByteArray("abc");
        QTest::newRow("zero all zeros") << int(QAESEncryption::ZERO) << QByteArray(4, '\0') << QByteArray();
        QTest::newRow("pkcs7 three") << int(QAESEncryption::PKCS7) << QByteArray("abcde\3\3\3") << QByteArray("abcde");
        // '\20' is octal for 16, the count of a whole block of padding.
        QTest::newRow("pkcs7 whole block") << int(QAESEncryption::PKCS7) << QByteArray(32, 'x') + QByteArray(16, '\20') << QByteArray(32, 'x');
        // This row and the next two hold counts that PKCS #7 cannot have, and expect the text back
        // untouched: 0, then 5 in a text of 3 bytes, then 0x21, which is 33 and fits the 41 bytes
        // but not one block.
        QTest::newRow("pkcs7 zero count") << int(QAESEncryption::PKCS7) << QByteArray("abc\0", 4) << QByteArray("abc\0", 4);
        QTest::newRow("pkcs7 count above length") << int(QAESEncryption::PKCS7) << QByteArray("ab\5") << QByteArray("ab\5");
        QTest::newRow("pkcs7 count above block") << int(QAESEncryption::PKCS7) << QByteArray(40, 'x') + '\x21' << QByteArray(40, 'x') + '\x21';
        QTest::newRow("iso marker and zeros") << int(QAESEncryption::ISO) << QByteArray("abc\x80\0\0", 6) << QByteArray("abc");
        QTest::newRow("iso marker last") << int(QAESEncryption::ISO) << QByteArray("abc\x80") << QByteArray("abc");
        // The byte before the zeros is 0x7f and not the marker 0x80, so even the zeros stay.
        QTest::newRow("iso no marker") << int(QAESEncryption::ISO) << QByteArray("abc\x7f\0", 5) << QByteArray("abc\x7f\0", 5);
        QTest::newRow("empty") << int(QAESEncryption::ISO) << QByteArray() << QByteArray();
    }

    void removePadding()
    {
        QFETCH(int, padding);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const QAESEncryption cipher(QAESEncryption::AES_128, QAESEncryption::ECB, QAESEncryption::Padding(padding));
        QCOMPARE(cipher.removePadding(text).toHex(), expected.toHex());
    }

    void paddingLengths_data()
    {
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("encodedLength");
        QTest::newRow("zero 5") << int(QAESEncryption::ZERO) << 5 << 16;
        QTest::newRow("zero 16") << int(QAESEncryption::ZERO) << 16 << 16;
        // 32 bytes already fill two blocks, yet PKCS #7 adds a third; ISO leaves a full block as
        // it is.
        QTest::newRow("pkcs7 32") << int(QAESEncryption::PKCS7) << 32 << 48;
        QTest::newRow("iso 16") << int(QAESEncryption::ISO) << 16 << 16;
        QTest::newRow("iso 17") << int(QAESEncryption::ISO) << 17 << 32;
    }

    void paddingLengths()
    {
        QFETCH(int, padding);
        QFETCH(int, length);
        QFETCH(int, encodedLength);
        const QAESEncryption cipher(QAESEncryption::AES_192, QAESEncryption::ECB, QAESEncryption::Padding(padding));
        QCOMPARE(cipher.encode(patternBytes(length, 1), patternBytes(24, 2)).size(), encodedLength);
    }

    void securityCodeMatchesOpenssl()
    {
        // The key material follows from the two pass phrases; openssl derives it independently.
        const QByteArray key = opensslDigest("sha256", "Qw7#Lp2$Vx9&Mz4!Tb6*Hn8@Rk3^Jd5%");
        const QByteArray iv = opensslDigest("md5", "fG3)hJ6+kL9=mN2-pQ5_sT8[vW1]yZ4;");
        QCOMPARE(SecurityCode::key().toHex(), key.toHex());
        QCOMPARE(SecurityCode::initialisationVector().toHex(), iv.toHex());
        // Seven Latin-1 bytes, the marker 0x80 and eight zeros make one block of 16, so openssl is
        // told not to pad.
        const QByteArray expected = openssl({"enc", "-e", "-aes-256-cbc", "-K", key.toHex(), "-iv", iv.toHex(), "-nopad"},
                                            QByteArray("Geheim\xe4") + char(0x80) + QByteArray(8, '\0'));
        QCOMPARE(SecurityCode::encipher(QString::fromLatin1("Geheim\xe4")), QString::fromLatin1(expected.toBase64()));
    }

    void securityCodeRoundTrip_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("storedLength");
        // A stored code is the Base64 form of whole blocks: 16 bytes take 24 characters and 32
        // take 44. An empty code is stored as an empty string, with no block.
        QTest::newRow("empty") << QString() << QString() << 0;
        QTest::newRow("short") << QString("1234") << QString("1234") << 24;
        QTest::newRow("one block, no padding") << QString("ABCDEFGHIJKLMNOP") << QString("ABCDEFGHIJKLMNOP") << 24;
        QTest::newRow("latin-1") << QString::fromUtf8("Grüße") << QString::fromUtf8("Grüße") << 24;
        // The last byte looks like the ISO marker and would be stripped on reading, so a second
        // block is expected here, where the other code of 16 characters takes one.
        QTest::newRow("one block ending in 0x80") << QString("ABCDEFGHIJKLMNO") + QChar(0x80)
                                                  << QString("ABCDEFGHIJKLMNO") + QChar(0x80) << 44;
        // The euro sign has no Latin-1 byte and turns into a question mark, so this code does not
        // come back as it went in.
        QTest::newRow("outside latin-1") << QString::fromUtf8("a€b") << QString("a?b") << 24;
    }

    void securityCodeRoundTrip()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QFETCH(int, storedLength);
        const QString stored = SecurityCode::encipher(code);
        QCOMPARE(stored.size(), storedLength);
        QCOMPARE(SecurityCode::decipher(stored), expected);
    }

    void securityCodeFromDamagedAttribute_data()
    {
        QTest::addColumn<QString>("stored");
        // A lenient decoder skips the stray character and would read back the code.
        QTest::newRow("not base64") << SecurityCode::encipher("1234").insert(8, '*');
        // Fifteen bytes make valid Base64 but no whole AES block, so the refusal has to come after
        // the Base64 step.
        QTest::newRow("partial block") << QString::fromLatin1(QByteArray(15, 'x').toBase64());
    }

    void securityCodeFromDamagedAttribute()
    {
        QFETCH(QString, stored);
        QCOMPARE(SecurityCode::decipher(stored), QString());
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestQAESEncryption)
#include "tst_qaesencryption.moc"
