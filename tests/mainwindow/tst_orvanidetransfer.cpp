/*
 * Drives the export and import of settings through a window whose dialogs are replaced by prepared
 * answers, then inspects the files on disk, the recorded messages and the log. An export saves the
 * current settings and writes a selection of their groups to the chosen file. An import leaves the
 * running settings alone and puts a pending file beside them, which applyPendingImport merges
 * before the next window is built. The tests share one temporary home, and cleanup removes the
 * settings and the pending import so that no test sees those of the one before. A restart is
 * recorded, not carried out.
 */
#include "EntitySettings.h"
#include "IsolatedHome.h"
#include "app/SettingsStore.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// The window with its questions answered by the test: the file dialog of an export or import,
// the message boxes and the restart question; a restart records what it would start.
class TransferWindow : public OrvanIDE
{
public:
    using OrvanIDE::OrvanIDE;
    // Empty stands for a file dialog that was cancelled.
    QString chosenFile;
    bool windowsAndFiles = false;
    bool connection = false;
    bool restartNow = false;
    // Holds "title: text" in the order shown, so a test can compare the wording and also prove
    // that nothing was asked.
    QStringList messages;
    // A flat list: the program first, then its arguments.
    QStringList started;

protected:
    // Gives the same prepared answer to export and import, as the first argument is ignored. The
    // two choices go back through the references even when the file name is empty.
    QString askTransferFile(bool, bool &windows, bool &port) override
    {
        windows = windowsAndFiles;
        port = connection;
        return chosenFile;
    }
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        messages << title + QStringLiteral(": ") + text;
        // The answer is Ok whichever buttons were offered, so no test blocks on a message box.
        return QMessageBox::Ok;
    }
    bool askRestartNow(const QString &title, const QString &text) override
    {
        messages << title + QStringLiteral(": ") + text;
        return restartNow;
    }
    bool startProgramDetached(const QString &program, const QStringList &arguments) override
    {
        // Reports success without launching anything; otherwise the test program would start
        // itself again.
        started << program << arguments;
        return true;
    }
};

// Lists the tag names of the top-level elements in document order. An unreadable file gives a
// marker instead of an empty list, so it can't pass for a file without groups.
QStringList groupsOf(const QString &path)
{
    QDomDocument document;
    if (!SettingsStore::loadDocument(path, document))
        return {QStringLiteral("<unreadable>")};
    QStringList names;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

// The settings of a file without the time stamp of its last save.
QString settingsOf(const QString &path)
{
    QDomDocument document;
    if (!SettingsStore::loadDocument(path, document))
        return QStringLiteral("<unreadable>");
    document.documentElement().removeAttribute(QStringLiteral("SAVEDATE"));
    return document.toString();
}

// A window without a log view gives an empty text, so a check that a line is present fails instead
// of crashing.
QString logText(OrvanIDE &window)
{
    auto *log = window.findChild<OrvanViewTextEdit *>();
    return log ? log->toPlainText() : QString();
}

// A settings file of another machine: its own language and port, a recent file and a theme.
const QByteArray otherMachine = "<!DOCTYPE ide>\n<MainWindow CONFIGVERSION=\"1\" IDEVERSION=\"6.2.0\">\n"
                                " <Communications COMPORT=\"ttyACM7\"/>\n <Language LANGUAGE=\"Deutsch\"/>\n"
                                " <Appearance THEME=\"Dark\"/>\n"
                                " <RecentFiles><FILE FILENAME=\"/elsewhere/old.orv\"/></RecentFiles>\n"
                                "</MainWindow>\n";

} // namespace

