/*
 * Checks ByteWriter's layout byte by byte, then reads bytes back in order through a ByteCursor
 * over a ByteView until the data runs out.
 */
#include "runfile/ByteView.h"
#include "runfile/ByteWriter.h"

#include <QtTest>

class TestBytes : public QObject
{
    Q_OBJECT
private slots:
    void writerLaysOutLittleEndian()
    {
        ByteWriter out;
        out.u8(0x01);
        out.u16(0x0302);
        out.u32(0x07060504);
        out.raw("ab");
        out.alignTo(4);
        out.padTo(16, 0xEE);
        // A patch overwrites two of the padding bytes in place and leaves the write position at
        // 16.
        out.patchU16(14, 0x0908);
        QCOMPARE(out.bytes(), QByteArray::fromHex("01020304050607 6162 000000 eeee 0809"));
        QCOMPARE(out.position(), uint32_t(16));
    }

    void cursorReadsInOrderAndStopsAtTheEnd()
    {
        const QByteArray bytes = QByteArray::fromHex("0201 06050403 414243");
        const ByteView view(bytes);
        ByteCursor cursor(view, 0);
        QCOMPARE(cursor.u16(), uint16_t(0x0102));
        QCOMPARE(cursor.u32(), uint32_t(0x03040506));
        QVERIFY(cursor.has(3));
        QVERIFY(!cursor.has(4));
        QCOMPARE(cursor.bytes(2), QByteArray("AB"));
        QCOMPARE(cursor.position(), uint64_t(8));
        QVERIFY(cursor.ok());

        // One byte is left at position 8, too few for a u16: the read gives 0 and marks the cursor
        // as failed.
        QCOMPARE(cursor.u16(), uint16_t(0));
        QVERIFY(!cursor.ok());
        // Once failed, a read that would fit fails too and the position stays.
        QCOMPARE(cursor.bytes(1), QByteArray());
        QCOMPARE(cursor.position(), uint64_t(8));

        // Adding 4 to this position wraps round to 2, so a bounds check on the plain sum would
        // wrongly accept the read.
        ByteCursor far(view, ~uint64_t(0) - 1);
        QCOMPARE(far.u32(), uint32_t(0));
        QVERIFY(!far.ok());
    }
};

QTEST_GUILESS_MAIN(TestBytes)
#include "tst_bytes.moc"
