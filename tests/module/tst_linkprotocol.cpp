/*
 * Tests the framing of the serial link in two layers: LinkProtocol builds and decodes single
 * frames, and LinkReceiver cuts a stream of arriving chunks into steps. Received bytes go in
 * through append(), and next() is then called until it has nothing more, giving acknowledgements,
 * replies to send and decoded answers. The receiver works on a LinkProtocol that remembers the
 * last sequence number, which is how a repeated frame is told from a new one. Much of the code
 * feeds damaged, cut or repeated frames and checks that a whole frame behind them still gets
 * through.
 */
#include "compiler/runfile/KeyTables.h"
#include "module/LinkProtocol.h"
#include "module/LinkReceiver.h"

#include <QtTest>

#include <ctime>

namespace {

// Steps of the receiver as short texts: "ack", "nak", "reply:06", "answer:<body>".
QStringList drain(LinkReceiver &receiver, bool hardwareTest = false)
{
    // Takes items until next() returns false, so the list also fixes their order: a good new frame
    // gives its reply 06 first and its answer second. Reply bytes are shown in hexadecimal, answer
    // bodies as Latin-1, which keeps one character for each byte.
    QStringList steps;
    LinkReceiver::Item item;
    while (receiver.next(&item, hardwareTest)) {
        switch (item.kind) {
        case LinkReceiver::Item::Acknowledge: steps << "ack"; break;
        case LinkReceiver::Item::NegativeAcknowledge: steps << "nak"; break;
        case LinkReceiver::Item::Reply: steps << "reply:" + item.data.toHex(); break;
        case LinkReceiver::Item::Answer: steps << "answer:" + QString::fromLatin1(item.data); break;
        }
    }
    return steps;
}

QByteArray moduleFrame(const char *body, int sequence)
{
    return LinkProtocol::buildFrame(body, sequence);
}

QByteArray withBrokenSum(QByteArray frame)
{
    // The last byte is the carriage return, so the one before it is the last digit of the sum. It
    // becomes '1' if it was '0' and '0' otherwise, so it changes in either case and stays a
    // hexadecimal digit.
    frame[frame.size() - 2] = frame.at(frame.size() - 2) == '0' ? '1' : '0';
    return frame;
}

// The bytes as a line gives them when it is read as soon as each arrives.
QList<QByteArray> oneByOne(const QByteArray &bytes)
{
    QList<QByteArray> chunks;
    for (const char byte : bytes)
        chunks << QByteArray(1, byte);
    return chunks;
}

double threadCpuSeconds()
{
    // CPU time of this thread, not wall time, so that other load on the machine does not count
    // against the limit.
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

} // namespace

class TestLinkProtocol : public QObject
{
    Q_OBJECT
private slots:
    void commandFrameHasTheFixedLayout()
    {
        const QByteArray frame = LinkProtocol::encodeFrame('M', 0, QString(), QByteArray());
        QCOMPARE(frame.size(), 25);
        QVERIFY(frame.startsWith(":P001901Z"));
        const auto K = KeyTables::linkKey;
        // The key index starts at the frame length, 25, and moves on by the step, here 1. Two
        // header bytes take K[25] and K[26] and are written as hexadecimal digits; the body goes
        // on with K[27] and stays raw.
        QCOMPARE(frame.mid(9, 4), QByteArray::number(K[25] ^ 0xE1, 16).toUpper().rightJustified(2, '0')
                                      + QByteArray::number(K[26] ^ 0x5B, 16).toUpper().rightJustified(2, '0'));
        const QByteArray body("!M;");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(quint8(frame.at(13 + i)), quint8(body.at(i) ^ K[(25 + 2 + i) & 0xFF]));
        quint32 sum = 0;
        // The sum covers the 16 bytes before it, in their keyed form, with weights 1, 5, 9 up to
        // 61. For this frame it is 38698, written as 0000972A.
        for (int k = 0; k < 16; ++k)
            sum += quint8(frame.at(k)) * (1 + 4 * k);
        QCOMPARE(frame.mid(16, 8), QByteArray::number(sum, 16).toUpper().rightJustified(8, '0'));
        QCOMPARE(frame.at(24), '\r');
        // The same frame byte for byte, so that a change of the format or the key shows.
        QCOMPARE(frame.toHex(), QByteArray("3a503030313930315a4332343658f11b30303030393732410d"));
    }

