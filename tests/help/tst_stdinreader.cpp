/*
 * Feeds bytes to the standard input reader through pipes or a file and checks which lines it hands
 * over, in what order and when. Most tests use StdinReader, which announces data with readyRead
 * and gives it out through takeData; one drives StdinReaderWorker alone, so that nobody takes
 * anything. Larger inputs are written from a second thread while this one reads. The rules pinned
 * down are that lines come whole and with their line ends, that an overlong line shrinks to its
 * line end, and that neither a flood nor a silent writer blocks the program.
 */
#include "TestPipe.h"
#include "help/StdinReader.h"

#include "TestTimeouts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <thread>

namespace {

// What a reader on fd hands over until that holds at least `until` bytes or the wait runs out.
QByteArray handOvers(int fd, int until, int timeout = scaledTimeout(30000))
{
    // The reader lives only for this call, so the caller may close fd once it returns.
    StdinReader reader(nullptr, fd);
    QByteArray received;
    QObject::connect(&reader, &StdinReader::readyRead, [&] { received += reader.takeData(); });
    // The wait runs the event loop in which the hand-overs arrive. On a timeout whatever came is
    // still returned, so the caller's comparison shows how far it got.
    if (!QTest::qWaitFor([&] { return received.size() >= until; }, timeout))
        qWarning("%d of %d bytes were handed over in time", received.size(), until);
    return received;
}

} // namespace

class TestStdinReader : public QObject
{
    Q_OBJECT

private slots:
    void handOver_data();
    void handOver();
    void lastLineWithoutLineEndAtEndOfInput();
    void linesOverReads_data();
    void linesOverReads();
    void longLineIsReadInLinearTime();
    void floodArrivesCompleteAndInOrder();
    void untakenFloodKeepsTheNewestLines();
    void destructionEndsBlockedRead();
};

void TestStdinReader::handOver_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("line keeps its CR LF") << QByteArray("PRINT\r\n");
    QTest::newRow("burst of three lines in one hand-over") << QByteArray("PRINT\nGET\nPUT\n");
    QTest::newRow("empty line is delivered") << QByteArray("\n");
    QTest::newRow("blanks") << QByteArray("   \t \n");
    // The explicit length keeps the zero byte inside the array. The escape \x00 ends at the z,
    // which is no hexadecimal digit, so there are 5 bytes.
    QTest::newRow("bytes that are not UTF-8, a zero byte") << QByteArray("\xff\xfe\x00z\n", 5);
}

void TestStdinReader::handOver()
{
    QFETCH(QByteArray, written);
    TestPipe input;
    StdinReader reader(nullptr, input.readFd);
    QSignalSpy ready(&reader, &StdinReader::readyRead);

    input.write(written);
    QVERIFY(ready.wait(scaledTimeout(30000)));
    // One signal for the whole burst, not one for each line.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(reader.takeData(), written);
    // takeData empties the buffer, so a second call without new input returns nothing.
    QCOMPARE(reader.takeData(), QByteArray());
}

void TestStdinReader::lastLineWithoutLineEndAtEndOfInput()
{
    TestPipe input;
    StdinReader reader(nullptr, input.readFd);
    QSignalSpy ready(&reader, &StdinReader::readyRead);

    // PU has no line end yet and must be held back: only GET is handed over.
    input.write("GET\nPU");
    QVERIFY(ready.wait(scaledTimeout(30000)));
    QCOMPARE(reader.takeData(), QByteArray("GET\n"));
    // T completes the word, but it is the end of input that releases it. PUT arrives without a
    // line end, since none was written.
    input.write("T");
    input.closeWriter();
    QVERIFY(ready.wait(scaledTimeout(30000)));
    QCOMPARE(reader.takeData(), QByteArray("PUT"));
}

void TestStdinReader::linesOverReads_data()
{
    // The rows are built from the reader's own limit, so they stay at its edge if it changes.
    const int bound = StdinReaderWorker::maxLineLength;
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("endOfInput");
    QTest::addColumn<QByteArray>("handedOver");
    QTest::newRow("two lines in one read") << QByteArray("PRINT\nGET\n") << false << QByteArray("PRINT\nGET\n");
    QTest::newRow("CR LF lines") << QByteArray("PRINT\r\nGET\r\n") << false << QByteArray("PRINT\r\nGET\r\n");
    QTest::newRow("empty lines") << QByteArray("\nGET\n\n") << false << QByteArray("\nGET\n\n");
    // The reader takes at most a page at a time, so the keyword is split over two reads.
    const QByteArray shortLines = QByteArray("A\n").repeated(2045);
    // The short lines fill 2045 * 2 = 4090 bytes. With a page of 4096 the first read can take only
    // KEYWOR, and D with the line feed is left for the next.
    QTest::newRow("line split over reads") << shortLines + "KEYWORD\n"
                                           << false << shortLines + "KEYWORD\n";
    const QByteArray longest(bound, 'x');
    // A line of exactly the limit passes whole; its line feed is not counted.
    QTest::newRow("longest line") << longest + "\nGET\n"
                                  << false << longest + "\nGET\n";
    // One byte more and the text is dropped, but the line feed stays, so the overlong line arrives
    // as an empty one and the next line is unharmed.
    QTest::newRow("overlong line, then a good one") << QByteArray(bound + 1, 'x') + "\nGET\n"
                                                    << false
                                                    << QByteArray("\nGET\n");
    // Only the line feed is free. With the carriage return this line has one byte too many before
    // it, so the return is dropped along with the text.
    QTest::newRow("carriage return counts") << longest + "\r\nGET\r\n"
                                            << false << QByteArray("\nGET\r\n");
    QTest::newRow("overlong line over many reads, then a good one")
        << QByteArray(100000, 'x') + "\nGET\n"
        << false << QByteArray("\nGET\n");
    // At the end of input the overlong line still leaves a line end, although none was written:
    // GET is followed by an empty line.
    QTest::newRow("overlong last line at end of input")
        << "GET\n" + QByteArray(bound + 1, 'x') << true << QByteArray("GET\n\n");
}

