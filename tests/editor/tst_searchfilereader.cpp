#include "PipeWatchdog.h"
#include "TestTimeouts.h"
#include "editor/SearchFileChunks.h"
#include "editor/SearchFileReader.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The reader of the search: files one after another into one buffer, whose memory serves again,
// must come back byte for byte, whatever the size of the one before.
class TestSearchFileReader : public QObject
{
    Q_OBJECT
private slots:
    // Sizes about the first read, about the buffer's first size, past it, and small files after
    // large ones.
    void filesOneAfterAnotherIntoOneBuffer()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray buffer;
        const int sizes[] = {0, 1, 65535, 65536, 65537, 4 << 20, (4 << 20) + 1, 10, 7 << 20, 3, 0, 100000};
        quint32 seed = 1;
        for (const int size : sizes) {
            const QByteArray contents = randomBytes(size, seed++);
            const QString path = dir.filePath(QStringLiteral("f%1").arg(seed));
            QVERIFY(writeFile(path, contents));
            QVERIFY(SearchFileReader::readWhole(path, buffer));
            QCOMPARE(buffer.size(), size);
            QVERIFY(buffer == contents);
            QCOMPARE(SearchFileReader::sizeOf(path), qint64(size));
        }
    }

    // Only regular files are read: a named pipe would hold the search in its open until some
    // process writes to it, and a device may never end. Neither is opened, also where the
    // weighing found a regular file that the pipe has replaced since.
    void readsOnlyRegularFiles_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("named pipe") << true;
        QTest::newRow("device") << false;
    }
    void readsOnlyRegularFiles()
    {
        QFETCH(bool, pipe);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = pipe ? dir.filePath(QStringLiteral("pipe")) : QStringLiteral("/dev/null");
        if (pipe)
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // A reader caught in the pipe is let go after a while: the test fails instead of hanging.
        const PipeWatchdog watchdog(path, scaledTimeout(10000));
        QByteArray buffer = "left from before";
        QVERIFY(!SearchFileReader::readWhole(path, buffer));
        QVERIFY(buffer.isEmpty());
        SearchFileChunks pieces;
        QVERIFY(!pieces.open(path));
        QVERIFY(!pieces.open(path, 100));
        QVERIFY(!pieces.readNext(0));
        QCOMPARE(pieces.size(), qsizetype(0));
    }

    void whatDoesNotRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray buffer = "left from before";
        QVERIFY(!SearchFileReader::readWhole(dir.path(), buffer));
        QVERIFY(buffer.isEmpty());
        buffer = "left from before";
        QVERIFY(!SearchFileReader::readWhole(dir.filePath("missing"), buffer));
        QVERIFY(buffer.isEmpty());
        QVERIFY(!SearchFileReader::readWhole(QString(), buffer));
        QCOMPARE(SearchFileReader::sizeOf(dir.filePath("missing")), qint64(0));
    }

    // Pieces of a file, each after the bytes kept of the one before, add up to the file: keeping
    // nothing, the end of each piece, or everything, as for a line longer than many pieces.
    void piecesAddUpToTheFile_data()
    {
        const int piece = SearchFileChunks::kPieceSize;
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("keep");
        const int sizes[] = {0, 1, piece - 1, piece, piece + 1, 5 * piece + 17};
        for (const int size : sizes) {
            for (const int keep : {0, 100, -1})
                QTest::addRow("%d bytes, keeping %d", size, keep) << size << keep;
        }
    }
    void piecesAddUpToTheFile()
    {
        QFETCH(int, size);
        QFETCH(int, keep);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray contents = randomBytes(size, quint32(size + keep));
        const QString path = dir.filePath("f");
        QVERIFY(writeFile(path, contents));
        SearchFileChunks pieces;
        QVERIFY(pieces.open(path));
        QCOMPARE(pieces.sizeAtOpen(), qint64(size));
        QByteArray got;
        QByteArray kept;
        qsizetype keepFrom = 0;
        for (int reads = 0; !pieces.atEnd(); ++reads) {
            QVERIFY(reads <= size / SearchFileChunks::kPieceSize + 1);
            QVERIFY(pieces.readNext(keepFrom));
            QVERIFY(pieces.size() >= kept.size());
            QVERIFY(QByteArray(pieces.data(), int(kept.size())) == kept);
            const QByteArray added(pieces.data() + kept.size(), int(pieces.size() - kept.size()));
            // A piece is filled up, unless the file ends with it.
            QVERIFY(added.size() == SearchFileChunks::kPieceSize || pieces.atEnd());
            got += added;
            QCOMPARE(pieces.bytesRead(), qint64(got.size()));
            keepFrom = keep < 0 ? 0 : qMax<qsizetype>(0, pieces.size() - keep);
            kept = QByteArray(pieces.data() + keepFrom, int(pieces.size() - keepFrom));
        }
        QVERIFY(got == contents);
    }

    // A file that grows or shrinks between two pieces is read to its end as it is then.
    void piecesFollowAFileThatChanges_data()
    {
        const int piece = SearchFileChunks::kPieceSize;
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("changedSize");
        QTest::newRow("grows") << 2 * piece + 5 << 4 * piece;
        QTest::newRow("grows from one piece") << piece << piece + 7;
        QTest::newRow("shrinks") << 3 * piece << 2 * piece - 9;
        QTest::newRow("shrinks below what was read") << 3 * piece << 10;
        QTest::newRow("is emptied") << 2 * piece << 0;
    }
    void piecesFollowAFileThatChanges()
    {
        QFETCH(int, size);
        QFETCH(int, changedSize);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray changed = randomBytes(changedSize, 5);
        const QByteArray contents = changed.left(size) + randomBytes(qMax(0, size - changedSize), 6);
        const QString path = dir.filePath("f");
        QVERIFY(writeFile(path, contents));
        SearchFileChunks pieces;
        QVERIFY(pieces.open(path));
        QVERIFY(pieces.readNext(0));
        QByteArray got(pieces.data(), int(pieces.size()));
        QCOMPARE(got.size(), SearchFileChunks::kPieceSize);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(changedSize));
            QVERIFY(file.seek(0));
            QCOMPARE(file.write(changed), qint64(changed.size()));
        }
        while (!pieces.atEnd()) {
            QVERIFY(pieces.readNext(pieces.size()));
            got += QByteArray(pieces.data(), int(pieces.size()));
        }
        // The first piece was read before the change; the rest is what the file then holds past it.
        const QByteArray expected =
            changedSize >= SearchFileChunks::kPieceSize ? changed : contents.left(SearchFileChunks::kPieceSize);
        QCOMPARE(got.size(), expected.size());
        QVERIFY(got == expected);
    }

    // The size a file had when it was weighed saves asking for it when it is opened; a file that
    // changed in between is still read as it is then, and a folder still does not open.
    void piecesOfAFileWeighedBefore_data()
    {
        const int piece = SearchFileChunks::kPieceSize;
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("weighed");
        QTest::newRow("as weighed") << 2 * piece + 3 << qint64(2 * piece + 3);
        QTest::newRow("grown since") << 2 * piece + 3 << qint64(10);
        QTest::newRow("grown from empty") << 100 << qint64(0);
        QTest::newRow("shrunk since") << 100 << qint64(5 * piece);
        QTest::newRow("emptied since") << 0 << qint64(piece);
    }
    void piecesOfAFileWeighedBefore()
    {
        QFETCH(int, size);
        QFETCH(qint64, weighed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray contents = randomBytes(size, 8);
        const QString path = dir.filePath("f");
        QVERIFY(writeFile(path, contents));
        SearchFileChunks pieces;
        QVERIFY(pieces.open(path, weighed));
        QByteArray got;
        while (!pieces.atEnd()) {
            QVERIFY(pieces.readNext(pieces.size()));
            got += QByteArray(pieces.data(), int(pieces.size()));
        }
        QCOMPARE(got.size(), contents.size());
        QVERIFY(got == contents);

        QVERIFY(!pieces.open(dir.path(), weighed));
        QVERIFY(!pieces.readNext(0));
        QCOMPARE(pieces.size(), qsizetype(0));
    }

    void piecesOfWhatDoesNotRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SearchFileChunks pieces;
        QVERIFY(!pieces.open(dir.path()));
        QVERIFY(!pieces.open(dir.filePath("missing")));
        QVERIFY(!pieces.open(QString()));
    }
};

QTEST_GUILESS_MAIN(TestSearchFileReader)
#include "tst_searchfilereader.moc"
