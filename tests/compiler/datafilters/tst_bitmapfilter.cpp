/*
 * Checks convertBitmap() on small bitmaps built in memory, with one table of inputs that convert
 * and one of inputs that are refused. A row gives the file bytes and the filter code, and for
 * conversions also the parameters. A conversion must return the exact output bytes and no message;
 * a refusal must return a single message naming the file, and no output. Most of the expected
 * bytes follow from three things: stored rows run from bottom to top, are padded to four bytes,
 * and come out top row first.
 */
#include "DataFileMakers.h"

#include "common/MessageIds.h"
#include "datafilters/BitmapFilter.h"

#include <QtTest>

using namespace DataFileMakers;

namespace {

// The 8 x 2 bitmap whose stored rows are 0x81 (bottom) and 0xFF (top).
QByteArray twoRows(const QByteArray &palette)
{
    return monochrome8(palette, QByteArray::fromHex("81ff"));
}

QList<int> messageIds(const FilterResult &result)
{
    // Comparing the whole list of ids catches an extra message as well as a missing or wrong one.
    QList<int> ids;
    for (const FilterMessage &message : result.messages)
        ids << message.id;
    return ids;
}

} // namespace

class TestBitmapFilter : public QObject
{
    Q_OBJECT

private slots:
    void converts_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QVector<double>>("parameters");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray white = whiteBlackPalette();
        QTest::newRow("rows, top row first") << twoRows(white) << int(BitmapRows) << QVector<double>() << QByteArray::fromHex("ff81");
        // The output starts with width 8 and height 2, each as two bytes with the low byte first,
        // then a zero byte, then the rows.
        QTest::newRow("rows with size") << twoRows(white) << int(BitmapRowsWithSize) << QVector<double>() << QByteArray::fromHex("0800020000ff81");
        // With black as entry 0 each bit is flipped: ff becomes 00 and 81 becomes 7e.
        QTest::newRow("black entry 0 inverts") << twoRows(blackWhitePalette()) << int(BitmapRows) << QVector<double>() << QByteArray::fromHex("007e");
        // Ten pixels: two bytes a row of the four stored.
        QTest::newRow("ten pixels wide") << bitmap(10, 1, 1, white, QByteArray::fromHex("abcdeeee")) << int(BitmapRows) << QVector<double>()
                                         << QByteArray::fromHex("abcd");
        // b5 is 10110101 in bits, the pattern that all the group rows below cut up.
        const QByteArray b5 = monochrome8(white, QByteArray::fromHex("b5"));
        // The parameters are the group width and a left shift. The groups 1011 and 0101 are 0b and
        // 05, and shifted by 4 they become b0 and 50.
        QTest::newRow("groups 4 shifted 4") << b5 << int(BitmapGroups) << QVector<double>{4, 4} << QByteArray::fromHex("b050");
        QTest::newRow("groups 4") << b5 << int(BitmapGroups) << QVector<double>{4, 0} << QByteArray::fromHex("0b05");
        // The groups are 101, 101 and 01, the last filled up with a zero bit from the row's
        // padding to 010, which gives 5, 5 and 2.
        QTest::newRow("groups 3 into padding") << b5 << int(BitmapGroups) << QVector<double>{3, 0} << QByteArray::fromHex("050502");
        QTest::newRow("group width 16 is 8") << b5 << int(BitmapGroups) << QVector<double>{16} << QByteArray::fromHex("b5");
        QTest::newRow("groups without parameters") << b5 << int(BitmapGroups) << QVector<double>() << QByteArray::fromHex("b5");
        // A group of 6 leaves room for a shift of only 2, so the 6 asked for is reduced: 101101
        // becomes b4, and 010000 becomes 40.
        QTest::newRow("shift cut to the byte") << b5 << int(BitmapGroups) << QVector<double>{6, 6} << QByteArray::fromHex("b440");
        // The last stored row, ff, is the top one. Each byte is one column with its top pixel in
        // bit 0, so all eight columns give 01.
        QTest::newRow("8x8 columns") << monochrome8(white, QByteArray::fromHex("00000000000000ff")) << int(BitmapColumns) << QVector<double>()
                                     << QByteArray(8, '\x01');
        // A group of two rows gives two bytes, not eight. The top row 80 sets the leftmost pixel,
        // so the first column is 01 and the second 00.
        QTest::newRow("short last column group") << monochrome8(white, QByteArray::fromHex("0180")) << int(BitmapColumns) << QVector<double>()
                                                 << QByteArray::fromHex("0100");
        // 256 entries of four bytes, stored as blue, green, red and a zero. Only entries 1 and 2
        // get a colour.
        QByteArray palette8(1024, '\0');
        palette8.replace(4, 4, QByteArray::fromHex("0a141e00"));
        palette8.replace(8, 4, QByteArray::fromHex("28323c00"));
        // Palette colours come out as red, green, blue, so entry 1, stored as 0a 14 1e, becomes 1e
        // 14 0a. The row is three pixels wide, but the output fills it up to four.
        QTest::newRow("8-bit colour") << bitmap(3, 1, 8, palette8, QByteArray::fromHex("01020100")) << int(BitmapColourPixels) << QVector<double>()
                                      << QByteArray::fromHex("1e140a00"
                                                             "3c322800"
                                                             "1e140a00"
                                                             "00000000");
        // Here the stored order of the three colour bytes is kept, unlike with a palette. Each row
        // of one pixel is filled up to four with zeros, and the ff padding bytes do not reach the
        // output.
        QTest::newRow("24-bit colour keeps blue, green, red")
            << bitmap(1, 2, 24, QByteArray(), QByteArray::fromHex("010203ff"
                                                                  "040506ff"))
            << int(BitmapColourPixels) << QVector<double>()
            << QByteArray::fromHex("04050600"
                                   "00000000"
                                   "00000000"
                                   "00000000"
                                   "01020300"
                                   "00000000"
                                   "00000000"
                                   "00000000");
        // The height -2 is written as the 16-bit value fffe, low byte first, and no row follows.
        QTest::newRow("negative height, no pixels") << bitmap(8, -2, 1, white, QByteArray()) << int(BitmapRowsWithSize) << QVector<double>()
                                                    << QByteArray::fromHex("0800feff00");
    }

    void converts()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QVector<double>, parameters);
        QFETCH(QByteArray, expected);
        const FilterResult result = convertBitmap(input, code, std::vector<double>(parameters.begin(), parameters.end()), "pic.bmp");
        QVERIFY(result.messages.empty());
        QVERIFY(result.ok);
        // Both sides are compared as hex so that a failure prints readable bytes.
        QCOMPARE(result.output.toHex(), expected.toHex());
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("message");
        const QByteArray white = whiteBlackPalette();
        // This file is intact and merely has the wrong colour depth for the filter, so it gets a
        // message of its own.
        QTest::newRow("24-bit as monochrome") << bitmap(1, 1, 24, QByteArray(), QByteArray(4, '\0')) << int(BitmapRows) << MessageId::NotMonochromeBitmap;
        QTest::newRow("not BM") << QByteArray("XM") + twoRows(white).mid(2) << int(BitmapRows) << MessageId::NotBmpFile;
        QTest::newRow("empty file") << QByteArray() << int(BitmapColumns) << MessageId::NotBmpFile;
        QByteArray core = twoRows(white);
        // Byte 14 starts the size field of the second header; 12 is the size of the old core
        // header, where a Windows bitmap has at least 40.
        core[14] = 12;
        QTest::newRow("core header") << core << int(BitmapRows) << MessageId::NotWindowsBitmap;
        // The two headers take 14 and 40 bytes, so 40 bytes end inside the second one.
        QTest::newRow("headers cut") << twoRows(white).left(40) << int(BitmapRows) << MessageId::NotWindowsBitmap;
        // Sizes that lie: the rows they name are not in the file.
        QTest::newRow("height beyond the file") << bitmap(8, 1000, 1, white, QByteArray(8, '\0')) << int(BitmapRows) << MessageId::NotWindowsBitmap;
        QTest::newRow("width beyond the file") << bitmap(0x7fffffff, 2, 1, white, QByteArray(8, '\0')) << int(BitmapGroups) << MessageId::NotWindowsBitmap;
        // Width times height does not fit in 32 bits here, so a size check in plain int could wrap
        // round and let the file through.
        QTest::newRow("huge columns") << bitmap(0x7fffffff, 0x7fffffff, 1, white, QByteArray(8, '\0')) << int(BitmapColumns) << MessageId::NotWindowsBitmap;
        QTest::newRow("colour beyond the file") << bitmap(100, 100, 24, QByteArray(), QByteArray(16, '\0')) << int(BitmapColourPixels) << MessageId::NotWindowsBitmap;
        // A palette of 256 entries needs 1024 bytes, and the file has only 100 after its headers.
        QTest::newRow("palette missing") << bitmap(3, 1, 8, QByteArray(100, '\0'), QByteArray()) << int(BitmapColourPixels) << MessageId::NotWindowsBitmap;
        QTest::newRow("bit count 0 in colour") << bitmap(1, 1, 0, QByteArray(), QByteArray(4, '\0')) << int(BitmapColourPixels) << MessageId::NotWindowsBitmap;
        // Bytes 10 to 13 hold the pixel offset, low byte first. Setting the lowest to ff and the
        // highest to 7f makes it huge, yet still positive as a signed number.
        QByteArray offsetBeyond = twoRows(white);
        offsetBeyond[10] = char(0xff);
        offsetBeyond[13] = char(0x7f);
        QTest::newRow("pixel offset beyond the file") << offsetBeyond << int(BitmapRows) << MessageId::NotWindowsBitmap;
    }

    void refuses()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(int, message);
        const FilterResult result = convertBitmap(input, code, {}, "pic.bmp");
        QVERIFY(!result.ok);
        QCOMPARE(messageIds(result), QList<int>{message});
        QCOMPARE(result.messages.front().extra, QByteArray("pic.bmp"));
        QVERIFY(result.output.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestBitmapFilter)
#include "tst_bitmapfilter.moc"