    void commandBodyHoldsLettersParametersAndData()
    {
        LinkProtocol protocol;
        const QByteArray frame = LinkProtocol::encodeFrame('D', 'A', QStringLiteral(",2,,1f,\u00e4"),
                                                           QByteArray("\x00\xff", 2));
        const LinkProtocol::Decoded decoded = protocol.decodeFrame(frame);
        QVERIFY(decoded.valid);
        QCOMPARE(decoded.body, QByteArray("!DA,2,,1f,\xc3\xa4\x00\xff;", 15));
        QCOMPARE(frame.mid(2, 4), QByteArray("0025"));
    }

    void moduleFramesUseTheirSequenceAsStep_data()
    {
        QTest::addColumn<int>("sequence");
        QTest::newRow("sequence 00 steps by 3") << 0;
        QTest::newRow("sequence 01") << 1;
        QTest::newRow("sequence 7F") << 0x7F;
        QTest::newRow("sequence FF") << 0xFF;
    }
    void moduleFramesUseTheirSequenceAsStep()
    {
        QFETCH(int, sequence);
        const QByteArray body("!AI,ORVAN,1,2,3,4,5,G;");
        const QByteArray frame = moduleFrame(body, sequence);
        const int length = frame.size();
        // A step of 0 would use one key byte for the whole frame, so sequence 0 steps by 3. This
        // frame is 44 bytes long: its body starts at key index 50 for sequence 0, at 46 for 1, and
        // at 42 for both 7F and FF, where the index wraps at 256.
        const int step = sequence == 0 ? 3 : sequence;
        QCOMPARE(quint8(frame.at(13)), quint8(body.at(0) ^ KeyTables::linkKey[(length + 2 * step) & 0xFF]));
        LinkProtocol protocol;
        // A stray byte before the colon must not keep the frame from being decoded.
        const LinkProtocol::Decoded decoded = protocol.decodeFrame(QByteArray(1, '\0') + frame);
        QVERIFY(decoded.valid);
        QVERIFY(decoded.isNew);
        QCOMPARE(decoded.body, body);
        QCOMPARE(protocol.lastSequence(), sequence);
        // The same sequence number a second time is valid but not new; reset() forgets the number,
        // so the frame counts as new again.
        QVERIFY(!protocol.decodeFrame(frame).isNew);
        protocol.reset();
        QVERIFY(protocol.decodeFrame(frame).isNew);
    }

    void decodingRejectsLengthsOutsideTheFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        const QByteArray good = moduleFrame("!Q,00;", 5);
        QTest::newRow("8 bytes") << good.left(8);
        // The good frame is 28 bytes long, 0x1C. 0x10 is 16, less than the 22 bytes a frame needs
        // around its body, and 0x100 is 256, more than the bytes present.
        QTest::newRow("length below the shortest frame") << QByteArray(good).replace(2, 4, "0010");
        QTest::newRow("length beyond the bytes") << QByteArray(good).replace(2, 4, "0100");
        // Read with a 0x prefix allowed, this would be 28, the true length. Only a check that
        // takes four hexadecimal digits and nothing else refuses it.
        QTest::newRow("length not hexadecimal") << QByteArray(good).replace(2, 4, "0x1C");
        QTest::newRow("no colon") << QByteArray(good).replace(':', '#');
    }
    void decodingRejectsLengthsOutsideTheFrame()
    {
        QFETCH(QByteArray, frame);
        LinkProtocol protocol;
        const LinkProtocol::Decoded decoded = protocol.decodeFrame(frame);
        QVERIFY(!decoded.valid);
        QVERIFY(!decoded.isNew);
        // A refused frame must not leave its sequence number behind, or the module's good repeat
        // of it would be taken for an old one.
        QCOMPARE(protocol.lastSequence(), int(LinkProtocol::NoSequence));
    }

    void receiverSteps_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("expected");
        const QByteArray status = moduleFrame("!Q,00;", 1);
        // Greeting and report share sequence 2 on purpose: a repeated report is acknowledged but
        // not handed on, while a repeated greeting is handed on each time.
        const QByteArray greeting = moduleFrame("!AJ,BASIC-Orvan 6.2;", 2);
        const QByteArray report = moduleFrame("!AB,S,12;", 2);
        const QStringList ackStatus{"reply:06", "answer:!Q,00;"};

