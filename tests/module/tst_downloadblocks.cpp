/*
 * Checks the steps that prepare a program's blocks for a module: reading the token table from an
 * answer, writing its addresses over the tokens in the code records, and summing the bytes. The
 * type character decides whether an address takes two bytes ('T') or four ('G'). The sum and its
 * weight are passed by reference and carried from block to block, so the blocks must be added in
 * order.
 */
#include "module/DownloadBlocks.h"

#include <QtTest>

// Token addresses put into code records, the table read from the module's answer, and the
// weighted sum of the blocks.
class TestDownloadBlocks : public QObject
{
    Q_OBJECT
private:
    static DownloadBlocks::TokenTable table()
    {
        DownloadBlocks::TokenTable t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = 0xA0B0C000u + quint32(i);
        return t;
    }

private slots:
    // In the first row token 5 becomes 05c0, the low two bytes of table entry 0xA0B0C005, written
    // over the 0x80 and the token. Its length 0200 means two bytes of body, so the next record
    // starts at byte 6.
    void convertCodeSection_data()
    {
        QTest::addColumn<QChar>("type");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("converted");
        // First generation: 0x80, token, 16-bit length, body; two address bytes.
        QTest::newRow("first generation, two records")
            << QChar('T') << QByteArray::fromHex("8005020011228007000033")
            << QByteArray::fromHex("05c0020011220"
                                   "7c0000033");
        // Later generations: 0x80, token, two bytes, 16-bit length, body; four address bytes.
        QTest::newRow("fourth generation with an erased tail")
            << QChar('G') << QByteArray::fromHex("80090000010077ffffff")
            << QByteArray::fromHex("09c0b0a0010077ffffff");
        // The record has a length of 0 and ends at byte 6. The 55 found there ends the walk, so
        // the 80 behind it is not taken for a record.
        QTest::newRow("stops at a byte that starts no record")
            << QChar('G') << QByteArray::fromHex("80010000000055800200000000")
            << QByteArray::fromHex("01c0b0a0000055800200000000");
        QTest::newRow("record header cut short is left alone")
            << QChar('G') << QByteArray::fromHex("8001aa") << QByteArray::fromHex("8001aa");
        // The address is still written when the length, here 255, runs past the section.
        QTest::newRow("length running past the end")
            << QChar('T') << QByteArray::fromHex("8003ff00") << QByteArray::fromHex("03c0ff00");
    }
    void convertCodeSection()
    {
        QFETCH(QChar, type);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, converted);
        // The section sits between other bytes that must stay as they are.
        QByteArray payload = "head" + section + "tail";
        DownloadBlocks::convertCodeSection(payload, 4, section.size(), table(), type);
        QCOMPARE(payload.toHex(), ("head" + converted + "tail").toHex());
    }

    void offsetsOutsideThePayloadChangeNothing()
    {
        QByteArray payload = QByteArray::fromHex("8001000000000000");
        const QByteArray before = payload;
        DownloadBlocks::convertCodeSection(payload, 4, 8, table(), 'G');
        DownloadBlocks::convertCodeSection(payload, -1, 4, table(), 'G');
        QCOMPARE(payload, before);
    }

    void tokenTableFromTheAnswer()
    {
        QByteArray wide;
        // Entry 59 begins with the byte value of a semicolon, so entries must be taken by position
        // and not up to the first semicolon.
        for (int i = 0; i < 256; ++i)
            wide += char(i) + QByteArray(2, '\0') + char(0x10);
        const DownloadBlocks::TokenTable full = DownloadBlocks::tokenTableFrom(wide + ";", 'G');
        QCOMPARE(full[0], 0x10000000u);
        QCOMPARE(full[255], 0x100000FFu);
        const DownloadBlocks::TokenTable narrow = DownloadBlocks::tokenTableFrom(QByteArray::fromHex("3412785601"), 'T');
        QCOMPARE(narrow[0], 0x1234u);
        QCOMPARE(narrow[1], 0x5678u);
        QCOMPARE(narrow[2], 0u); // a short answer fills only what it holds
    }

    void checksumWeightsRunAcrossBlocks()
    {
        // The weight after 32,767 bytes is 65535; then it starts again at 1.
        const QByteArray bytes(32769, '\x01');
        quint32 whole = 0, weight = 1;
        DownloadBlocks::addToChecksum(bytes.constData(), bytes.size(), whole, weight);
        // The weight goes up by 2 for each byte, so the first 32,768 bytes add the odd numbers
        // from 1 to 65535, which is 32768 squared. The last byte adds 1 and leaves the weight at
        // 3.
        QCOMPARE(whole, quint32(32768) * 32768 + 1);
        QCOMPARE(weight, 3u);
        quint32 split = 0;
        weight = 1;
        DownloadBlocks::addToChecksum(bytes.constData(), 1980, split, weight);
        DownloadBlocks::addToChecksum(bytes.constData() + 1980, bytes.size() - 1980, split, weight);
        QCOMPARE(split, whole);
    }

    void blockCounts()
    {
        QCOMPARE(DownloadBlocks::blockCount(0), 0u);
        QCOMPARE(DownloadBlocks::blockCount(1980), 1u);
        QCOMPARE(DownloadBlocks::blockCount(1981), 2u);
        // Each part is rounded up by itself: 4000 bytes take 3 blocks and 10 bytes take 1, while
        // 4010 bytes together would fit into 3.
        QCOMPARE(DownloadBlocks::blockCount(4000) + DownloadBlocks::blockCount(10), 4u);
    }
};

QTEST_GUILESS_MAIN(TestDownloadBlocks)
#include "tst_downloadblocks.moc"
