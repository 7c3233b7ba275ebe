/*
 * Exercises the list with a real menu but no main window. Each test hands over its own string list
 * and menu, makes calls, and then reads both back, so the list must be changed in place and the
 * menu rebuilt to match after every change. The files really exist in a temporary folder, which
 * lets a symbolic link be resolved to its target.
 */
#include "mainwindow/editing/RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

// The recent-files list on its own: newest first, each file once however it is named, at most
// ten, and a "Clear list" entry that empties it.
class TestRecentFiles : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_folder;

    // Creates the file empty and returns its path; the file is closed when the method returns.
    QString file(const QString &name)
    {
        const QString path = m_folder.filePath(name);
        QFile created(path);
        created.open(QIODevice::WriteOnly);
        return path;
    }

    // Collects entries up to the first separator, which keeps the clear entry below it out of the
    // comparison with the list.
    static QStringList menuFiles(QMenu &menu)
    {
        QStringList files;
        for (QAction *action : menu.actions()) {
            if (action->isSeparator())
                break;
            files << action->text();
        }
        return files;
    }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void newestFirstEachFileOnce()
    {
        QStringList list;
        QMenu menu;
        QObject owner;
        RecentFiles recent(list, &menu, &owner);
        const QString a = file(QStringLiteral("a.orv"));
        const QString b = file(QStringLiteral("b.orv"));
        QVERIFY(QFile::link(a, m_folder.filePath(QStringLiteral("link-to-a.orv"))));
        recent.addRecentFile(a);
        recent.addRecentFile(b);
        // The same file under another name moves to the top instead of appearing twice.
        recent.addRecentFile(m_folder.filePath(QStringLiteral("link-to-a.orv")));
        // After a and b the list is b, a; adding the link moves a to the front and leaves b at
        // index 1.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1), b);
        QCOMPARE(menuFiles(menu), list);
        QVERIFY(menu.isEnabled());

        recent.removeRecentFile(b);
        QCOMPARE(list.size(), 1);
        QCOMPARE(menuFiles(menu), list);
    }

    void atMostTenAndClearable()
    {
        QStringList list;
        QMenu menu;
        QObject owner;
        RecentFiles recent(list, &menu, &owner);
        for (int i = 0; i < 12; ++i)
            recent.addRecentFile(file(QStringLiteral("f%1.orv").arg(i)));
        // Twelve additions, f0 to f11, push out the two oldest, so f11 is first and f2 last.
        QCOMPARE(list.size(), 10);
        QCOMPARE(QFileInfo(list.first()).fileName(), QStringLiteral("f11.orv"));
        QCOMPARE(QFileInfo(list.last()).fileName(), QStringLiteral("f2.orv"));

        QAction *first = menu.actions().first();
        // An action that is a file entry must be refused and leave the list as it was.
        QVERIFY(!recent.clearIfClearAction(first));
        QCOMPARE(list.size(), 10);
        QAction *clear = menu.actions().last();
        QCOMPARE(clear->text(), QStringLiteral("&Clear list"));
        QVERIFY(recent.clearIfClearAction(clear));
        QVERIFY(list.isEmpty());
        QVERIFY(!menu.isEnabled());
    }
};

QTEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
