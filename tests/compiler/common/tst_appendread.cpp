/*
 * Runs appendRead on an in-memory device with a two-byte array, checking for each data row both
 * the count returned and the array's final contents.
 */
#include "common/AppendRead.h"

#include <QBuffer>
#include <QtTest>

class TestAppendRead : public QObject
{
    Q_OBJECT
private slots:
    // The bytes held stay; only what the read delivered follows them, whatever it returned.
    void keepsWhatArrived_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("n");
        QTest::addColumn<qint64>("got");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("full read") << QByteArray("abcdef") << true << 4 << qint64(4) << QByteArray("xyabcd");
        // Eight bytes are asked for and three exist, so the array must end at 2 + 3 = 5 bytes,
        // with no unfilled tail up to 10.
        QTest::newRow("short read") << QByteArray("abc") << true << 8 << qint64(3) << QByteArray("xyabc");
        QTest::newRow("at end") << QByteArray() << true << 8 << qint64(0) << QByteArray("xy");
        QTest::newRow("read fails") << QByteArray("abc") << false << 8 << qint64(-1) << QByteArray("xy");
    }

    void keepsWhatArrived()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, readable);
        QFETCH(int, n);
        QFETCH(qint64, got);
        QFETCH(QByteArray, after);
        QBuffer buffer;
        buffer.setData(data);
        // Reading a buffer left unopened gives -1 and a Qt warning; the warning must be announced
        // before the read, and the test fails if it never comes.
        if (readable)
            QVERIFY(buffer.open(QIODevice::ReadOnly));
        else
            QTest::ignoreMessage(QtWarningMsg, "QIODevice::read (QBuffer): device not open");
        QByteArray bytes("xy");
        QCOMPARE(appendRead(buffer, bytes, n), got);
        QCOMPARE(bytes, after);
    }
};

QTEST_GUILESS_MAIN(TestAppendRead)
#include "tst_appendread.moc"