// Export and import of the settings through the window, with the files they read and write.
class TestOrvanIDETransfer : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

    // Writes a file into the temporary home and returns its path, or an empty string if it could
    // not be opened or was written short.
    QString place(const QString &name, const QByteArray &content)
    {
        const QString path = m_home.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
    }

    // Qt Test calls this after each data row too, and also after a failed one. A pending import
    // left behind would break the checks that expect none.
    void cleanup()
    {
        QFile::remove(SettingsStore::xmlFilePath());
        QFile::remove(SettingsStore::pendingImportFilePath());
    }

    void exportKeepsTheChosenGroups_data()
    {
        // Covers all four combinations, so that one choice can't bring along the groups of the
        // other unnoticed.
        QTest::addColumn<bool>("windowsAndFiles");
        QTest::addColumn<bool>("connection");
        QTest::newRow("neither") << false << false;
        QTest::newRow("windows and files") << true << false;
        QTest::newRow("connection") << false << true;
        QTest::newRow("both") << true << true;
    }

    void exportKeepsTheChosenGroups()
    {
        QFETCH(bool, windowsAndFiles);
        QFETCH(bool, connection);
        TransferWindow window{QString()};
        window.chosenFile = m_home.filePath(QStringLiteral("export.xml"));
        window.windowsAndFiles = windowsAndFiles;
        window.connection = connection;
        window.exportSettings();
        // A successful export asks and reports nothing in a message box; its only notice is the
        // log line checked at the end.
        QVERIFY2(window.messages.isEmpty(), qPrintable(window.messages.join('\n')));

        // The export is taken from the settings file that the export itself has just written.
        const QStringList all = groupsOf(SettingsStore::xmlFilePath());
        // First proves that the source holds all the groups. Without this, a group missing from
        // the export could simply never have been there.
        for (const char *group : {"Geometry", "RecentFiles", "Paths", "Communications", "Language",
                                  "Appearance", "EditorOptions"})
            QVERIFY2(all.contains(QLatin1String(group)), group);
        const QStringList exported = groupsOf(window.chosenFile);
        // These three follow one choice together: with windowsAndFiles false none of them may
        // appear, with true all must.
        for (const char *group : {"Geometry", "RecentFiles", "Paths"})
            QCOMPARE(exported.contains(QLatin1String(group)), windowsAndFiles);
        QCOMPARE(exported.contains(QStringLiteral("Communications")), connection);
        for (const char *group : {"Language", "Appearance", "EditorOptions"})
            QVERIFY2(exported.contains(QLatin1String(group)), group);
        QVERIFY(SettingsStore::fileHoldsSettings(window.chosenFile));
        QVERIFY(logText(window).contains(QStringLiteral("Settings exported to \"%1\".").arg(window.chosenFile)));
    }

    void exportRefusals_data()
    {
        // Data functions run after initTestCase, so the paths built here already lie in the
        // isolated home.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("settings file") << SettingsStore::xmlFilePath()
                                       << "Export settings: This is the configuration file of the IDE itself. Please "
                                          "choose another file.";
        QTest::newRow("legacy settings file") << SettingsStore::iniFilePath()
                                              << "Export settings: This is the configuration file of the IDE itself. "
                                                 "Please choose another file.";
        QTest::newRow("read-only folder") << m_home.filePath(QStringLiteral("locked/export.xml"))
                                          << "Export settings: \"" + m_home.filePath(QStringLiteral("locked/export.xml"))
                                                 + "\" could not be written.";
        // No target and no message: a cancelled dialog has to end the export silently.
        QTest::newRow("cancelled") << QString() << QString();
    }

    void exportRefusals()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        // The folder is read-only for root too: a read-only file system mounted on it.
        const QString locked = m_home.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        const QByteArray mountPoint = QFile::encodeName(locked);
        // Root passes over permission bits, so taking away the write permission would not stop it.
        // Without root, or if the mount fails, the permissions are used instead.
        const bool mounted = ::geteuid() == 0 && ::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        // Set up before the first check that can leave the function, so a failure or a skip also
        // undoes the lock. The unmount comes first, because the mounted file system hides the
        // folder whose permissions are restored. Without the restored permissions the temporary
        // home could not be cleared of files in there.
        const auto unlock = qScopeGuard([&] {
            if (mounted)
                ::umount2(mountPoint.constData(), MNT_DETACH);
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (!mounted)
            QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        // Tries the lock for real: if a file can still be created, the refusal can't be provoked
        // and the row is skipped.
        if (QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly))
            QSKIP("no way to make a folder read-only here");

        TransferWindow window{QString()};
        // Creates the settings file first, so that there is a state to compare with after the
        // refused export.
        QVERIFY(window.saveSettings());
        const QString settingsBefore = settingsOf(SettingsStore::xmlFilePath());
        window.chosenFile = target;
        window.exportSettings();
        QCOMPARE(window.messages, message.isEmpty() ? QStringList() : QStringList{message});
        // A refused export must not leave a partial or temporary file in the folder either.
        QCOMPARE(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        // An export may save the settings before it refuses; settingsOf drops the time stamp, so
        // such a save doesn't count as a change.
        QCOMPARE(settingsOf(SettingsStore::xmlFilePath()), settingsBefore);
        QVERIFY(!logText(window).contains(QStringLiteral("Settings exported")));
    }

    void importRefusesWhatIsNoSettingsExport_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Cutting the text in the middle leaves the root element open, which no XML parser
        // accepts.
        QTest::newRow("broken xml") << QByteArray(otherMachine).left(otherMachine.size() / 2);
        // Well-formed and with a group of a known name, but under another root element, so the
        // root has to decide.
        QTest::newRow("other document") << QByteArray("<project><Language LANGUAGE=\"Deutsch\"/></project>");
        // The length is given because the zero bytes would otherwise end the text early. The
        // literal is split after 7f because the E that follows is a hex digit and would be read as
        // part of the escape.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0",
                                              10);
        QTest::newRow("empty") << QByteArray();
        // A valid export padded to 100 MB: refused unread, without the memory of a parse.
        QByteArray huge = otherMachine;
        // The padding sits in an XML comment, so the file stays well-formed and its size is the
        // only thing that sets it apart from a good export.
        huge.replace("</MainWindow>", "<!--" + QByteArray(100 * 1024 * 1024, ' ') + "--></MainWindow>");
        QTest::newRow("100 MB") << huge;
        // Expanded, its entity was 3 billion characters: std::bad_alloc ended the window.
        QTest::newRow("one entity used a million times") << entitySettings(1000000);
    }

    void importRefusesWhatIsNoSettingsExport()
    {
        QFETCH(QByteArray, content);
        TransferWindow window{QString()};
        QVERIFY(window.saveSettings());
        const QString settingsBefore = settingsOf(SettingsStore::xmlFilePath());
        window.chosenFile = place(QStringLiteral("import.xml"), content);
        QVERIFY(!window.chosenFile.isEmpty());
        content.clear();

        window.importSettings();
        // All rows expect this same message, whatever the reason for the refusal.
        QCOMPARE(window.messages, QStringList{QStringLiteral("Import settings: \"%1\" does not contain any OrvanIDE "
                                                             "settings.")
                                                  .arg(window.chosenFile)});
        // A refusal must leave nothing for the next start to pick up, and the checks below show
        // that file and running window are unchanged.
        QVERIFY(!QFile::exists(SettingsStore::pendingImportFilePath()));
        QCOMPARE(settingsOf(SettingsStore::xmlFilePath()), settingsBefore);
        QCOMPARE(window.settings().language, QStringLiteral("English"));
        QVERIFY(window.started.isEmpty());
        // Frees the disk space at once, as one of the rows writes 100 MB.
        QFile::remove(window.chosenFile);
    }

    void importIsPendingUntilTheNextStart_data()
    {
        QTest::addColumn<bool>("windowsAndFiles");
        QTest::addColumn<bool>("connection");
        QTest::newRow("neither") << false << false;
        QTest::newRow("both") << true << true;
    }

    void importIsPendingUntilTheNextStart()
    {
        QFETCH(bool, windowsAndFiles);
        QFETCH(bool, connection);
        // Declared outside the block because the port of the first window is needed after that
        // window is gone.
        QString currentPort;
        {
            // The block destroys the first window before the second is built, the way one run of
            // the program ends before the next begins.
            TransferWindow window{QString()};
            window.chosenFile = place(QStringLiteral("other.xml"), otherMachine);
            window.windowsAndFiles = windowsAndFiles;
            window.connection = connection;
            window.importSettings();
            // The message is the restart question, which is answered with no here, so nothing may
            // be started.
            QCOMPARE(window.messages.size(), 1);
            QCOMPARE(window.messages.first(), QStringLiteral("Import settings: The settings were imported.\nThey are "
                                                             "active after a restart of the IDE."));
            QVERIFY(logText(window).contains(QStringLiteral("Settings imported from \"%1\". They are taken over with "
                                                            "the next start.")
                                                 .arg(window.chosenFile)));
            QVERIFY(window.started.isEmpty());
            // The running window keeps its settings; the import waits beside them.
            QCOMPARE(window.settings().language, QStringLiteral("English"));
            QVERIFY(QFile::exists(SettingsStore::pendingImportFilePath()));
            currentPort = window.settings().comPort;
        }
        // Reads the file after the first window has been destroyed, so a save on closing would
        // show here as well.
        QDomDocument current;
        QVERIFY(SettingsStore::loadDocument(SettingsStore::xmlFilePath(), current));
        QCOMPARE(SettingsStore::readLanguage(current, QString()), QStringLiteral("English"));

        // The next start takes the import over before the window reads its settings.
        QVERIFY(SettingsStore::applyPendingImport());
        // The pending file is used up when it is applied; if it stayed, a later start would import
        // it again over newer settings.
        QVERIFY(!QFile::exists(SettingsStore::pendingImportFilePath()));
        TransferWindow next{QString()};
        QCOMPARE(next.settings().language, QStringLiteral("Deutsch"));
        QCOMPARE(next.settings().theme, QStringLiteral("Dark"));
        // Without the connection choice the port of the first window must survive, although the
        // imported file names ttyACM7.
        QCOMPARE(next.settings().comPort, connection ? QStringLiteral("ttyACM7") : currentPort);
        QDomDocument taken;
        QVERIFY(SettingsStore::loadDocument(SettingsStore::xmlFilePath(), taken));
        const QDomElement recent = taken.documentElement().firstChildElement(QStringLiteral("RecentFiles"));
        // Compares a yes or no with the choice. If there is no recent file, the null element
        // returns an empty attribute, which counts as no.
        QCOMPARE(recent.firstChildElement().attribute(QStringLiteral("FILENAME")) == QLatin1String("/elsewhere/old.orv"),
                 windowsAndFiles);
        // Groups the import does not take over stay as they were.
        QVERIFY(!taken.documentElement().firstChildElement(QStringLiteral("EditorOptions")).isNull());
    }

    void restartNowSavesAndStartsTheProgramAgain()
    {
        TransferWindow window{QString()};
        window.chosenFile = place(QStringLiteral("other.xml"), otherMachine);
        window.restartNow = true;
        // Removes the file so that the check below can only succeed if the settings were saved
        // again during the import.
        QFile::remove(SettingsStore::xmlFilePath());
        window.importSettings();
        // The recorded call has the running program as its target and a single empty string as its
        // argument.
        QCOMPARE(window.started, (QStringList{QCoreApplication::applicationFilePath(), QString()}));
        QVERIFY(SettingsStore::fileHoldsSettings(SettingsStore::xmlFilePath()));
        // The import is still pending because the restart was only recorded; taking it over is
        // left to the next start.
        QVERIFY(SettingsStore::fileHoldsSettings(SettingsStore::pendingImportFilePath()));
    }
};

QTEST_MAIN(TestOrvanIDETransfer)
#include "tst_orvanidetransfer.moc"
