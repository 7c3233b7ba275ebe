#include "TestTimeouts.h"
#include "app/StartLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

class TestStartLock : public QObject
{
    Q_OBJECT
private slots:
    void holdsItsFileAndRemovesItOnRelease()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("server.lock"));
        {
            const StartLock lock(path, 0);
            QVERIFY(lock.isLocked());
            QVERIFY(QFile::exists(path));
        }
        QVERIFY(!QFile::exists(path));
    }

    // A file left by a process that ended while it held the lock holds nobody off.
    void fileLeftBehindIsNoLock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("server.lock"));
        QFile left(path);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("4242\nOrvanIDE\nhost\n");
        left.close();
        const StartLock lock(path, 0);
        QVERIFY(lock.isLocked());
    }

    void heldLockMakesTheSecondWaitThenGiveUp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("server.lock"));
        const StartLock first(path, 0);
        QVERIFY(first.isLocked());
        QElapsedTimer waited;
        waited.start();
        const StartLock second(path, 200);
        QVERIFY(!second.isLocked());
        QVERIFY(waited.elapsed() >= 200);
        QVERIFY(QFile::exists(path));
    }

    // Whenever the first holder lets go during the wait, the waiting one gets the lock, also
    // when the file it opened was removed with the release.
    void waitingOneTakesTheLockOnRelease()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("server.lock"));
        auto first = std::make_unique<StartLock>(path, 0);
        QVERIFY(first->isLocked());
        std::thread release([&first] { first.reset(); });
        const StartLock second(path, scaledTimeout(10000));
        release.join();
        QVERIFY(second.isLocked());
        QVERIFY(QFile::exists(path));
        QCOMPARE(StartLock(path, 0).isLocked(), false);
    }

    // An older instance holds the same file through a lock file of its own kind.
    void respectsAnOwnerRecordingLockFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("server.lock"));
        QLockFile older(path);
        QVERIFY(older.tryLock(0));
        QVERIFY(!StartLock(path, 50).isLocked());
        older.unlock();
        QVERIFY(StartLock(path, scaledTimeout(5000)).isLocked());
    }

    void symbolicLinkIsNotFollowed()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        const QString path = dir.filePath(QStringLiteral("server.lock"));
        QVERIFY(QFile::link(target, path));
        QVERIFY(!StartLock(path, 0).isLocked());
        QVERIFY(!QFile::exists(target));
        QVERIFY(QFileInfo(path).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestStartLock)
#include "tst_startlock.moc"
