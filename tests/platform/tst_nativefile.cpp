#include "FileSizeLimit.h"
#include "platform/NativeFile.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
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

// Runs check in a child process, as an ordinary user when this process runs as root (who may
// write anywhere); its result as the child's exit status: 1 for true, 0 for false.
int asOrdinaryUser(const std::function<bool()> &check)
{
    if (geteuid() != 0)
        return check() ? 1 : 0;
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(check() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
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
        // A move that fails leaves the target as it was: it is never removed first.
        QTest::newRow("missing source over a file") << QByteArray() << QByteArray("old") << false << QByteArray() << QByteArray("old");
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

    // Each writer of a target gets a file of its own beside it, whatever else stands there: the
    // target itself, a leftover of a writer that was killed, another writer's file.
    void openTemporaryFor_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("free name") << QByteArray();
        QTest::newRow("beside a file") << QByteArray("old contents");
        QTest::newRow("beside a folder") << QByteArray("<dir>");
    }

    void openTemporaryFor()
    {
        QFETCH(QByteArray, target);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.bin"));
        if (target == "<dir>")
            QVERIFY(QDir().mkpath(path));
        else if (!target.isNull())
            writeFile(path, target);
        writeFile(path + QStringLiteral(".leftover.part"), "stale");

        NativeFile first;
        NativeFile second;
        QString firstPath;
        QString secondPath;
        QVERIFY(first.openTemporaryFor(path, firstPath));
        QVERIFY(second.openTemporaryFor(path, secondPath));
        QVERIFY(firstPath != secondPath);
        for (const QString &made : {firstPath, secondPath}) {
            QCOMPARE(QFileInfo(made).absolutePath(), QFileInfo(path).absolutePath());
            QVERIFY2(QFileInfo(made).fileName().startsWith(QStringLiteral("out.bin.")) && made.endsWith(QStringLiteral(".part")), qPrintable(made));
        }
        QCOMPARE(first.write("first", 5), qint64(5));
        QCOMPARE(second.write("second", 6), qint64(6));
        QVERIFY(first.close() && second.close());
        QCOMPARE(readFile(firstPath), QByteArray("first"));
        QCOMPARE(readFile(secondPath), QByteArray("second"));
        QCOMPARE(readFile(path + QStringLiteral(".leftover.part")), QByteArray("stale"));
        if (target == "<dir>")
            QVERIFY(QFileInfo(path).isDir());
        else if (!target.isNull())
            QCOMPARE(readFile(path), target);
        else
            QVERIFY(!QFile::exists(path));
    }

    // A folder that does not take new files gives no temporary file, and none is left. Root may
    // write anywhere, so under root the attempt runs in a child as an ordinary user.
    void openTemporaryForFailsInAFolderThatTakesNoFile()
    {
        QTemporaryDir dir;
        NativeFile file;
        QString made;
        QVERIFY(!file.openTemporaryFor(dir.filePath(QStringLiteral("missing/out.bin")), made));
        QVERIFY(!file.isOpen());

        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const auto searchable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(dir.path(), searchable | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(folder, searchable));
        const auto unlock = qScopeGuard([&folder] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        const QString target = folder + QStringLiteral("/out.bin");
        QCOMPARE(asOrdinaryUser([&target] {
                     NativeFile locked;
                     QString lockedPath;
                     return locked.openTemporaryFor(target, lockedPath) || NativeFile::canReplace(target);
                 }),
                 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Whether a new file may take a target's place, found without changing anything there.
    void canReplace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("replaceable");
        QTest::newRow("free name") << "none" << true;
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("named pipe") << "pipe" << false;
        QTest::newRow("missing folder") << "missing" << false;
    }

    void canReplace()
    {
        QFETCH(QString, kind);
        QFETCH(bool, replaceable);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("out.bin"));
        if (kind == QLatin1String("file"))
            writeFile(path, "old");
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("missing"))
            path = dir.filePath(QStringLiteral("missing/out.bin"));
        QCOMPARE(NativeFile::canReplace(path), replaceable);
        if (kind == QLatin1String("file"))
            QCOMPARE(readFile(path), QByteArray("old"));
        QStringList expected;
        if (kind != QLatin1String("none") && kind != QLatin1String("missing"))
            expected << QStringLiteral("out.bin");
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), expected);
    }

    // Only regular files are read: a named pipe would keep the open waiting for a writer, and a
    // device such as /dev/zero never ends. Both are told apart from a file that is not there.
    void openForReading_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("outcome");
        QTest::newRow("regular file") << "file" << int(NativeFile::Opened);
        QTest::newRow("missing") << "missing" << int(NativeFile::NotOpened);
        QTest::newRow("folder") << "folder" << int(NativeFile::NotOpened);
        QTest::newRow("named pipe") << "pipe" << int(NativeFile::NotRegular);
        QTest::newRow("device") << "/dev/zero" << int(NativeFile::NotRegular);
    }

    void openForReading()
    {
        QFETCH(QString, kind);
        QFETCH(int, outcome);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("in.bin"));
        if (kind == QLatin1String("file"))
            writeFile(path, "contents");
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind.startsWith(QLatin1Char('/')))
            path = kind;
        QFile file;
        QCOMPARE(int(NativeFile::openForReading(file, path)), outcome);
        QCOMPARE(file.isOpen(), outcome == NativeFile::Opened);
        if (outcome == NativeFile::Opened)
            QCOMPARE(file.readAll(), QByteArray("contents"));
        // The compiler's own binary files refuse the same files.
        NativeFile native;
        QCOMPARE(native.open(path, NativeFile::ReadAccess, NativeFile::OpenExisting), outcome == NativeFile::Opened);
        // The compile's readers tell the same three outcomes, and read what the file holds.
        NativeFile reader;
        QCOMPARE(int(reader.openForReading(path)), outcome);
        QCOMPARE(reader.isOpen(), outcome == NativeFile::Opened);
        if (outcome == NativeFile::Opened) {
            // Opened without waiting, then reading as a plain file does: it may wait.
            QCOMPARE(::fcntl(reader.handle(), F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDONLY);
            char bytes[16] = {};
            QCOMPARE(reader.read(bytes, sizeof bytes), qint64(8));
            QCOMPARE(QByteArray(bytes), QByteArray("contents"));
            QCOMPARE(reader.read(bytes, sizeof bytes), qint64(0));
        }
        // Only a folder, reached through a link or not, is a folder.
        QCOMPARE(NativeFile::isFolder(path), kind == QLatin1String("folder"));
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(path, link));
        QCOMPARE(NativeFile::isFolder(link), kind == QLatin1String("folder"));
    }

    // Refused from what the path shows, without an open: the open of a pipe alone lets a
    // writer that waits for a reader go on, and an open may act on a device.
    void pipeIsRefusedUnopened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN) >= 0);
        QFile file;
        QCOMPARE(int(NativeFile::openForReading(file, path)), int(NativeFile::NotRegular));
        NativeFile native;
        QVERIFY(!native.open(path, NativeFile::ReadAccess | NativeFile::WriteAccess, NativeFile::OpenAlways));
        // The events of an open are queued before the open returns.
        char events[4096];
        const ssize_t got = ::read(watch, events, sizeof events);
        const int cause = errno;
        QCOMPARE(got, ssize_t(-1));
        QCOMPARE(cause, EAGAIN);
    }

    // What stands at an output's name in a folder of somebody else's: a symbolic link to a file
    // of the user's, to a folder, a pipe or nothing, or a pipe or a folder itself. A link is
    // replaced or deleted itself and never opened for writing, so what it points to stays as it
    // was; what is no file is neither replaced nor deleted.
    void linksAreReplacedAndNoFilesRefused_data()
    {
        QTest::addColumn<QString>("planted"); // "link:" and what it points to, or what stands there
        QTest::addColumn<bool>("replaceable");
        QTest::newRow("link to a file") << "link:file" << true;
        QTest::newRow("link to a folder") << "link:folder" << true;
        QTest::newRow("link to a named pipe") << "link:pipe" << true;
        QTest::newRow("dangling link") << "link:missing" << true;
        QTest::newRow("named pipe") << "pipe" << false;
        QTest::newRow("folder") << "folder" << false;
    }

    void linksAreReplacedAndNoFilesRefused()
    {
        QFETCH(QString, planted);
        QFETCH(bool, replaceable);
        const bool link = planted.startsWith(QLatin1String("link:"));
        const QString kind = planted.section(QLatin1Char(':'), -1);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("out.bin"));
        const QString other = dir.filePath(QStringLiteral("elsewhere"));
        const QString made = link ? other : name;
        // Made anew before each step; what the name points to or holds, as it must stay.
        const auto plant = [&] {
            for (const QString &path : {name, other}) {
                if (!QFile::remove(path))
                    QDir(path).removeRecursively();
            }
            if (kind == QLatin1String("file"))
                writeFile(made, "the user's");
            else if (kind == QLatin1String("folder"))
                QVERIFY(QDir().mkpath(made + QStringLiteral("/inside")));
            else if (kind == QLatin1String("pipe"))
                QCOMPARE(::mkfifo(QFile::encodeName(made).constData(), 0600), 0);
            if (link)
                QVERIFY(QFile::link(other, name));
        };
        const auto untouched = [&] {
            struct stat found;
            const bool there = ::lstat(QFile::encodeName(made).constData(), &found) == 0;
            if (kind == QLatin1String("file"))
                return there && S_ISREG(found.st_mode) && readFile(made) == "the user's";
            if (kind == QLatin1String("folder"))
                return there && S_ISDIR(found.st_mode) && QFileInfo(made + QStringLiteral("/inside")).isDir();
            if (kind == QLatin1String("pipe"))
                return there && S_ISFIFO(found.st_mode);
            return !there;
        };
        const auto nameIsNewFile = [&] {
            return QFileInfo(name).isFile() && !QFileInfo(name).isSymLink() && readFile(name) == "new";
        };

        plant();
        QCOMPARE(NativeFile::canReplace(name), replaceable);
        QVERIFY(untouched());
        QCOMPARE(NativeFile::isOtherThanFile(name), !replaceable);

        plant();
        const QString temporary = dir.filePath(QStringLiteral("out.bin.part"));
        writeFile(temporary, "new");
        QCOMPARE(NativeFile::replace(temporary, name), replaceable);
        QVERIFY(untouched());
        QCOMPARE(nameIsNewFile(), replaceable);
        QCOMPARE(QFile::exists(temporary), !replaceable);
        QFile::remove(temporary);

        plant();
        errno = 0;
        QCOMPARE(NativeFile::replaceContents(name, "new"), replaceable);
        const int cause = errno;
        QVERIFY(untouched());
        QCOMPARE(nameIsNewFile(), replaceable);
        if (!replaceable)
            QCOMPARE(cause, kind == QLatin1String("folder") ? EISDIR : EEXIST);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::System), QStringList());

        // Written in place or made anew, a file does not open through a link at all.
        for (const int access : {int(NativeFile::WriteAccess), int(NativeFile::ReadAccess | NativeFile::WriteAccess), int(NativeFile::ReadAccess)}) {
            for (const auto disposition : {NativeFile::CreateAlways, NativeFile::OpenAlways, NativeFile::OpenExisting}) {
                if (!(access & NativeFile::WriteAccess) && disposition == NativeFile::OpenExisting)
                    continue;
                plant();
                NativeFile file;
                QVERIFY(!file.open(name, access, disposition));
                QVERIFY(untouched());
            }
        }

        plant();
        QCOMPARE(NativeFile::remove(name), replaceable);
        QVERIFY(untouched());
        QCOMPARE(QFileInfo(name).isSymLink() || QFileInfo::exists(name), !replaceable);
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
            std::optional<FileSizeLimit> sizeLimit;
            if (limit) {
                sizeLimit.emplace(rlim_t(limit));
                QVERIFY(sizeLimit->isActive());
            }
            written = file.write(first.constData(), first.size(), second.constData(), second.size());
            QVERIFY(file.close());
        }
        QCOMPARE(written, expected);
        QCOMPARE(readFile(path), whole.left(int(expected)));
    }
};

QTEST_GUILESS_MAIN(TestNativeFile)
#include "tst_nativefile.moc"
