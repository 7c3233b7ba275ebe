/*
 * Tests the weighted sums that OutputChecksum keeps over output data, and the XOR encoding of
 * written sums, of the length word and of the security code. One shared object holds the mode, the
 * lane sums, the byte count and the stored value, so it is reset before each test, and a test that
 * needs a certain mode sets it before adding bytes. Three-lane mode fills lanes 1 to 3, the other
 * modes lane 0. Expected sums come from a byte-by-byte loop or from small cases worked by hand.
 */
#include "SeededBytes.h"
#include "runfile/KeyTables.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/OutputChecksum.h"

#include <QtTest>

class TestOutputChecksum : public QObject
{
    Q_OBJECT

    static const uint8_t *bytes(const QByteArray &data) { return reinterpret_cast<const uint8_t *>(data.constData()); }

private slots:
    void initTestCase()
    {
#if defined(__GNUC__) && defined(__SSE2__) && !defined(ORVAN_PLAIN_BLOCK_SUMS) && !defined(ORVAN_NO_AVX2_BLOCK_SUMS)
        // The sums take the processor's widest path: say so where that is not the AVX2 one.
        if (!__builtin_cpu_supports("avx2"))
            qInfo("this processor has no AVX2: its block sums are the SSE2 ones checked elsewhere");
#endif
    }

    // QtTest calls this before every test and every data row. Without it the sums, the byte count
    // and the mode would carry over, as all tests use the same object.
    void init()
    {
        OutputChecksum::shared().reset();
    }

    void lanes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<uint>>("sums");

