#include "platform/NativeFile.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestNativeFile : public QObject
{
    Q_OBJECT
private slots:
    // What stands under both names afterwards: the moved bytes or nothing; "<dir>" for a folder.
    void replace_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QByteArray>("fromAfter");
        QTest::addColumn<QByteArray>("toAfter");
        QTest::newRow("over a longer file") << QByteArray("new") << QByteArray("old and longer") << true << QByteArray() << QByteArray("new");
        QTest::newRow("over an empty file") << QByteArray("new") << QByteArray("") << true << QByteArray() << QByteArray("new");
        QTest::newRow("to a free name") << QByteArray("new") << QByteArray() << true << QByteArray() << QByteArray("new");
        QTest::newRow("onto a folder") << QByteArray("new") << QByteArray("<dir>") << false << QByteArray("new") << QByteArray("<dir>");
        // The target is removed before the move fails: it is gone.
        QTest::newRow("missing source over a file") << QByteArray() << QByteArray("old") << false << QByteArray() << QByteArray();
    }

    void replace()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, replaced);
        QFETCH(QByteArray, fromAfter);
        QFETCH(QByteArray, toAfter);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("out.bin.part"));
        const QString target = dir.filePath(QStringLiteral("out.bin"));
        if (!from.isNull())
            writeFile(source, from);
        if (to == "<dir>")
            QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        else if (!to.isNull())
            writeFile(target, to);

        QCOMPARE(NativeFile::replace(source, target), replaced);
        QCOMPARE(QFile::exists(source), !fromAfter.isNull());
        if (!fromAfter.isNull())
            QCOMPARE(readFile(source), fromAfter);
        if (toAfter == "<dir>")
            QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
        else if (toAfter.isNull())
            QVERIFY(!QFile::exists(target));
        else
            QCOMPARE(readFile(target), toAfter);
    }

    // A file is deleted once: a second delete, or one of a name that was never there, says so,
    // and a write-protected file goes like any other.
    void remove()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stale.part"));
        writeFile(path, "stale");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        QVERIFY(NativeFile::remove(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!NativeFile::remove(path));
        QVERIFY(!NativeFile::remove(dir.filePath(QStringLiteral("never"))));
    }

    // A writer's temporary file is created anew over a leftover of an earlier run, also over a
    // write-protected one; a folder in its place refuses it.
    void openTemporary_data()
    {
        QTest::addColumn<QByteArray>("leftover");
        QTest::addColumn<bool>("writeProtected");
        QTest::addColumn<bool>("opened");
        QTest::newRow("free name") << QByteArray() << false << true;
        QTest::newRow("leftover") << QByteArray("stale contents") << false << true;
        QTest::newRow("write-protected leftover") << QByteArray("stale contents") << true << true;
        QTest::newRow("folder") << QByteArray("<dir>") << false << false;
    }

    void openTemporary()
    {
        QFETCH(QByteArray, leftover);
        QFETCH(bool, writeProtected);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.bin.part"));
        if (leftover == "<dir>")
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        else if (!leftover.isNull())
            writeFile(path, leftover);
        if (writeProtected)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));

        NativeFile file;
        QCOMPARE(file.openTemporary(path), opened);
        if (!opened) {
            QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
            return;
        }
        QCOMPARE(file.write("new", 3), qint64(3));
        QVERIFY(file.close());
        QCOMPARE(readFile(path), QByteArray("new"));
    }

    // A protected leftover in a folder that does not let it go stays as it is, and the open
    // fails rather than handing out a file that cannot be written. Root may delete anywhere,
    // so under root the open runs in a child as an ordinary user.
    void openTemporaryRefusesALeftoverThatCannotGo()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("locked"));
        const QString path = folder + QStringLiteral("/out.bin.part");
        QVERIFY(QDir().mkpath(folder));
        writeFile(path, "stale contents");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const auto searchable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(dir.path(), searchable | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(folder, searchable));
        const auto unlock = qScopeGuard([&folder] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

        bool opened = true;
        if (geteuid() != 0) {
            NativeFile file;
            opened = file.openTemporary(path);
        } else {
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(2);
                NativeFile file;
                _exit(file.openTemporary(path) ? 1 : 0);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            QVERIFY2(WEXITSTATUS(status) != 2, "the child could not become an ordinary user");
            opened = WEXITSTATUS(status) == 1;
        }
        QVERIFY(!opened);
        QCOMPARE(readFile(path), QByteArray("stale contents"));
    }

    // Two pieces land in order as one stretch of the file, whichever of them is empty; where
    // the file takes only part (a size limit), the count says how much landed and the rest is
    // not written over it. limit 0: no limit.
    void writeTwoPieces_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("limit");
        const QByteArray large = QByteArray("0123456789abcdef\r\n").repeated(300000);
        QTest::newRow("both") << QByteArray("head\r\n") << QByteArray("tail\r\n") << 0;
        QTest::newRow("first empty") << QByteArray() << QByteArray("tail") << 0;
        QTest::newRow("second empty") << QByteArray("head") << QByteArray() << 0;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << 0;
        QTest::newRow("several megabytes") << large.left(70000) << large << 0;
        QTest::newRow("limit inside the first") << QByteArray(300, 'a') << QByteArray(300, 'b') << 100;
        QTest::newRow("limit inside the second") << QByteArray(300, 'a') << QByteArray(300, 'b') << 500;
    }

    void writeTwoPieces()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("two.bin"));
        const QByteArray whole = first + second;
        const qint64 expected = limit ? qMin<qint64>(limit, whole.size()) : whole.size();
        qint64 written = -1;
        {
            NativeFile file;
            QVERIFY(file.open(path, NativeFile::WriteAccess, NativeFile::CreateAlways));
            rlimit saved;
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            // Past the limit a write fails instead of ending the process.
            const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limited = saved;
            if (limit)
                limited.rlim_cur = rlim_t(limit);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
            written = file.write(first.constData(), first.size(), second.constData(), second.size());
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, savedHandler);
            QVERIFY(file.close());
        }
        QCOMPARE(written, expected);
        QCOMPARE(readFile(path), whole.left(int(expected)));
    }
};

QTEST_GUILESS_MAIN(TestNativeFile)
#include "tst_nativefile.moc"
