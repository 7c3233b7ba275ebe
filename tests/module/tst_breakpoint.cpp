/*
 * Exercises the breakpoint record as a plain value, without a debugger or a module. The files are
 * created once in a temporary folder before the other tests run, and those tests build their
 * records from paths into it. One test reads the defaults, a table-driven one compares pairs of
 * records, and the last two put records in a list to check removal by equality and the
 * independence of copies.
 */
#include "module/Breakpoint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The breakpoint record: its defaults, its equality on file and line only, and the list
// operations the main window relies on.
class TestBreakpoint : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
        // The files have to exist on disk, because QFileInfo can only resolve detours and links to
        // one canonical path for existing files. main.orv and Main.orv are two files only where
        // the file system tells case apart.
        for (const char *name : {"main.orv", "other.orv", "Main.orv", "sub/main.orv"}) {
            QFile file(path(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(path(QStringLiteral("main.orv")), path(QStringLiteral("link.orv"))));
    }

    void defaults()
    {
        const Breakpoint empty;
        QCOMPARE(empty.line(), -1);
        QVERIFY(empty.file().filePath().isEmpty());
        const Breakpoint given(QFileInfo(path(QStringLiteral("main.orv"))), 7);
        QCOMPARE(given.line(), 7);
        QCOMPARE(given.file().fileName(), QStringLiteral("main.orv"));
        // The braced list holds copies, so the defaults are also checked to survive copying.
        for (const Breakpoint &b : {empty, given}) {
            QVERIFY(b.isEnabled());
            QCOMPARE(b.passCount(), 1u);
            QCOMPARE(b.markerHandle(), -1);
            QVERIFY(b.isResolved());
            // A fresh record reports an address although its value is 0, so 0 must not be read as
            // "no address".
            QVERIFY(b.hasAddress());
            QCOMPARE(b.address(), 0u);
            QVERIFY(!b.isRunToCursor());
            QVERIFY(b.lineText().isEmpty());
        }
    }

    void equalityIsFileAndLine_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("secondLine");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same file and line") << "main.orv" << 3 << "main.orv" << 3 << true;
        QTest::newRow("another line") << "main.orv" << 3 << "main.orv" << 4 << false;
        QTest::newRow("another file") << "main.orv" << 3 << "other.orv" << 3 << false;
        QTest::newRow("same name in another folder") << "main.orv" << 3 << "sub/main.orv" << 3 << false;
        QTest::newRow("another file differing in case") << "main.orv" << 3 << "Main.orv" << 3 << false;
        // Resolves only because initTestCase() created the folder sub.
        QTest::newRow("one file by a detour") << "main.orv" << 3 << "sub/../main.orv" << 3 << true;
        QTest::newRow("one file through a link") << "main.orv" << 3 << "link.orv" << 3 << true;
    }

    void equalityIsFileAndLine()
    {
        QFETCH(QString, first);
        QFETCH(int, firstLine);
        QFETCH(QString, second);
        QFETCH(int, secondLine);
        QFETCH(bool, equal);
        Breakpoint a(QFileInfo(path(first)), firstLine);
        Breakpoint b(QFileInfo(path(second)), secondLine);
        // Everything but file and line is ignored.
        b.setEnabled(false);
        // Each value set on b differs from the default that a still has, so a comparison that took
        // in one of these fields would fail the rows expecting equality.
        b.setPassCount(9);
        b.setMarkerHandle(4);
        b.setAddress(0x1234);
        b.setResolved(false);
        b.setRunToCursor(true);
        b.setLineText(QStringLiteral("PRINT 1"));
        QCOMPARE(a == b, equal);
        QCOMPARE(a != b, !equal);
    }

    void removeAllTakesEveryEqualEntry()
    {
        const QFileInfo main(path(QStringLiteral("main.orv")));
        Breakpoint first(main, 10);
        Breakpoint twin(QFileInfo(path(QStringLiteral("link.orv"))), 10);
        twin.setPassCount(5);
        twin.setEnabled(false);
        const Breakpoint otherLine(main, 11);
        const Breakpoint otherFile(QFileInfo(path(QStringLiteral("other.orv"))), 10);
        QList<Breakpoint> list{first, otherLine, twin, otherFile};
        QCOMPARE(list.removeAll(first), 2);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).line(), 11);
        QCOMPARE(list.at(1).file().fileName(), QStringLiteral("other.orv"));
    }

    void aCopyTakenOutOfTheListIsIndependent()
    {
        QList<Breakpoint> list{Breakpoint(QFileInfo(path(QStringLiteral("main.orv"))), 2)};
        Breakpoint copy = list.at(0);
        copy.setPassCount(50);
        copy.setLineText(QStringLiteral("changed"));
        copy.setLine(3);
        QCOMPARE(list.at(0).passCount(), 1u);
        QVERIFY(list.at(0).lineText().isEmpty());
        QCOMPARE(list.at(0).line(), 2);
        // Now the other direction: changing the entry in the list must leave the earlier copy
        // enabled.
        list[0].setEnabled(false);
        QVERIFY(copy.isEnabled());
        QVERIFY(!list.at(0).isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestBreakpoint)
#include "tst_breakpoint.moc"
