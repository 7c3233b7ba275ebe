#include "TestPipe.h"
#include "help/StdinReader.h"

#include "TestTimeouts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

class TestStdinReader : public QObject
{
    Q_OBJECT

private slots:
    void handOver_data();
    void handOver();
    void lastLineWithoutLineEndAtEndOfInput();
    void floodArrivesCompleteAndInOrder();
    void destructionEndsBlockedRead();
};

void TestStdinReader::handOver_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("line keeps its CR LF") << QByteArray("PRINT\r\n");
    QTest::newRow("burst of three lines in one hand-over") << QByteArray("PRINT\nGET\nPUT\n");
    QTest::newRow("empty line is delivered") << QByteArray("\n");
    QTest::newRow("blanks") << QByteArray("   \t \n");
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
    QCOMPARE(ready.count(), 1);
    QCOMPARE(reader.takeData(), written);
    QCOMPARE(reader.takeData(), QByteArray());
}

void TestStdinReader::lastLineWithoutLineEndAtEndOfInput()
{
    TestPipe input;
    StdinReader reader(nullptr, input.readFd);
    QSignalSpy ready(&reader, &StdinReader::readyRead);

    input.write("GET\nPU");
    QVERIFY(ready.wait(scaledTimeout(30000)));
    QCOMPARE(reader.takeData(), QByteArray("GET\n"));
    input.write("T");
    input.closeWriter();
    QVERIFY(ready.wait(scaledTimeout(30000)));
    QCOMPARE(reader.takeData(), QByteArray("PUT"));
}

void TestStdinReader::floodArrivesCompleteAndInOrder()
{
    QByteArray expected;
    for (int i = 0; i < 50000; ++i)
        expected += "KEYWORD_" + QByteArray::number(i) + (i % 3 ? "\n" : "\r\n");
    TestPipe input;
    StdinReader reader(nullptr, input.readFd);
    QByteArray received;
    connect(&reader, &StdinReader::readyRead, this, [&] { received += reader.takeData(); });

    std::thread writer([&] {
        input.write(expected);
        input.closeWriter();
    });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), expected.size(), scaledTimeout(30000));
    writer.join();
    QCOMPARE(received, expected);
}

void TestStdinReader::destructionEndsBlockedRead()
{
    TestPipe input;
    QElapsedTimer timer;
    {
        StdinReader reader(nullptr, input.readFd);
        QSignalSpy ready(&reader, &StdinReader::readyRead);
        input.write("X\n");
        QVERIFY(ready.wait(scaledTimeout(30000)));
        timer.start();
    }
    QVERIFY2(timer.elapsed() < 2000, "the reader waited for input when it was destroyed");
}

QTEST_GUILESS_MAIN(TestStdinReader)
#include "tst_stdinreader.moc"
