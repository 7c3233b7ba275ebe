#include "editor/SearchFileReader.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    void initTestCase() { std::signal(SIGPIPE, SIG_IGN); }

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

    // A named pipe has no size: it is read to its end, in as many reads as that takes.
    void namedPipeToItsEnd()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray path = QFile::encodeName(dir.filePath("pipe"));
        QCOMPARE(mkfifo(path.constData(), 0600), 0);
        const QByteArray contents = randomBytes(300000, 9);
        std::thread writer([&] {
            const int fd = ::open(path.constData(), O_WRONLY);
            for (int done = 0; fd >= 0 && done < contents.size();) {
                const ssize_t put = ::write(fd, contents.constData() + done, size_t(qMin(contents.size() - done, 7000)));
                if (put <= 0)
                    break;
                done += int(put);
            }
            if (fd >= 0)
                ::close(fd);
        });
        QByteArray buffer = "left from before";
        const bool read = SearchFileReader::readWhole(QFile::decodeName(path), buffer);
        // Should the read end not have opened, the writer is let go.
        const int release = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        writer.join();
        if (release >= 0)
            ::close(release);
        QVERIFY(read);
        QVERIFY(buffer == contents);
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
};

QTEST_GUILESS_MAIN(TestSearchFileReader)
#include "tst_searchfilereader.moc"
