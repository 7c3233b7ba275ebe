/*
 * Checks convertWave() and averageBytes() on small wave images that wave() builds in memory. A
 * _data function fills the rows with input, parameters and the expected bytes or messages, and the
 * test function of the same name converts once per row. The parameters are bits per sample, then
 * samples per second, and may be left out from the end. A conversion that succeeds has ok set,
 * output and no messages; a refused one has ok clear, its messages in order and empty output.
 */
#include "DataFileMakers.h"

#include "common/MessageIds.h"
#include "datafilters/WaveFilter.h"

#include <QtTest>

using namespace DataFileMakers;

namespace {

using Messages = QList<QPair<int, QByteArray>>;

// Reduces a result to pairs of message id and extra text, in the order reported, so that one
// QCOMPARE checks number, order and content together.
Messages messagesOf(const FilterResult &result)
{
    Messages messages;
    for (const FilterMessage &message : result.messages)
        messages << qMakePair(message.id, message.extra);
    return messages;
}

// Takes int values so that a test can write bytes above 127, such as 200, without a narrowing
// error where char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

} // namespace

class TestWaveFilter : public QObject
{
    Q_OBJECT

private slots:
    void converts_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QVector<double>>("parameters");
        QTest::addColumn<QByteArray>("expected");
        // Without parameters the output has 8 bits at 22050 Hz. 44100 / 22050 gives groups of two:
        // (10 + 20) / 2 = 15, and (30 + 41) / 2 = 35 with the fraction dropped.
        QTest::newRow("44100 to the default 22050") << wave(1, 44100, 8, bytes({10, 20, 30, 41})) << QVector<double>() << bytes({15, 35});
        QTest::newRow("16 to 8 bits") << wave(1, 22050, 16, samples16({0, 32767, -32768, -1, 256, -256})) << QVector<double>{8, 22050}
                                      << bytes({127, 254, 0, 128, 128, 127});
        // 22050 / 8000 is 2.75 and counts as 2, so pairs are averaged; the fifth byte has no
        // partner and stays 9.
        QTest::newRow("22050 to 8000 halves") << wave(1, 22050, 8, bytes({1, 3, 5, 7, 9})) << QVector<double>{8, 8000} << bytes({2, 6, 9});
        QTest::newRow("11025 to 22050 copies") << wave(1, 11025, 8, bytes({1, 200, 3})) << QVector<double>{8, 22050} << bytes({1, 200, 3});
        // Neighbouring bytes are averaged whatever the sample width and channel count: 0 and 10
        // give 5, although they are the two halves of one 16-bit sample.
        QTest::newRow("16-bit stereo averages bytes") << wave(2, 44100, 16, bytes({0, 10, 20, 30, 40, 50, 60, 70})) << QVector<double>{16, 22050}
                                                      << bytes({5, 25, 45, 65});
        QTest::newRow("format length 18 and fact") << wave(1, 8000, 8, bytes({9, 8}), 18, true) << QVector<double>{8, 8000} << bytes({9, 8});
        // Each byte v becomes (v - 128) * 256, low byte first: 129 gives 256, stored as 00 01, and
        // 0 gives -32768, stored as 00 80.
        QTest::newRow("8 bits widened to 16") << wave(1, 8000, 8, bytes({128, 129, 0})) << QVector<double>{16, 8000}
                                              << QByteArray::fromHex("0000"
                                                                     "0001"
                                                                     "0080");
        // The bytes 00 01 form the sample 256, which gives 128; the ff left over makes no sample
        // and is dropped.
        QTest::newRow("odd last byte of 16-bit data") << wave(1, 8000, 16, QByteArray::fromHex("0001"
                                                                                               "ff"))
                                                      << QVector<double>{8, 8000} << bytes({128});
    }

    void converts()
    {
        QFETCH(QByteArray, input);
        QFETCH(QVector<double>, parameters);
        QFETCH(QByteArray, expected);
        const FilterResult result = convertWave(input, std::vector<double>(parameters.begin(), parameters.end()), "s.wav");
        // The messages are compared first, so that a refused conversion shows its message ids and
        // not just a false ok.
        QCOMPARE(messagesOf(result), Messages());
        QVERIFY(result.ok);
        QCOMPARE(result.output.toHex(), expected.toHex());
    }

    void groupsStayInTheirBlock()
    {
        // 44100 to 8000 Hz takes groups of five; a block of 32768 bytes ends with a group of
        // three, and the two bytes of the next block are averaged alone.
        const QByteArray data = QByteArray(32768, char(10)) + QByteArray(2, char(250));
        const FilterResult result = convertWave(wave(1, 44100, 8, data), {8, 8000}, "s.wav");
        QVERIFY(result.ok);
        // 32768 / 5 is 6553 groups and a rest of three, so the first block gives 6554 bytes and
        // the second gives one. A group running across the border would hold three 10s and two
        // 250s and give 106.
        QCOMPARE(result.output.size(), 6554 + 1);
        QCOMPARE(uint8_t(result.output.at(6553)), uint8_t(10));
        QCOMPARE(uint8_t(result.output.at(6554)), uint8_t(250));
    }

    void averagesGroups()
    {
        const QByteArray block(32768, char(9));
        QByteArray mixed = block;
        // 32768 is 3 * 10922 + 2, so the last group holds just two bytes, 9 and 255. Their sum 264
        // does not fit in a byte, and it is divided by the two bytes present, which gives 132.
        mixed[32767] = char(255);
        const QByteArray averaged = averageBytes(mixed, 3);
        QCOMPARE(averaged.size(), 10923);
        QCOMPARE(uint8_t(averaged.back()), uint8_t((9 + 255) / 2));
        QCOMPARE(averageBytes(bytes({1, 2}), 1), bytes({1, 2}));
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QVector<double>>("parameters");
        QTest::addColumn<Messages>("messages");
        const QByteArray good = wave(1, 22050, 8, bytes({1, 2, 3, 4}));
        QTest::newRow("rate parameter") << good << QVector<double>{8, 12345} << Messages{{MessageId::IncorrectFilterParameter, "SamplesPerSec"}};
        QTest::newRow("bits parameter") << good << QVector<double>{12} << Messages{{MessageId::IncorrectFilterParameter, "BitsPerSample"}};
        QByteArray longer = good;
        // Byte 4 is the low byte of the RIFF length, which must agree with the size of the file;
        // one more is already refused.
        longer[4] = char(longer[4] + 1);
        QTest::newRow("riff length") << longer << QVector<double>() << Messages{{MessageId::NotWaveFile, "s.wav"}};
        QByteArray list = good;
        // With a format chunk of 16 bytes the id of the data chunk lies at offset 36 and its
        // length at 40.
        list.replace(36, 4, "LIST");
        QTest::newRow("other chunk before data") << list << QVector<double>() << Messages{{MessageId::NotWaveFile, "s.wav"}};
        QByteArray twice = good;
        twice.replace(8, 4, "WAVX");
        twice.replace(12, 4, "fmtx");
        // Checking goes on after the first mismatch: the wrong form type at 8 and the wrong chunk
        // id at 12 give one message each.
        QTest::newRow("each fault is reported") << twice << QVector<double>() << Messages{{MessageId::NotWaveFile, "s.wav"}, {MessageId::NotWaveFile, "s.wav"}};
        QTest::newRow("three channels") << wave(3, 22050, 8, bytes({1, 2, 3})) << QVector<double>() << Messages{{MessageId::InvalidWaveValue, "Channels"}};
        QTest::newRow("file rate") << wave(1, 16000, 8, bytes({1})) << QVector<double>() << Messages{{MessageId::InvalidWaveValue, "SamplesPerSec"}};
        QTest::newRow("file bits") << wave(1, 8000, 24, bytes({1, 2, 3})) << QVector<double>() << Messages{{MessageId::InvalidWaveValue, "BitsPerSample"}};
        // A data length of 2^31 samples in a file of four.
        QByteArray huge = good;
        huge.replace(40, 4, QByteArray::fromHex("00000080"));
        QTest::newRow("data length beyond the file") << huge << QVector<double>() << Messages{{MessageId::NotWaveFile, "s.wav"}};
        // The fact chunk comes before the data chunk, so offset 40 is the fact length here.
        QByteArray fact = wave(1, 8000, 8, bytes({1, 2}), 16, true);
        fact.replace(40, 4, QByteArray::fromHex("ffffffff"));
        QTest::newRow("fact length beyond the file") << fact << QVector<double>() << Messages{{MessageId::NotWaveFile, "s.wav"}};
        QTest::newRow("empty file") << QByteArray() << QVector<double>() << Messages{{MessageId::NotWaveFile, "s.wav"}};
    }

    void refuses()
    {
        QFETCH(QByteArray, input);
        QFETCH(QVector<double>, parameters);
        QFETCH(Messages, messages);
        const FilterResult result = convertWave(input, std::vector<double>(parameters.begin(), parameters.end()), "s.wav");
        QCOMPARE(messagesOf(result), messages);
        QVERIFY(!result.ok);
        QVERIFY(result.output.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestWaveFilter)
#include "tst_wavefilter.moc"