        QTest::newRow("single lane") << 1 << QByteArray("\1\1\1", 3) << QList<uint>{9, 0, 0, 0};
        // Each lane has its own start and step: 5 + 7 + 9 = 21, 77 + 81 + 85 = 243 and 23 + 29 +
        // 35 = 87. Lane 0 in the row above gives 1 + 3 + 5 = 9.
        QTest::newRow("three lanes") << 3 << QByteArray("\1\1\1", 3) << QList<uint>{0, 21, 243, 87};
        QTest::newRow("weights wrap after 65535")
            << 1 << QByteArray(32768, '\0') + QByteArray("\1\1", 2) << QList<uint>{1 + 3, 0, 0, 0};
    }

    void lanes()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, data);
        QFETCH(QList<uint>, sums);
        auto &checksum = OutputChecksum::shared();
        checksum.setMode(OutputChecksum::Mode(mode));
        checksum.add(bytes(data), uint32_t(data.size()));
        for (int lane = 0; lane < 4; ++lane)
            QCOMPARE(checksum.sum(lane), uint32_t(sums[lane]));
        QCOMPARE(checksum.byteCount(), uint32_t(data.size()));
    }

    // No mode is set here, so the test also relies on lane 0 being in use after a reset. Byte
    // 32767 has weight 2 * 32767 + 1 = 65535.
    void lastWeightBeforeTheWrapIs65535()
    {
        auto &checksum = OutputChecksum::shared();
        QByteArray data(32768, '\0');
        data[32767] = 1;
        checksum.add(bytes(data), uint32_t(data.size()));
        QCOMPARE(checksum.sum(0), 65535u);
    }

    // Sums taken over any split of the bytes, around each lane's weight wrap, equal the sums
    // taken byte by byte from the weights' definition.
    void piecesAcrossWeightWraps_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("split");
        // The byte every position holds, or -1 for seeded random bytes.
        QTest::addColumn<int>("fill");

        // Lane 0 wraps after 32768 bytes; lanes 1..3 after 32766, 16365 and 10919.
        QTest::newRow("empty") << 1 << 0 << 0 << -1;
        QTest::newRow("one byte") << 1 << 1 << 0 << -1;
        QTest::newRow("shorter than a block") << 1 << 15 << 0 << -1;
        QTest::newRow("blocks and a tail, split inside a block") << 1 << 16 * 5 + 7 << 3 << -1;
        QTest::newRow("three lanes, blocks split at a block's end") << 3 << 16 * 9 << 32 << -1;
        QTest::newRow("lane 0 up to its wrap") << 1 << 32768 << 32767 << -1;
        QTest::newRow("lane 0 split at its wrap") << 1 << 70000 << 32768 << -1;
        QTest::newRow("lane 0 past three wraps") << 2 << 100001 << 1 << -1;
        // The last byte before lane 3's wrap has weight 23 + 6 * 10918 = 65531. The next weight
        // would be 65537 and becomes 1, and the second call has to start with it.
        QTest::newRow("three lanes split at lane 3's wrap") << 3 << 40000 << 10919 << -1;
        QTest::newRow("three lanes split one before lane 2's wrap") << 3 << 40000 << 16364 << -1;
        QTest::newRow("three lanes past many wraps") << 3 << 200003 << 99999 << -1;
        QTest::newRow("three lanes split a byte past lane 1's wrap") << 3 << 98305 << 32767 << -1;
        // Lane 3's second round starts from weight 1, not 23, and lasts 10923 bytes, so it ends at
        // 10919 + 10923 = 21842. The second call gets 32 bytes before that wrap and 29 after it.
        QTest::newRow("three lanes split a block before lane 3's second wrap") << 3 << 21871 << 21842 - 32 << -1;
        // The largest bytes give the largest partial sums: none may saturate or overflow.
        QTest::newRow("every byte 255, three lanes") << 3 << 70001 << 97 << 255;
        QTest::newRow("every byte 255, lane 0") << 1 << 65600 << 32 * 3 << 255;
    }

    void piecesAcrossWeightWraps()
    {
        QFETCH(int, mode);
        QFETCH(int, size);
        QFETCH(int, split);
        QFETCH(int, fill);
        const QByteArray data = fill < 0 ? seededBytes(size, 12345) : QByteArray(size, char(fill));
        const uint32_t start[4] = {1, 5, 77, 23};
        const uint32_t step[4] = {2, 2, 4, 6};
        uint32_t expected[4] = {};
        for (int lane = 0; lane < 4; ++lane) {
            // Skips lane 0 for three lanes, and lanes 1 to 3 otherwise. Their expected sums stay
            // 0, so a lane summed in the wrong mode is noticed.
            if ((lane == 0) == (mode == OutputChecksum::ThreeLanes))
                continue;
            uint32_t weight = start[lane];
            for (const char byte : data) {
                // The unsigned sum wraps modulo 2^32; the rows filled with 255 go far beyond that.
                expected[lane] += weight * uint8_t(byte);
                weight += step[lane];
                // A wrap subtracts 65536 and does not go back to the start value. The first wrap
                // takes each lane from 65537 to 1, but lane 3's second one goes from 65539 to 3.
                if (weight > 65535)
                    weight -= 65536;
            }
        }
        auto &checksum = OutputChecksum::shared();
        checksum.setMode(OutputChecksum::Mode(mode));
        checksum.add(bytes(data), uint32_t(split));
        checksum.add(bytes(data) + split, uint32_t(size - split));
        for (int lane = 0; lane < 4; ++lane)
            QCOMPARE(checksum.sum(lane), expected[lane]);
        QCOMPARE(checksum.byteCount(), uint32_t(size));
    }

    void verifyData_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<uint>("sum");
        QTest::addColumn<uint>("stored");

        const QByteArray ten = QByteArray::fromHex("01010101010178563412");
        // Mode 2 reads the last four bytes, 78 56 34 12, as the stored sum, low byte first, and
        // sums the six ones before them to 36. Mode 1 leaves two trailer bytes at the end, so 01
        // 01 78 56 is the stored sum and four ones give 16.
        QTest::newRow("stored in the last four bytes") << 2 << ten << 1u + 3 + 5 + 7 + 9 + 11 << 0x12345678u;
        QTest::newRow("stored before a trailer") << 1 << ten << 1u + 3 + 5 + 7 << 0x56780101u;
        // There is no room for a sum and its trailer here: nothing is summed, and the bytes
        // present become the low bytes of the stored value.
        QTest::newRow("shorter than its tail") << 1 << QByteArray::fromHex("aabb") << 0u << 0xbbaau;
        QTest::newRow("empty") << 2 << QByteArray() << 0u << 0u;
    }

    void verifyData()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, image);
        QFETCH(uint, sum);
        QFETCH(uint, stored);
        auto &checksum = OutputChecksum::shared();
        checksum.setMode(OutputChecksum::Mode(mode));
        checksum.verifyData(bytes(image), uint32_t(image.size()));
        QCOMPARE(checksum.sum(0), sum);
        QCOMPARE(checksum.stored(), stored);
        // verifyData leaves this mode behind whichever of the two modes the row set, so a caller
        // has to set its own again afterwards.
        QCOMPARE(checksum.mode(), OutputChecksum::SingleLaneWithTrailer);
    }

    // Three lanes are written as little-endian words, each XORed with four bytes of linkKey from
    // its own offset, 12 bytes in all. After the reset the object is back to lane 0, whose sum
    // goes out unchanged in 4 bytes.
    void writtenChecksumsAreEncodedOnlyForThreeLanes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sums.bin");
        auto &checksum = OutputChecksum::shared();
        {
            BinaryFile file;
            QVERIFY(file.open(path, BinaryFile::Write));
            const uint8_t one[3] = {1, 1, 1};
            checksum.setMode(OutputChecksum::ThreeLanes);
            checksum.add(one, 3);
            QCOMPARE(checksum.writeChecksum(file), 12u);
            checksum.reset();
            checksum.add(one, 3);
            QCOMPARE(checksum.writeChecksum(file), 4u);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written.size(), 16);
        const auto word = [&written](int at) { return qFromLittleEndian<quint32>(written.constData() + at); };
        const auto key = [](int first) { return qFromLittleEndian<quint32>(KeyTables::linkKey + first); };
        QCOMPARE(word(0), 21u ^ key(50));
        QCOMPARE(word(4), 243u ^ key(104));
        QCOMPARE(word(8), 87u ^ key(83));
        QCOMPARE(word(12), 9u);
    }

    // The placeholder must be written first: it keeps four bytes free, which writeEncodedByteCount
    // later fills with the count XORed with linkKey bytes 23 to 26. The payload must still stand
    // at offset 4 after that. The count of 12 is 4 + 8.
    void lengthWordIsWrittenAtTheStart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("remote.bin");
        {
            BinaryFile file;
            QVERIFY(file.open(path, BinaryFile::Write));
            QVERIFY(OutputChecksum::writeLengthPlaceholder(file));
            QCOMPARE(file.write("payload!", 8), 8u);
            QVERIFY(OutputChecksum::writeEncodedByteCount(file, 12));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written.mid(4), QByteArray("payload!"));
        QCOMPARE(qFromLittleEndian<quint32>(written.constData()), 12u ^ qFromLittleEndian<quint32>(KeyTables::linkKey + 23));
    }

    void securityCode_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("encoded");
        QTest::newRow("three characters") << 3 << true;
        QTest::newRow("thirty-two characters") << 32 << true;
        QTest::newRow("none") << 0 << false;
        QTest::newRow("longer than the field") << 33 << false;
        QTest::newRow("negative") << -1 << false;
    }

    // The record starts with a two-byte length, low byte first, and up to 32 characters. The
    // encoder writes both to offsets 34 and 68, XORed with linkKey from 1 and from 35, and leaves
    // the plain field alone. A length of 3 changes bytes 34 to 38 and 68 to 72: byte 36 is 'A' ^
    // linkKey[3] and byte 70 is 'A' ^ linkKey[37]. A length of 0, 33 or -1 changes nothing.
    void securityCode()
    {
        QFETCH(int, length);
        QFETCH(bool, encoded);
        uint8_t record[400];
        std::fill(std::begin(record), std::end(record), 0xEE);
        record[0] = uint8_t(length);
        record[1] = uint8_t(length >> 8);
        for (int i = 0; i < 32; ++i)
            record[2 + i] = uint8_t('A' + i);
        // The encoder works in place, so this copy keeps the plain bytes and the 0xEE filling to
        // compare with.
        uint8_t before[400];
        std::copy(std::begin(record), std::end(record), before);

        encodeSecurityCode(record);

        for (int at = 0; at < 400; ++at) {
            int key = -1;
            if (encoded && at >= 34 && at < 36 + length)
                key = 1 + (at - 34);
            else if (encoded && at >= 68 && at < 70 + length)
                key = 35 + (at - 68);
            const int plain = key < 0 ? -1 : (at < 68 ? at - 34 : at - 68);
            const uint8_t expected = key < 0 ? before[at] : uint8_t(before[plain] ^ KeyTables::linkKey[key]);
            QVERIFY2(record[at] == expected, qPrintable(QString("byte %1").arg(at)));
        }
    }
};

QTEST_GUILESS_MAIN(TestOutputChecksum)
#include "tst_outputchecksum.moc"
