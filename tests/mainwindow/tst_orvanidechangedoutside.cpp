#include "HostileFiles.h"
#include "IsolatedHome.h"
#include "PageAccess.h"
#include "WindowTabs.h"
#include "WindowTestFiles.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// The main window with the reload questions recorded and answered from a queue (1 Yes, 2 Yes
// to all, 3 No, 4 No to all, 0 closed with Escape).
class ReloadingIDE : public OrvanIDE
{
public:
    ReloadingIDE()
        : OrvanIDE(QString())
    { }

    QList<int> answers;
    QStringList asked;
    bool ranOutOfAnswers = false;

protected:
    int askReload(ReloadFileDialog *, const QString &title, const QString &text, bool withoutCloseButton) override
    {
        asked << title + QLatin1Char('|') + text + (withoutCloseButton ? QStringLiteral("|no close") : QString());
        if (answers.isEmpty()) {
            // Stop a check that keeps asking rather than hang the test.
            ranOutOfAnswers = true;
            return 4;
        }
        return answers.takeFirst();
    }
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &, const QString &,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        return QMessageBox::No;
    }
};

using WindowTabs::editorAt;
using WindowTabs::tabs;
using WindowTabs::tabTexts;

class TestOrvanIDEChangedOutside : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;

    // Written with a modification time of its own, so that a rewrite within the file system's
    // time resolution is still seen as a change.
    QString writeFile(const QString &name, const QByteArray &bytes, int secondsAhead = 0)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(bytes);
        file.setFileTime(QDateTime::currentDateTime().addSecs(secondsAhead), QFileDevice::FileModificationTime);
        return path;
    }

    static QByteArray readFile(const QString &path) { return WindowTestFiles::read(path); }

    static void activate()
    {
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        useIsolatedHome(m_home);
    }

    // The file modified in its editor is asked first, with the text for unsaved files, and the
    // title counts down; a file that is no longer changed is not asked again.
    void changedFilesAreOfferedForReloading()
    {
        const QString first = writeFile(QStringLiteral("clean.orv"), "Print 1\r\n", -100);
        const QString second = writeFile(QStringLiteral("edited.orv"), "Print 2\r\n", -100);
        ReloadingIDE window;
        window.show();
        QVERIFY(window.loadFile(first, 0));
        QVERIFY(window.loadFile(second, 0));
        editorAt(window, 1)->insertAt(QStringLiteral("' mine\r\n"), 0, 0);
        QCOMPARE(tabs(window)->tabText(1), QStringLiteral("edited.orv*"));

        activate();
        QVERIFY(window.asked.isEmpty());

        writeFile(QStringLiteral("clean.orv"), "Print 10\r\n");
        writeFile(QStringLiteral("edited.orv"), "Print 20\r\n");
        window.answers << 1 << 3;
        activate();
        QCOMPARE(window.asked,
                 QStringList({QStringLiteral("2 files have changed - Reload?|The unsaved file was also modified "
                                             "outside of OrvanIDE:\n\nedited.orv\n\nReload this file and discard "
                                             "editor changes?"),
                              QStringLiteral("1 file has changed - Reload?|The file was modified outside of "
                                             "OrvanIDE:\n\nclean.orv\n\nReload this file?")}));
        QCOMPARE(editorAt(window, 1)->text(), QStringLiteral("Print 20\r\n"));
        QCOMPARE(editorAt(window, 0)->text(), QStringLiteral("Print 1\r\n"));
        QCOMPARE(tabTexts(window), QStringList({QStringLiteral("clean.orv*"), QStringLiteral("edited.orv")}));
        QVERIFY(!editorAt(window, 1)->isTextModified());
        QVERIFY(editorAt(window, 0)->isTextModified());

        window.asked.clear();
        activate();
        QVERIFY(window.asked.isEmpty());
        QVERIFY(!window.ranOutOfAnswers);
    }

    // "Yes to all" keeps every vanished file, marked modified; they are not reported again,
    // saving one writes it back, and one restored by another program counts as changed.
    void vanishedFilesAreKeptOrClosed()
    {
        QStringList paths;
        for (const char *name : {"gone1.orv", "gone2.orv", "gone3.orv"})
            paths << writeFile(QLatin1String(name), QByteArray("' ") + name + "\r\n", -100);
        ReloadingIDE window;
        window.show();
        for (const QString &path : paths)
            QVERIFY(window.loadFile(path, 0));
        for (const QString &path : paths)
            QVERIFY(QFile::remove(path));

        window.answers << 2;
        activate();
        QCOMPARE(window.asked,
                 QStringList({QStringLiteral("3 file(s) can't be found|The file might have been moved or deleted "
                                             "outside of\nOrvanIDE:\n\ngone3.orv\n\nDo you want to keep it in "
                                             "Editor?|no close")}));
        QCOMPARE(tabTexts(window), QStringList({QStringLiteral("gone1.orv*"), QStringLiteral("gone2.orv*"),
                                                QStringLiteral("gone3.orv*")}));
        window.asked.clear();
        activate();
        QVERIFY(window.asked.isEmpty());

        tabs(window)->setCurrentIndex(0);
        QVERIFY(window.writeEditorFile(0));
        QCOMPARE(readFile(paths.at(0)), QByteArray("' gone1.orv\r\n"));
        writeFile(QStringLiteral("gone2.orv"), "' back\r\n");
        window.answers << 3;
        activate();
        QCOMPARE(window.asked,
                 QStringList({QStringLiteral("1 file has changed - Reload?|The unsaved file was also modified "
                                             "outside of OrvanIDE:\n\ngone2.orv\n\nReload this file and discard "
                                             "editor changes?")}));
        QCOMPARE(tabTexts(window), QStringList({QStringLiteral("gone1.orv"), QStringLiteral("gone2.orv*"),
                                                QStringLiteral("gone3.orv*")}));

        // Escape answers nothing, so the same question comes again; "No" closes the tab.
        QVERIFY(QFile::remove(paths.at(0)));
        window.asked.clear();
        window.answers << 0 << 3;
        activate();
        QCOMPARE(window.asked.size(), 2);
        QCOMPARE(window.asked.at(0), window.asked.at(1));
        QVERIFY(window.asked.at(0).contains(QStringLiteral("gone1.orv")));
        QCOMPARE(tabTexts(window), QStringList({QStringLiteral("gone2.orv*"), QStringLiteral("gone3.orv*")}));
        QVERIFY(!window.ranOutOfAnswers);
    }

    // However the last tab goes, the actions that need an editor go off with it.
    void lastTabGoneLeavesTheEditorActionsOff_data()
    {
        QTest::addColumn<bool>("vanished");
        QTest::newRow("Close all") << false;
        QTest::newRow("file vanished and not kept") << true;
    }

    void lastTabGoneLeavesTheEditorActionsOff()
    {
        QFETCH(bool, vanished);
        const QString path = writeFile(QStringLiteral("last.orv"), "' last\r\n", -100);
        ReloadingIDE window;
        window.show();
        QVERIFY(window.loadFile(path, 0));
        const QStringList names{"actionFind", "actionReplace", "actionGoTo", "actionSelect_All"};
        for (const QString &name : names)
            QTRY_VERIFY2(window.findChild<QAction *>(name)->isEnabled(), qPrintable(name));
        if (vanished) {
            QVERIFY(QFile::remove(path));
            window.answers << 3;
            activate();
        } else {
            window.findChild<QAction *>(QStringLiteral("actionClose_all"))->trigger();
        }
        QCOMPARE(tabs(window)->count(), 0);
        // The views report their tab changes queued; none of them may switch the actions on again.
        QCoreApplication::processEvents();
        for (const QString &name : names)
            QVERIFY2(!window.findChild<QAction *>(name)->isEnabled(), qPrintable(name));
    }

    // A file opened as UTF-8 by its mark is read back as UTF-8 whatever the encoding setting.
    void reloadKeepsTheFilesEncoding()
    {
        const QString path = writeFile(QStringLiteral("utf8.orv"), "\xef\xbb\xbfPrint \"\xc3\xa4\"\r\n", -100);
        ReloadingIDE window;
        QCOMPARE(window.settings().encoding, QStringLiteral("ISO 8859-1 (Latin1)"));
        QVERIFY(window.loadFile(path, 0));
        writeFile(QStringLiteral("utf8.orv"), "\xef\xbb\xbfPrint \"\xc3\xb6\"\r\n");
        window.answers << 1;
        activate();
        QCOMPARE(window.asked.size(), 1);
        QCOMPARE(editorAt(window, 0)->text(), QString::fromUtf8("Print \"\xc3\xb6\"\r\n"));
        QCOMPARE(tabs(window)->tabText(0), QStringLiteral("utf8.orv"));
    }

    // A reload that cannot read the file keeps the editor's version instead of asking for ever.
    void unreadableChangedFileIsKept()
    {
        const QString path = writeFile(QStringLiteral("locked.orv"), "Print 1\r\n", -100);
        ReloadingIDE window;
        QVERIFY(window.loadFile(path, 0));
        // A folder in the file's place exists and is newer, but cannot be read as a file.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        window.answers << 1;
        activate();
        QVERIFY(QDir().rmdir(path));
        QVERIFY(!window.ranOutOfAnswers);
        QCOMPARE(window.asked.size(), 1);
        QCOMPARE(editorAt(window, 0)->text(), QStringLiteral("Print 1\r\n"));
        QCOMPARE(tabs(window)->tabText(0), QStringLiteral("locked.orv*"));
    }

    // A file that another program replaced by one the editor cannot hold is kept in its editor's
    // version when the user agrees to reload it, and the log says so. The file of 8 GB (sparse,
    // taking no disk) was read whole, which fails within the address space given here as it
    // fails on a machine whose memory it exceeds.
    void aChangedFileTheEditorCannotHoldIsKept_data()
    {
        using HostileFiles::Replacement;
        QTest::addColumn<Replacement>("replacement");
        QTest::addColumn<qint64>("size");
        QTest::newRow("8 GB") << Replacement::SparseFile << (qint64(8) << 30);
        QTest::newRow("a NUL byte") << Replacement::NulByte << qint64(0);
        QTest::newRow("a read that fails") << Replacement::Unreadable << qint64(0);
    }

    void aChangedFileTheEditorCannotHoldIsKept()
    {
        QFETCH(HostileFiles::Replacement, replacement);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString path = HostileFiles::programLines(dir.filePath(QStringLiteral("replaced.orv")), 8);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime));
        file.close();
        ReloadingIDE window;
        QVERIFY(window.loadFile(path, 0));
        QVERIFY(HostileFiles::replaceFile(path, replacement, size));
        window.answers << 1;
        {
            const AddressSpaceLimit limit(mappedBytes() + (size_t(256) << 20));
            if (limit.alreadyLower())
                QSKIP("the address space is limited below what the test sets already");
            QVERIFY(limit.applied());
            activate();
        }
        QVERIFY(!window.ranOutOfAnswers);
        QCOMPARE(window.asked.size(), 1);
        QCOMPARE(editorAt(window, 0)->text(), QStringLiteral("Print 1\n"));
        QCOMPARE(tabs(window)->tabText(0), QStringLiteral("replaced.orv*"));
        auto *logView = window.findChild<OrvanViewTextEdit *>();
        QVERIFY(logView);
        const QString log = logView->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("Reloading file \"%1\" failed; the editor keeps its version.").arg(path)),
                 qPrintable(log));
    }
};

QTEST_MAIN(TestOrvanIDEChangedOutside)
#include "tst_orvanidechangedoutside.moc"
