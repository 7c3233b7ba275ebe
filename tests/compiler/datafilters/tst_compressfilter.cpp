/*
 * Checks compressFile() for methods 0, 1 and 3, which turn the bytes of a file into a packed
 * stream. The streams rows pin exact output bytes for short inputs. For methods 0 and 1 the two
 * expand functions decode the stream again, so longer inputs can be checked by comparing them with
 * what comes back. Method 3 has no reader here and is covered by fixed streams and by the size of
 * its worst case.
 */
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "datafilters/CompressFilter.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Readers of methods 0 and 1 as the module reads them; an empty result stands for a stream
// that does not read back.
QByteArray expandMethod0(const QByteArray &stream)
{
    // A stream is the method byte, the escape byte, then items up to the end mark. A byte other
    // than the escape stands for itself.
    if (stream.size() < 2 || stream[0] != 0)
        return QByteArray();
    const char escape = stream[1];
    QByteArray out;
    for (int i = 2; i < stream.size(); ++i) {
        if (stream[i] != escape) {
            out += stream[i];
            continue;
        }
        if (++i >= stream.size())
            return QByteArray();
        // The cast keeps counts above 127 positive where char is signed.
        const int n = uint8_t(stream[i]);
        // Escape and 0 are the end mark, which must also be the last two bytes of the stream.
        if (n == 0)
            return i + 1 == stream.size() ? out : QByteArray();
        // Counts 1 to 3 mean that many escape bytes and carry no byte of their own. From 4 on the
        // repeated byte follows: 01 04 41 is AAAA when 01 is the escape.
        if (n <= 3) {
            out += QByteArray(n, escape);
        } else {
            if (++i >= stream.size())
                return QByteArray();
            out += QByteArray(n, stream[i]);
        }
    }
    return QByteArray();
}

QByteArray expandMethod1(const QByteArray &stream)
{
    // Run lengths for the codes 26 to 31; the codes 0 to 25 mean 3 to 28 directly.
    static const int longLengths[6] = {51, 77, 103, 207, 157, 58};
    if (stream.size() < 8 || stream[0] != 1)
        return QByteArray();
    const char escape = stream[1];
    const QByteArray table = stream.mid(2, 6);
    QByteArray out;
    for (int i = 8; i < stream.size(); ++i) {
        if (stream[i] != escape) {
            out += stream[i];
            continue;
        }
        if (++i >= stream.size())
            return QByteArray();
        const int x = uint8_t(stream[i]);
        // This value would also be class 0 with code 0, a run of three with its byte following. It
        // is taken as the end mark, so such a run cannot be written that way.
        if (x == 0)
            return i + 1 == stream.size() ? out : QByteArray();
        // The upper three bits choose where the repeated byte comes from and the lower five give
        // the length. Class 0 has the byte following, class 1 repeats the escape, and classes 7
        // down to 2 use table entries 0 to 5.
        const int runClass = x >> 5;
        const int code = x & 31;
        // These two codes mean one or two literal escape bytes, so escape runs of 4 and 5, which
        // would have the same codes, need another form.
        if (runClass == 1 && (code == 1 || code == 2)) {
            out += QByteArray(code, escape);
            continue;
        }
        const int n = code <= 25 ? code + 3 : longLengths[code - 26];
        if (runClass == 0) {
            if (++i >= stream.size())
                return QByteArray();
            out += QByteArray(n, stream[i]);
        } else if (runClass == 1) {
            out += QByteArray(n, escape);
        } else {
            out += QByteArray(n, table[7 - runClass]);
        }
    }
    return QByteArray();
}

QByteArray compressed(const QByteArray &input, int method)
{
    const FilterResult result = compressFile(input, method, "in.bin");
    // A failure gives a text that neither reader accepts, as its first byte is no method number,
    // so it cannot pass for a result.
    return result.ok && result.messages.empty() ? result.output : QByteArray("failed");
}

} // namespace

