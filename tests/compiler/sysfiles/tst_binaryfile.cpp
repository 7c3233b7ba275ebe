/*
 * Exercises BinaryFile on files in a temporary folder: opening, reading, seeking, writing and
 * splitting into lines. Read mode loads a file into memory, while ReadWrite works through the
 * handle, and the line test demands the same result from both. Loading and writing also feed
 * OutputChecksum::shared(), one object for the whole process, so tests that count its bytes or sum
 * up writes reset it first.
 */
#include "FileSizeLimit.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/OutputChecksum.h"

#include <QtTest>

#include <sys/stat.h>

class TestBinaryFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Several tests reuse the default name, so the old contents are cut off. The permissions are
    // restored first because a file left read-only could not be opened for writing; for a new file
    // that call fails without harm. A failed write ends the process, so the returned path is ready
    // to use.
    QString fileWith(const QByteArray &bytes, const QString &name = QStringLiteral("data.bin"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

private slots:
    void readModeLoadsAndChecksumsTheWholeFile()
    {
        // 10 bytes: mode 1 sums the first 4 and takes the stored value from bytes 4..7.
        const QByteArray bytes = QByteArray::fromHex("0102030478563412aabb");
        BinaryFile file;
        QVERIFY(file.open(fileWith(bytes), BinaryFile::Read));
        QVERIFY(!file.failed());
        QVERIFY(file.inMemory());
        QCOMPARE(file.size(), 10u);
        // The weights are the odd numbers: 1 * 1 + 2 * 3 + 3 * 5 + 4 * 7 = 50. The stored value is
        // read little-endian, so 78 56 34 12 becomes 0x12345678, and the last two bytes belong to
        // neither.
        QCOMPARE(OutputChecksum::shared().sum(0), 1u * 1 + 3 * 2 + 5 * 3 + 7 * 4);
        QCOMPARE(OutputChecksum::shared().stored(), 0x12345678u);
    }

    void emptyFileIsNotLoadedNorChecksummed()
    {
        OutputChecksum::shared().reset();
        // One byte is counted beforehand so that an untouched checksum can be told from one that
        // was reset: the count must still be 1 after the open.
        OutputChecksum::shared().add(reinterpret_cast<const uint8_t *>("x"), 1);
        BinaryFile file;
        QVERIFY(file.open(fileWith(QByteArray(), "empty.bin"), BinaryFile::Read));
        QVERIFY(!file.inMemory());
        QCOMPARE(file.size(), 0u);
        QCOMPARE(OutputChecksum::shared().byteCount(), 1u);
        char byte;
        QCOMPARE(file.read(&byte, 1), 0u);
    }

    void missingFileFailsToOpen()
    {
        BinaryFile file;
        QVERIFY(!file.open(m_dir.filePath("missing.bin"), BinaryFile::Read));
        QVERIFY(file.failed());
        QCOMPARE(file.status(), BinaryFile::OpenFailed);
        // A directory exists but is no file to read, so it is refused like a missing one.
        QVERIFY(!file.open(m_dir.path(), BinaryFile::Read));
    }

    void readsStopAtTheEndOfTheData()
    {
        BinaryFile file;
        QVERIFY(file.open(fileWith("abcdef"), BinaryFile::Read));
        char buffer[16];
        QCOMPARE(file.read(buffer, 4), 4u);
        QCOMPARE(QByteArray(buffer, 4), QByteArray("abcd"));
        // Asking for more than is left gives a short count, here 2 of 16, and after that 0;
        // running out of data is no failure.
        QCOMPARE(file.read(buffer, 16), 2u);
        QCOMPARE(QByteArray(buffer, 2), QByteArray("ef"));
        QCOMPARE(file.read(buffer, 16), 0u);
    }

    void seekInMemoryStaysInsideTheFile()
    {
        BinaryFile file;
        QVERIFY(file.open(fileWith("abcdef"), BinaryFile::Read));
        char byte;
        QVERIFY(file.seek(2, BinaryFile::FromStart));
        // The file has 6 bytes, so 6 is already outside: even the position just behind the last
        // byte is refused.
        QVERIFY(!file.seek(6, BinaryFile::FromStart));
        QVERIFY(!file.seek(-3, BinaryFile::FromCurrent));
        // This origin reports success without moving. The read that follows gives c from index 2,
        // which also shows that the two refused seeks left the position alone.
        QVERIFY(file.seek(100, BinaryFile::Unspecified));
        QCOMPARE(file.read(&byte, 1), 1u);
        QCOMPARE(byte, 'c');
        // The read moved the position to 3; 2 more gives 5, the last byte.
        QVERIFY(file.seek(2, BinaryFile::FromCurrent));
        QCOMPARE(file.read(&byte, 1), 1u);
        QCOMPARE(byte, 'f');
    }

    void writeCreatesAnewAndFeedsTheChecksum()
    {
        // The old text is longer than the 3 new bytes, so any remainder would show when the file
        // is read back.
        const QString path = fileWith("old contents that must go", "out.bin");
        OutputChecksum::shared().reset();
        BinaryFile file;
        QVERIFY(file.open(path, BinaryFile::Write));
        const uint8_t bytes[3] = {1, 1, 1};
        QCOMPARE(file.write(bytes, 3), 3u);
        QVERIFY(!file.writeFailed());
        file.close();
        QVERIFY(!file.failed());
        // Three bytes of value 1 with the weights 1, 3 and 5 give 9.
        QCOMPARE(OutputChecksum::shared().sum(0), 9u);
        QFile check(path);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("\x01\x01\x01", 3));
    }

    // A write that the system refuses, as on a full disk (here a file size limit of 0, while
    // the signal that would end the process is ignored), still feeds the checksum.
    void failedWriteStillAdvancesTheChecksumAndIsFlagged()
    {
        OutputChecksum::shared().reset();
        BinaryFile file;
        QVERIFY(file.open(m_dir.filePath(QStringLiteral("full.bin")), BinaryFile::Write));
        const QByteArray ten(10, 'z');
        uint32_t written = 0;
        {
            // The limit lives only in this block, around the single write. The file was opened
            // before, so the write is what fails and not the open.
            FileSizeLimit full(0);
            QVERIFY(full.isActive());
            written = file.write(ten.constData(), 10);
        }
        QCOMPARE(written, 0u);
        QVERIFY(file.writeFailed());
        // All 10 bytes count although none reached the disk; the flag is what tells the caller
        // that the output is incomplete.
        QCOMPARE(OutputChecksum::shared().byteCount(), 10u);
    }

    // Devices and named pipes are no files of the compiler's: a device that never ends, or a
    // pipe that waits for a writer, would hold the compile for ever.
    void filesThatAreNotRegularDoNotOpen()
    {
        const QString pipe = m_dir.filePath(QStringLiteral("pipe.bin"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const struct
        {
            QString path;
            int mode;
        } cases[] = {{QStringLiteral("/dev/zero"), BinaryFile::Read},
                     {QStringLiteral("/dev/full"), BinaryFile::ReadWrite},
                     {pipe, BinaryFile::Read},
                     {pipe, BinaryFile::Write}};
        for (const auto &c : cases) {
            BinaryFile file;
            // The open must come back at once with a refusal. Opening a pipe normally waits for
            // its other end, in either direction, so a missing check would show as a hanging test.
            QVERIFY2(!file.open(c.path, c.mode), qPrintable(c.path));
            QCOMPARE(file.status(), BinaryFile::OpenFailed);
        }
    }

    void readOnlyFileOpensWithoutWriteAccess()
    {
        const QString path = fileWith("keep", "readonly.bin");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        for (int mode : {int(BinaryFile::ReadWrite), int(BinaryFile::Write)}) {
            BinaryFile file;
            // Opening succeeds even though writing is impossible; the refusal shows only at the
            // write, through a count of 0 and the flag.
            QVERIFY(file.open(path, mode));
            QCOMPARE(file.write("gone", 4), 0u);
            QVERIFY(file.writeFailed());
        }
        BinaryFile reader;
        QVERIFY(reader.open(path, BinaryFile::Read));
        // Write mode otherwise starts a file anew, so this also proves that neither attempt
        // emptied the protected file.
        QCOMPARE(reader.contents(), QByteArray("keep"));
    }

    void readLine_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("consumed");
        QTest::addColumn<bool>("controlChars");
        QTest::addColumn<QByteArray>("nextLine");

        // The second line has no line end in the input and gets CR LF added. The consumed count
        // refers to bytes of the input, not to the length of the returned line.
        QTest::newRow("cr lf") << QByteArray("AB\r\nCD") << 256 << QByteArray("AB\r\n") << 4 << false << QByteArray("CD\r\n");
        // A lone CR ends a line and is completed to CR LF, so 4 bytes come back for 3 consumed. A
        // lone LF in the next row stays as it is.
        QTest::newRow("lone cr") << QByteArray("AB\rCD") << 256 << QByteArray("AB\r\n") << 3 << false << QByteArray("CD\r\n");
        QTest::newRow("lf") << QByteArray("AB\nCD\n") << 256 << QByteArray("AB\n") << 3 << false << QByteArray("CD\n");
        // The bell is left out of the text but still counts as consumed: 4 bytes read, 3 returned.
        QTest::newRow("bell dropped") << QByteArray("A\aB\n") << 256 << QByteArray("AB\n") << 4 << true << QByteArray();
        // The character is dropped like the bell, yet the line exists: it comes back as a bare
        // line end, and nothing follows.
        QTest::newRow("end of file char") << QByteArray("\x1a") << 256 << QByteArray("\r\n") << 1 << true << QByteArray();
        QTest::newRow("tab and high bytes") << QByteArray("\t\xe4\xff\r\n") << 256 << QByteArray("\t\xe4\xff\r\n") << 5 << false << QByteArray();
        // At the limit the line is cut and given a line end of its own; the other 300 - 256 = 44
        // characters form the next line.
        QTest::newRow("long line") << QByteArray(300, 'x') << 256 << QByteArray(256, 'x') + "\r\n"
                                   << 256 << false << QByteArray(44, 'x') + "\r\n";
        // The CR is the fifth byte and reaches the limit, but its LF is taken along as the sixth.
        // Left behind, it would appear as an extra empty line before Y.
        QTest::newRow("cr lf across the limit") << QByteArray(4, 'x') + "\r\nY" << 5 << QByteArray(4, 'x') + "\r\n"
                                                << 6 << false << QByteArray("Y\r\n");
    }

    void readLine()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, maximum);
        QFETCH(QByteArray, line);
        QFETCH(int, consumed);
        QFETCH(bool, controlChars);
        QFETCH(QByteArray, nextLine);

        const QString path = fileWith(input, "lines.txt");
        // The same lines come out of a file read into memory and of one read through the handle.
        for (int viaHandle = 0; viaHandle < 2; ++viaHandle) {
            BinaryFile file;
            if (viaHandle) {
                QVERIFY(file.open(path, BinaryFile::ReadWrite));
                // Only Read mode loads the file, so ReadWrite is used to reach the other path; the
                // check makes sure that this round really tests it.
                QVERIFY(!file.inMemory());
            } else {
                QVERIFY(file.open(path, BinaryFile::Read));
                QVERIFY(file.inMemory());
            }
            QByteArray text;
            int count = -1;
            QVERIFY(file.readLine(text, maximum, count));
            QCOMPARE(text, line);
            QCOMPARE(count, consumed);
            QCOMPARE(file.hadControlChars(), controlChars);
            const bool more = file.readLine(text, maximum, count);
            // An empty nextLine stands for no further line at all, since a line that is read
            // always carries its line end.
            QCOMPARE(more, !nextLine.isEmpty());
            if (more)
                QCOMPARE(text, nextLine);
            // After a second line the third read must fail. Where there was no second line, the
            // result of this further read is not judged.
            QVERIFY(!file.readLine(text, maximum, count) || !more);
        }
    }
};

QTEST_GUILESS_MAIN(TestBinaryFile)
#include "tst_binaryfile.moc"