// What the worker reads and in how many pieces is up to the pipe; the lines it hands over are not.
void TestStdinReader::linesOverReads()
{
    QFETCH(QByteArray, written);
    QFETCH(bool, endOfInput);
    QFETCH(QByteArray, handedOver);
    TestPipe input;
    // A pipe holds a limited amount, and writing more than that blocks until someone reads. The
    // writing therefore has a thread of its own while this one runs the reader.
    std::thread writer([&] {
        input.write(written);
        if (endOfInput)
            input.closeWriter();
    });
    const QByteArray received = handOvers(input.readFd, handedOver.size());
    // Joined before the comparison, because a failing QCOMPARE returns at once and destroying a
    // thread that was not joined ends the program.
    writer.join();
    QCOMPARE(received, handedOver);
}

// A line of 64 MB arrives in pages; scanning all that had come for each new page took minutes.
void TestStdinReader::longLineIsReadInLinearTime()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    const QByteArray piece(1 << 16, 'x');
    // 1024 pieces of 65536 bytes make 64 MB without a line feed.
    for (int i = 0; i < 1024; ++i)
        QCOMPARE(file.write(piece), qint64(piece.size()));
    // flush is needed because the reader uses a second descriptor, which does not see what is
    // still in QTemporaryFile's buffer.
    QVERIFY(file.write("\nGET\n") == 5 && file.flush());
    const int fd = open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // All that remains of the file is the line feed of the overlong line and GET with its own, 5
    // bytes together. The time limit is what makes a slow scan fail.
    const QByteArray received = handOvers(fd, 5, scaledTimeout(60000));
    close(fd);
    QCOMPARE(received, QByteArray("\nGET\n"));
}

void TestStdinReader::floodArrivesCompleteAndInOrder()
{
    QByteArray expected;
    // Every third line, starting with KEYWORD_0, ends in CR LF and the others in LF, so a changed
    // line end shows up as well. The running number exposes lost or swapped lines.
    for (int i = 0; i < 50000; ++i)
        expected += "KEYWORD_" + QByteArray::number(i) + (i % 3 ? "\n" : "\r\n");
    TestPipe input;
    std::thread writer([&] {
        input.write(expected);
        input.closeWriter();
    });
    // Waits for the full size, so one lost byte is enough to run into the time limit.
    const QByteArray received = handOvers(input.readFd, expected.size());
    writer.join();
    QCOMPARE(received, expected);
}

// While the window is busy nobody takes the lines; of a flood of 6 MB the newest whole lines are
// kept within the bound, where all of it was kept however long the flood went on.
void TestStdinReader::untakenFloodKeepsTheNewestLines()
{
    QByteArray written;
    for (int i = 0; i < 400000; ++i)
        written += "KEYWORD_" + QByteArray::number(i) + '\n';
    TestPipe input;
    // The worker is used without StdinReader, which would take the data as it came in.
    StdinReaderWorker worker(input.readFd);
    worker.start();
    std::thread writer([&] {
        input.write(written);
        input.closeWriter();
    });
    // The writer can only finish if the worker goes on reading with its buffer full. Holding the
    // writer back would hang the test here.
    writer.join();
    // After the worker has ended, takeData returns its final state and nothing can be added to it.
    QVERIFY2(worker.wait(unsigned(scaledTimeout(60000))), "the worker did not end at the end of input");
    const QByteArray kept = worker.takeData();
    // Cutting at a line start may cost up to one line with its line feed, hence the lower limit.
    // Above, the buffer may hold up to twice the bound.
    QVERIFY2(kept.size() >= StdinReaderWorker::maxPendingBytes - StdinReaderWorker::maxLineLength - 1
                 && kept.size() <= 2 * StdinReaderWorker::maxPendingBytes,
             qPrintable(QString::number(kept.size())));
    QVERIFY(written.endsWith(kept));
    // The byte before the kept part must end a line, so the kept part starts with a whole one. The
    // flood has to be larger than what is kept, or there would be no such byte.
    QCOMPARE(written.at(written.size() - kept.size() - 1), '\n');
}

void TestStdinReader::destructionEndsBlockedRead()
{
    TestPipe input;
    QElapsedTimer timer;
    {
        // The inner block ends the reader's life while input still has its writing end open, so no
        // end of input can help the blocked read along.
        StdinReader reader(nullptr, input.readFd);
        QSignalSpy ready(&reader, &StdinReader::readyRead);
        input.write("X\n");
        // Seeing one line come through proves that the worker is running before the clock starts.
        QVERIFY(ready.wait(scaledTimeout(30000)));
        timer.start();
    }
    QVERIFY2(timer.elapsed() < 2000, "the reader waited for input when it was destroyed");
}

// The tests need an event loop for signals and waits but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestStdinReader)
#include "tst_stdinreader.moc"