class TestCompressFilter : public QObject
{
    Q_OBJECT

private slots:
    void streams_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QByteArray everyByte;
        for (int i = 0; i < 256; ++i)
            everyByte += char(i);
        QTest::newRow("0: one byte") << 0 << QByteArray("A") << hex("0001410100");
        QTest::newRow("0: AAAA") << 0 << QByteArray("AAAA") << hex("00010104410100");
        QTest::newRow("0: AAA") << 0 << QByteArray("AAA") << hex("00014141410100");
        // The count is a single byte, so 300 is split into 255 (ff) and 45 (2d).
        QTest::newRow("0: 300 bytes") << 0 << QByteArray(300, 5) << hex("000101ff05012d050100");
        QTest::newRow("0: 256 bytes") << 0 << QByteArray(256, 'A') << hex("000101ff41410100");
        // No value is free to be the escape, so ff serves and also occurs in the input: ff 01 is
        // that one byte, ff 00 the end.
        QTest::newRow("0: every byte") << 0 << everyByte << hex("00ff") + everyByte.left(255) + hex("ff01ff00");
        QTest::newRow("0: escape 2") << 0 << hex("000000000001") << hex("0002020500010200");
        const QByteArray runs = QByteArray("Z") + "AAAA" + "Z" + "BBBB" + "Z";
        // The escape is 01 and the first table entry is 42. Then 01 01 41 is four A with the byte
        // written out, and 01 e1 is class 7 with code 1, four B from the table.
        QTest::newRow("1: run table") << 1 << runs << hex("0101424200000000") + "Z" + hex("010141") + "Z" + hex("01e1") + "Z" + hex("0100");
        // The run reaches the end of the input and does not enter the table, so its byte is
        // written out; code 3 stands for length 6.
        QTest::newRow("1: last run not counted") << 1 << QByteArray("AAAAAA") << hex("0101000000000000") + hex("010341") + hex("0100");
        QTest::newRow("1: table byte run of 3") << 1 << runs + "BBB" << hex("0101424200000000") + "Z" + hex("010141") + "Z" + hex("01e1") + "Z" + hex("01e0") + hex("0100");
        // The input is 47 zero bits and a one bit. The upper half of each code indexes the 16
        // lengths: c, b and 4 give 32 + 11 + 4 = 47, and 1 gives the single bit. The third byte is
        // 0 here, where the first bit is 0, and 1 in the next row, where it is 1.
        QTest::newRow("3: six bytes") << 3 << hex("000000000001")
                                      << hex("030000") + hex("000102030405060708090a0b204080ff") + hex("c0b04010") + hex("00");
        QTest::newRow("3: 300 bits") << 3 << QByteArray(37, char(0xff)) + hex("f0")
                                     << hex("030001") + hex("000102030405060708090a0b204080ff") + hex("f0c0b020") + hex("40") + hex("00");
    }

    void streams()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(compressed(input, method).toHex(), expected.toHex());
    }

    // Runs of the escape byte and short plain runs that the item codes alone would mistake
    // for other items or for the end, and long runs cut into segments.
    void readsBack_data()
    {
        QTest::addColumn<QByteArray>("input");
        // Uses up the values 1 to 254, so the runs of 255 appended below meet an input in which
        // hardly any value is free.
        QByteArray allButNothing;
        for (int i = 1; i < 255; ++i)
            allButNothing += char(i);
        QTest::newRow("run of three") << QByteArray("xBBBx");
        for (int n : {1, 2, 3, 4, 5, 6, 28, 29, 30, 31, 52, 300, 1000})
            QTest::newRow(qPrintable(QStringLiteral("escape run %1").arg(n))) << allButNothing + QByteArray(n, char(255)) + "q";
        // The lengths lie around the borders of the length codes, such as 28 and 207, and beyond
        // them. The run of c is followed by another byte, while the run of e ends the input.
        for (int n : {3, 4, 27, 28, 29, 50, 51, 53, 58, 77, 157, 207, 208, 256, 1000, 4099})
            QTest::newRow(qPrintable(QStringLiteral("run %1").arg(n))) << QByteArray("ab") + QByteArray(n, 'c') + "d" + QByteArray(n, 'e');
        QByteArray random(5000, '\0');
        QRandomGenerator generator(20);
        // About three bytes in four are r, which gives many runs of changing length; the fixed
        // seed repeats them in each run.
        for (char &c : random)
            c = char(generator.bounded(4) == 0 ? generator.bounded(256) : 'r');
        QTest::newRow("random runs") << random;
    }

    void readsBack()
    {
        QFETCH(QByteArray, input);
        QCOMPARE(expandMethod0(compressed(input, 0)).toHex(), input.toHex());
        QCOMPARE(expandMethod1(compressed(input, 1)).toHex(), input.toHex());
    }

    void emptyInputEndsTheCompile()
    {
        const FilterResult result = compressFile(QByteArray(), 1, "in.bin");
        QVERIFY(!result.ok);
        QCOMPARE(int(result.messages.size()), 1);
        QCOMPARE(result.messages[0].id, MessageId::FilterSourceEmpty);
        QCOMPARE(result.messages[0].extra, QByteArray("in.bin"));
        QCOMPARE(result.messages[0].severity, int(SeverityFatal));
    }

    // Alternating bits are the worst case: a code byte per bit, eight per input byte.
    void incompressibleBitsFit()
    {
        const QByteArray input(4096, char(0x55));
        const QByteArray stream = compressed(input, 3);
        // 0x55 alternates with each bit, so each run is one bit long. The sum is 3 header bytes,
        // 16 lengths, 32768 codes and the end byte.
        QCOMPARE(stream.size(), 3 + 16 + 8 * input.size() + 1);
        QCOMPARE(stream.count(char(0x10)), 8 * input.size());
    }
};

QTEST_APPLESS_MAIN(TestCompressFilter)
#include "tst_compressfilter.moc"
