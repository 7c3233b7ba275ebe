/*
 * Qt Test cases for an XOR key stream, for BinaryFile writing through it, and for a weighted
 * checksum. The stream's state is an index and a step: a byte is XORed with the table entry at the
 * index, then the index moves on by the step and the step grows by one. The byte-by-byte form is
 * the reference that the closed form and the buffer form are held against; scrambling a zero byte
 * yields the bare key byte. The checksum is compared with sums worked out by hand or by a plain
 * loop.
 */
#include "SeededBytes.h"
#include "runfile/KeyStream.h"
#include "runfile/KeyTables.h"
#include "runfile/WeightedChecksum.h"
#include "sysfiles/BinaryFile.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class TestKeyStream : public QObject
{
    Q_OBJECT
private slots:
    // XOR undoes itself only with the same key bytes, so the stream must be seeded again before
    // the second pass. Otherwise that pass would use the keys from position 1000 on.
    void scramblingTwiceFromTheSeedRestores()
    {
        QByteArray original;
        for (int i = 0; i < 1000; ++i)
            original.append(static_cast<char>(i * 7 + 3));
        QByteArray data = original;
        KeyStream stream;
        stream.scrambleSeedRead();
        stream.scrambleBuffer(data);
        QVERIFY(data != original);
        stream.scrambleSeedRead();
        stream.scrambleBuffer(data);
        QCOMPARE(data, original);
    }

    // The indexes follow from the seeds. The read seed starts at 92 with step 11, so the next ones
    // are 92 + 11 = 103 and 103 + 12 = 115. The write seed starts at 39 with step 61, which gives
    // 100.
    void firstBytesFollowTheTableAndTheSeed()
    {
        KeyStream stream;
        stream.scrambleSeedRead();
        QCOMPARE(stream.scrambleByte(0), KeyTables::keyStream[92]);
        QCOMPARE(stream.scrambleByte(0), KeyTables::keyStream[103]);
        QCOMPARE(stream.scrambleByte(0xFF), static_cast<uint8_t>(0xFF ^ KeyTables::keyStream[115]));
        stream.scrambleSeedWrite();
        QCOMPARE(stream.scrambleByte(0), KeyTables::keyStream[39]);
        QCOMPARE(stream.scrambleByte(0), KeyTables::keyStream[100]);
    }

    void closedFormMatchesTheRunningStream_data()
    {
        QTest::addColumn<int>("seedIndex");
        QTest::addColumn<int>("seedStep");
        QTest::newRow("read") << int(KeyStream::readSeedIndex) << int(KeyStream::readSeedStep);
        QTest::newRow("write") << int(KeyStream::writeSeedIndex) << int(KeyStream::writeSeedStep);
    }
    // keyAt gives the key at position p straight from the seed. As the step grows by one per byte,
    // the index at p is the seed index + p * step + p * (p - 1) / 2, modulo 256: for the read seed
    // at p = 2 that is 92 + 22 + 1 = 115.
    void closedFormMatchesTheRunningStream()
    {
        QFETCH(int, seedIndex);
        QFETCH(int, seedStep);
        KeyStream stream(static_cast<uint8_t>(seedIndex), static_cast<uint8_t>(seedStep));
        for (uint64_t p = 0; p < 5000; ++p)
            QCOMPARE(stream.scrambleByte(0), KeyStream::keyAt(uint8_t(seedIndex), uint8_t(seedStep), p));
    }

    // Takes all 65,536 pairs of index and step through one period and expects each to return to
    // its start. Code that skips whole periods relies on this for any state, not just for the two
    // seeds.
    void everyStateRepeatsAfterOnePeriod()
    {
        for (int index = 0; index < 256; ++index) {
            for (int step = 0; step < 256; ++step) {
                KeyStream stream(static_cast<uint8_t>(index), static_cast<uint8_t>(step));
                for (size_t i = 0; i < KeyStream::period; ++i)
                    stream.scrambleByte(0);
                if (stream.index() != index || stream.step() != step)
                    QFAIL(qPrintable(QStringLiteral("state %1/%2 does not repeat").arg(index).arg(step)));
            }
        }
    }

    void bufferMatchesTheRunningStream_data()
    {
        QTest::addColumn<int>("seedIndex");
        QTest::addColumn<int>("seedStep");
        QTest::addColumn<int>("length");
        const int period = int(KeyStream::period);
        // The lengths lie on and next to multiples of the period, where code that works in whole
        // periods has its edge cases.
        const int lengths[] = {0, 1, period - 1, period, 2 * period - 1, 2 * period, 2 * period + 1,
                               3 * period + 17, 100 * period + 511};
        for (const int length : lengths) {
            QTest::addRow("read seed, %d bytes", length) << int(KeyStream::readSeedIndex) << int(KeyStream::readSeedStep) << length;
            // At 255/255 both parts overflow on the first byte: the index becomes 510 - 256 = 254
            // and the step 0. At 0/0 the first byte leaves the index where it is.
            QTest::addRow("state 255/255, %d bytes", length) << 255 << 255 << length;
            QTest::addRow("state 0/0, %d bytes", length) << 0 << 0 << length;
        }
    }
    // The buffer form gives the bytes of the byte-by-byte stream and leaves the stream where
    // that one would, also when the buffer does not start at the seed.
    void bufferMatchesTheRunningStream()
    {
        QFETCH(int, seedIndex);
        QFETCH(int, seedStep);
        QFETCH(int, length);
        QByteArray data(length, '\0');
        for (int i = 0; i < length; ++i)
            data[i] = static_cast<char>(i * 31 + 5);
        QByteArray expected = data;
        KeyStream bytewise(static_cast<uint8_t>(seedIndex), static_cast<uint8_t>(seedStep));
        KeyStream buffered(static_cast<uint8_t>(seedIndex), static_cast<uint8_t>(seedStep));
        // One byte through each stream moves both off the seed, so the buffer starts in
        // mid-stream.
        bytewise.scrambleByte(0);
        buffered.scrambleByte(0);
        for (char &byte : expected)
            byte = static_cast<char>(bytewise.scrambleByte(static_cast<uint8_t>(byte)));
        buffered.scrambleBuffer(data);
        QCOMPARE(data, expected);
        // Equal bytes are not enough: later calls go on from index and step, so these must agree
        // as well.
        QCOMPARE(buffered.index(), bytewise.index());
        QCOMPARE(buffered.step(), bytewise.step());
        QCOMPARE(buffered.scrambleByte(0), bytewise.scrambleByte(0));
    }

    // Only the step is back after 256 bytes. The index has moved by 256 * 11 + 255 * 256 / 2 =
    // 35,456, which is 128 modulo 256, so it is not compared.
    void stepWrapsAfter256Bytes()
    {
        KeyStream stream;
        stream.scrambleSeedRead();
        for (int i = 0; i < 256; ++i)
            stream.scrambleByte(0);
        QCOMPARE(stream.step(), KeyStream::readSeedStep);
    }

    // scrambleValue takes the highest byte first, so 0x12345678 must come out like the buffer 12
    // 34 56 78 from the same seed. A count of 0 writes nothing.
    void scrambleValueIsTheBufferFormMostSignificantFirst()
    {
        const uint32_t value = 0x12345678;
        uint8_t viaValue[4];
        KeyStream a;
        a.scrambleSeedWrite();
        a.scrambleValue(viaValue, value, 4);
        uint8_t viaBuffer[4] = {0x12, 0x34, 0x56, 0x78};
        KeyStream b;
        b.scrambleSeedWrite();
        b.scrambleBuffer(viaBuffer, 4);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(viaValue), 4), QByteArray(reinterpret_cast<char *>(viaBuffer), 4));
        QCOMPARE(a.index(), b.index());

        uint8_t untouched = 0xAB;
        a.scrambleValue(&untouched, value, 0);
        QCOMPARE(untouched, uint8_t(0xAB));
    }

    // descrambleValue goes from the lowest byte up, unlike scrambleValue: the first key byte
    // applies to bits 0 to 7, the second to bits 8 to 15. With a count of 2 the upper half of the
    // result is 0 although the input has all bits set, and the index has moved by two steps only.
    void descrambleValueTakesOnlyItsCount()
    {
        KeyStream stream;
        stream.scrambleSeedRead();
        const uint32_t result = stream.descrambleValue(0xFFFFFFFF, 2);
        QCOMPARE(result >> 16, 0u);
        QCOMPARE(result & 0xFF, uint32_t(0xFF ^ KeyStream::keyAt(92, 11, 0)));
        QCOMPARE((result >> 8) & 0xFF, uint32_t(0xFF ^ KeyStream::keyAt(92, 11, 1)));
        QCOMPARE(stream.index(), uint8_t(92 + 11 + 12));
        // More than four bytes are never consumed.
        KeyStream wide;
        wide.descrambleValue(0, 9);
        KeyStream four;
        four.descrambleValue(0, 4);
        QCOMPARE(wide.index(), four.index());
    }

    // A long source goes out in bounded pieces; the file holds the same bytes as one scramble
    // of the whole source, and the stream goes on where the whole would leave it.
    void writeScrambledInPieces_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one piece") << 16 * 1024;
        QTest::newRow("one byte past a piece") << 16 * 1024 + 1;
        QTest::newRow("pieces and a tail") << 3 * 16 * 1024 + 517;
    }
    void writeScrambledInPieces()
    {
        QFETCH(int, size);
        QByteArray source(size, '\0');
        // The term i / 251 makes the pieces differ. With i * 7 alone the bytes repeat every 256
        // positions and so in every 16 KiB piece, and a piece taken from the wrong place could go
        // unnoticed.
        for (int i = 0; i < size; ++i)
            source[i] = char(i * 7 + i / 251);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.bin");
        KeyStream stream;
        stream.scrambleSeedWrite();
        {
            // The inner block ends the life of the BinaryFile before the file is opened again for
            // reading.
            BinaryFile file;
            QVERIFY(file.open(path, BinaryFile::Write));
            file.writeScrambled(stream, reinterpret_cast<const uint8_t *>(source.constData()), uint32_t(size));
        }
        QByteArray expected = source;
        KeyStream whole;
        whole.scrambleSeedWrite();
        whole.scrambleBuffer(expected);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected);
        QCOMPARE(stream.index(), whole.index());
        QCOMPARE(stream.scrambleByte(0), whole.scrambleByte(0));
    }

    // Two calls on one stream must equal one scramble of the joined bytes: the 14 source bytes,
    // then the first 2 again under the keys of positions 14 and 15. Scrambling the source in place
    // would spoil it for the second call.
    void writeScrambledLeavesTheSourceAndContinuesTheStream()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.bin");
        const QByteArray source("download block");
        KeyStream stream;
        stream.scrambleSeedWrite();
        {
            BinaryFile file;
            QVERIFY(file.open(path, BinaryFile::Write));
            file.writeScrambled(stream, reinterpret_cast<const uint8_t *>(source.constData()), uint32_t(source.size()));
            file.writeScrambled(stream, reinterpret_cast<const uint8_t *>(source.constData()), 2);
        }
        QCOMPARE(source, QByteArray("download block"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QByteArray expected = source + source.left(2);
        KeyStream reference;
        reference.scrambleSeedWrite();
        reference.scrambleBuffer(expected);
        QCOMPARE(written.readAll(), expected);
    }

    // Ties three constants to the stream: the mask is its first 48 key bytes from the write seed,
    // and the body key is the state after them, with step 61 + 48 = 109. Whoever changes the seed
    // or the key table must change these too.
    void downloadHeaderMaskIsTheWriteSeededStream()
    {
        KeyStream stream;
        stream.scrambleSeedWrite();
        for (int i = 0; i < 48; ++i)
            QCOMPARE(stream.scrambleByte(0), KeyTables::downloadHeaderMask[i]);
        QCOMPARE(stream.index(), KeyTables::downloadBodyKeyIndex);
        QCOMPARE(stream.step(), KeyTables::downloadBodyKeyStep);
    }

    // Byte i has weight 2 * i + 1 up to 65535, then the weights start again at 1. The last sum
    // mixes both sides of the wrap: 2 * 1 + 3 * 3 + 1 = 12.
    void checksumWeightsWrapAfter65535()
    {
        // 65,540 bytes: byte 32,767 has weight 65535, byte 32,768 weight 1.
        QByteArray file(65540, '\0');
        file[32767] = 1;
        QCOMPARE(WeightedChecksum::of(file.left(65536)), 65535u);
        file[32767] = 0;
        file[32768] = 1;
        QCOMPARE(WeightedChecksum::of(file.left(65536)), 1u);
        file[0] = 2;
        file[1] = 3;
        QCOMPARE(WeightedChecksum::of(file.left(65536)), 2u * 1 + 3u * 3 + 1u);
    }

    // Sums added in two pieces, around and across the weight wraps, equal the sum taken byte
    // by byte from the weights' definition, and the weight goes on where the bytes stop.
    void checksumInPiecesFollowsTheWeights_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("split");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("shorter than a block") << 15 << 7;
        QTest::newRow("blocks and a tail") << 16 * 5 + 7 << 16;
        // A split at 32767 leaves the byte of weight 65535 to the second call; one at 32768 makes
        // that call start at weight 1.
        QTest::newRow("split one before the wrap") << 40000 << 32767;
        QTest::newRow("split at the wrap") << 40000 << 32768;
        QTest::newRow("past three wraps") << 100003 << 1;
    }
    void checksumInPiecesFollowsTheWeights()
    {
        QFETCH(int, size);
        QFETCH(int, split);
        const QByteArray data = seededBytes(size, 99);
        uint32_t expected = 0;
        uint32_t weight = 1;
        for (const char byte : data) {
            expected += weight * uint8_t(byte);
            // The weights are odd, so 65535 is the one value that meets this limit and goes back
            // to 1.
            weight = weight >= 65534 ? 1 : weight + 2;
        }
        const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
        WeightedChecksum checksum;
        checksum.add(bytes, size_t(split));
        checksum.add(bytes + split, size_t(size - split));
        QCOMPARE(checksum.sum(), expected);
        QCOMPARE(checksum.weight(), weight);
    }

    // A stored file ends in the sum of the bytes before it, low byte first: in 02 02 00 00 00 the
    // first byte gives 2 * 1 and the last four hold 2. The rows too short for a sum expect a match
    // for no bytes or zeros, but not for 01 00.
    void checksumOfStoredFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("matches");
        QByteArray good("some file contents");
        WeightedChecksum::append(good);
        QByteArray bad = good;
        // Byte 3 has weight 7, so 'X' (88) in place of 'e' (101) lowers the sum by 13 * 7 = 91.
        bad[3] = 'X';
        QTest::newRow("appended sum") << good << true;
        QTest::newRow("changed byte") << bad << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("two zero bytes") << QByteArray(2, '\0') << true;
        QTest::newRow("short non-zero") << QByteArray("\x01\x00", 2) << false;
        QTest::newRow("five bytes, sum of first") << QByteArray("\x02\x02\x00\x00\x00", 5) << true;
    }
    void checksumOfStoredFile()
    {
        QFETCH(QByteArray, file);
        QTEST(WeightedChecksum::matches(file), "matches");
    }
};

QTEST_GUILESS_MAIN(TestKeyStream)
#include "tst_keystream.moc"