        QTest::newRow("whole frame") << QList<QByteArray>{status} << ackStatus;
        QTest::newRow("frame in two chunks")
            << QList<QByteArray>{status.left(10), status.mid(10)} << ackStatus;
        QTest::newRow("ACK then frame in one chunk")
            << QList<QByteArray>{QByteArray(1, 0x06) + status} << (QStringList{"ack"} + ackStatus);
        QTest::newRow("NAK empties the rest")
            << QList<QByteArray>{QByteArray(1, 0x15) + status} << QStringList{"nak"};
        QTest::newRow("garbage before the frame") << QList<QByteArray>{"\x01zz?" + status} << ackStatus;
        QTest::newRow("chunk without colon is dropped")
            << QList<QByteArray>{"garbage", status} << ackStatus;
        QTest::newRow("wrong sum") << QList<QByteArray>{withBrokenSum(status)} << QStringList{"reply:15"};
        QTest::newRow("wrong sum, module sends again")
            << QList<QByteArray>{withBrokenSum(status), status} << (QStringList{"reply:15"} + ackStatus);
        // After a bad length the rest of the chunk is dropped as well, so the good frame behind it
        // gives no steps.
        QTest::newRow("length below the shortest frame")
            << QList<QByteArray>{QByteArray(status).replace(2, 4, "0008") + status}
            << QStringList{"reply:15"};
        QTest::newRow("length not hexadecimal")
            << QList<QByteArray>{QByteArray(status).replace(2, 4, "00+G")} << QStringList{"reply:15"};
        QTest::newRow("repeated sequence is acknowledged and dropped")
            << QList<QByteArray>{report, report} << QStringList{"reply:06", "answer:!AB,S,12;", "reply:06"};
        QTest::newRow("repeated greeting is handed on")
            << QList<QByteArray>{greeting, greeting}
            << QStringList{"reply:06", "answer:!AJ,BASIC-Orvan 6.2;", "reply:06", "answer:!AJ,BASIC-Orvan 6.2;"};
        QTest::newRow("two frames in one chunk")
            << QList<QByteArray>{status + report}
            << (ackStatus + QStringList{"reply:06", "answer:!AB,S,12;"});
        // The noise claims 0x30, that is 48 bytes, but only 39 come from its colon on: 11 of noise
        // and 28 of the frame. Waiting for the missing 9 would hold the good frame back.
        QTest::newRow("noise with a colon before a frame")
            << QList<QByteArray>{"\x01:P0030ise\r\n" + status} << ackStatus;
        // The cut frame claims 70 bytes, and 41 are there in the end. The ACK and the frame behind
        // the cut must be found all the same.
        QTest::newRow("cut frame, then ACK and a frame")
            << QList<QByteArray>{moduleFrame("!AP,a program report longer than the next frame;", 7).left(12),
                                 QByteArray(1, 0x06) + status}
            << (QStringList{"ack"} + ackStatus);
        QTest::newRow("second frame half arrived")
            << QList<QByteArray>{status + report.left(7), report.mid(7)}
            << (ackStatus + QStringList{"reply:06", "answer:!AB,S,12;"});
        // Frames that are never completed: their length fields reach beyond what comes.
        const QByteArray unfinished(":PFFFF");
        // 0xFFFF and 0x100 claim 65535 and 256 bytes, far more than these rows supply, so neither
        // start is ever completed.
        const QByteArray alsoUnfinished(":P0100");
        const QStringList both = ackStatus + QStringList{"reply:06", "answer:!AB,S,12;"};
        QTest::newRow("whole frame behind an unfinished one, a byte at a time")
            << oneByOne(unfinished + status) << ackStatus;
        QTest::newRow("whole frames behind unfinished ones")
            << QList<QByteArray>{unfinished + alsoUnfinished + status + report} << both;
        QTest::newRow("whole frames behind unfinished ones, a byte at a time")
            << oneByOne(unfinished + alsoUnfinished + status + report) << both;
        QTest::newRow("unfinished frames before each whole one, a byte at a time")
            << oneByOne(unfinished + status + alsoUnfinished + report) << both;
        QTest::newRow("whole frame completed behind unfinished ones")
            << QList<QByteArray>{unfinished + alsoUnfinished + status.left(9), status.mid(9) + report}
            << both;
    }
    void receiverSteps()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, expected);
        LinkProtocol protocol;
        LinkReceiver receiver(protocol);
        QStringList steps;
        // Draining after each chunk matters: the receiver has to keep its state between chunks and
        // must not report a frame before its last byte.
        for (const QByteArray &chunk : chunks) {
            receiver.append(chunk);
            steps += drain(receiver);
        }
        QCOMPARE(steps, expected);
    }

    void halfFrameWaitsForTheRest()
    {
        LinkProtocol protocol;
        LinkReceiver receiver(protocol);
        const QByteArray frame = moduleFrame("!Q,00;", 1);
        // The first cut falls inside the length field and the second just behind the first body
        // byte, so the receiver waits both without a known length and with one.
        receiver.append(frame.left(4));
        QVERIFY(drain(receiver).isEmpty());
        receiver.append(frame.mid(4, 10));
        QVERIFY(drain(receiver).isEmpty());
        QCOMPARE(receiver.pending(), frame.left(14));
    }

    // Each byte behind an unfinished frame is looked at once, not again with every byte that
    // follows: a line full of frame starts whose ends never come does not stall the link.
    void searchBehindAnUnfinishedFrameTakesEachByteOnce()
    {
        // The first start claims 65535 bytes, exactly one round of noise. The starts inside claim
        // 65520, so those at offsets 6 and 12 reach their ends at 65526 and 65532, yet they give
        // no reply of their own: one reply 15 is expected for each round.
        QByteArray noise(":PFFFF");
        while (noise.size() < 0xFFFF)
            noise += ":PFFF0";
        noise.truncate(0xFFFF);
        LinkProtocol protocol;
        LinkReceiver receiver(protocol);
        LinkReceiver::Item item;
        QStringList steps;
        const double start = threadCpuSeconds();
        for (int round = 0; round < 4; ++round) {
            for (const char byte : noise) {
                receiver.append(QByteArray(1, byte));
                while (receiver.next(&item, false))
                    steps << item.data.toHex();
            }
        }
        const double seconds = threadCpuSeconds() - start;
        // Each round ends with the first frame complete, its sum wrong.
        QCOMPARE(steps, (QStringList{"15", "15", "15", "15"}));
        QVERIFY(receiver.pending().isEmpty());
        // A search through all of it with each byte takes over twenty seconds here; once, well under one.
        QVERIFY2(seconds < 4, qPrintable(QString::number(seconds) + " s"));
    }

    void hardwareTestTextIsRaw()
    {
        LinkProtocol protocol;
        LinkReceiver receiver(protocol);
        // In hardware test mode the text is handed on undecoded. The ":P" at its end would
        // otherwise be held back as the start of a frame; here nothing may stay pending.
        receiver.append(QByteArray("\x06RAM ok\n:P", 10));
        QCOMPARE(drain(receiver, true), (QStringList{"ack", "answer:RAM ok\n:P"}));
        QVERIFY(receiver.pending().isEmpty());
    }

    void sumWithHighestBitSetIsAccepted()
    {
        // Grows the body until the first of the eight sum digits is 8 or more, which means a sum
        // of at least 0x80000000, too large for a signed 32-bit number. The sum of N bytes is at
        // most 255 * (2 * N * N - N), so this takes more than 2000 bytes.
        QByteArray body(1, '!');
        while (LinkProtocol::buildFrame(body, 1).at(13 + body.size()) < '8')
            body.append('\xff');
        const QByteArray frame = LinkProtocol::buildFrame(body, 1);
        QVERIFY(frame.mid(13 + body.size(), 1).toInt(nullptr, 16) >= 8);
        LinkProtocol protocol;
        LinkReceiver receiver(protocol);
        receiver.append(frame);
        QCOMPARE(drain(receiver), (QStringList{"reply:06", "answer:" + QString::fromLatin1(body)}));
    }
};

QTEST_GUILESS_MAIN(TestLinkProtocol)
#include "tst_linkprotocol.moc"
