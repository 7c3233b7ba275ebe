/*
 * Tests the raw pixel form of images that PreparedImage writes and reads. Each PNG of the program
 * is read both by Qt's PNG reader and by PreparedImage, and the results must agree. Small
 * generated images go through encode and decode, and hand-built byte arrays with inconsistent
 * headers must decode to a null image.
 */
#include "app/theme/PreparedImage.h"

#include <QDirIterator>
#include <QImageReader>
#include <QtTest>

#include <cstring>

class TestPreparedImage : public QObject
{
    Q_OBJECT

private:
    // Builds a 16-byte header of four 32-bit numbers in the machine's byte order, followed by
    // filler pixels. The values are not checked against each other, so a row can break one rule at
    // a time: withHeader(2, 2, argb, 8, 16) would be consistent, at 32 bytes in all.
    static QByteArray withHeader(quint32 width, quint32 height, quint32 format, quint32 bytesPerLine, int pixelBytes)
    {
        const quint32 header[4] = {width, height, format, bytesPerLine};
        QByteArray bytes(reinterpret_cast<const char *>(header), sizeof header);
        bytes.append(QByteArray(pixelBytes, '\x5a'));
        return bytes;
    }

private slots:
    void initTestCase() { Q_INIT_RESOURCE(orvanide); }

    // Every image of the program has its pixels beside it, the same in format and every pixel
    // as the PNG reader gives them.
    void everyProgramImageAsThePngReaderReadsIt()
    {
        int images = 0;
        for (QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            // Qt's own images are not the program's.
            if (path.startsWith(QLatin1String(":/qt-project.org/")))
                continue;
            QImageReader reader(path, "png");
            const QImage read = reader.read();
            QVERIFY2(!read.isNull(), qPrintable(path));
            const QImage prepared = PreparedImage::read(path);
            QVERIFY2(!prepared.isNull(), qPrintable(path));
            QCOMPARE(prepared.format(), read.format());
            QCOMPARE(prepared, read);
            ++images;
        }
        // Guards against a resource tree that was not registered, where the loop would find
        // nothing to compare.
        QVERIFY(images > 100);
        QVERIFY(PreparedImage::read(QStringLiteral(":/icons/16x16/no-such-image.png")).isNull());
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("storedFormat");
        QTest::newRow("argb32") << int(QImage::Format_ARGB32) << int(QImage::Format_ARGB32);
        QTest::newRow("rgb32") << int(QImage::Format_RGB32) << int(QImage::Format_RGB32);
        QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied)
                                       << int(QImage::Format_ARGB32_Premultiplied);
        // The one row whose format changes on the way: three bytes per pixel go in and four come
        // out.
        QTest::newRow("rgb888 as argb32") << int(QImage::Format_RGB888) << int(QImage::Format_ARGB32);
    }

    // An odd width gives rows whose stored length differs from the image's own padded lines.
    void roundTrip()
    {
        QFETCH(int, format);
        QFETCH(int, storedFormat);
        // In RGB888 a row of 7 pixels takes 21 bytes, which QImage pads to 24.
        QImage image(7, 5, QImage::Format(format));
        // Each pixel gets its own colour, so swapped rows or columns show. The largest values are
        // 180, 200 and, for alpha, 160, all within 255.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor(x * 30, y * 50, 200, format == QImage::Format_ARGB32 ? 40 + x * 20 : 255));
        const QImage decoded = PreparedImage::decode(PreparedImage::encode(image));
        QCOMPARE(int(decoded.format()), storedFormat);
        QCOMPARE(decoded, image.convertToFormat(QImage::Format(storedFormat)));
    }

    void damagedBytesGiveNoImage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const int argb = QImage::Format_ARGB32;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header cut short") << withHeader(2, 2, argb, 8, 16).left(12);
        QTest::newRow("one byte short") << withHeader(2, 2, argb, 8, 15);
        QTest::newRow("one byte over") << withHeader(2, 2, argb, 8, 17);
        QTest::newRow("no width") << withHeader(0, 2, argb, 0, 0);
        QTest::newRow("no height") << withHeader(2, 0, argb, 8, 0);
        // The 24 pixel bytes agree with two lines of 12, so only the check against the width, 2
        // times 4 bytes, can reject this.
        QTest::newRow("line length not the width's") << withHeader(2, 2, argb, 12, 24);
        QTest::newRow("format of another depth") << withHeader(2, 2, QImage::Format_RGB16, 8, 16);
        QTest::newRow("format beyond the list") << withHeader(2, 2, 0xffffu, 8, 16);
        // Line length and byte count both fit a width of 5000, which leaves the limit on the side
        // as the reason for refusal.
        QTest::newRow("side beyond the limit") << withHeader(5000, 1, argb, 20000, 20000);
        // Sizes whose product wraps round in 32 bits must not pass the length check.
        QTest::newRow("wrapping size") << withHeader(0x40000000u, 4, argb, 0, 16);
    }

    void damagedBytesGiveNoImage()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(PreparedImage::decode(bytes).isNull());
    }
};

QTEST_MAIN(TestPreparedImage)
#include "tst_preparedimage.moc"
