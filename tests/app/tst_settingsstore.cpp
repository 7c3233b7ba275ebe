/*
 * Runs the functions of SettingsStore on real files: choosing the settings file, loading damaged
 * input, merging, saving and taking over a pending import. main() redirects the data folder to a
 * temporary one before the first test, place() puts files, folders or pipes at the paths the store
 * names, and cleanup() removes them after each row. A row therefore starts without settings and
 * has to build what it needs. Failures are checked by the return value and, where it matters, by
 * the error text.
 */
#include "EntitySettings.h"
#include "FileSizeLimit.h"
#include "PipeWatchdog.h"
#include "TestTimeouts.h"
#include "app/AppConstants.h"
#include "app/SettingsStore.h"
#include "platform/SystemClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ten sections, with Geometry twice, so that tests can see what happens to a repeated section. The
// list in removeUntransferredGroups_data() repeats this order and the "truncated" row cuts the
// text by byte count, so a change here has to be followed there.
const QByteArray fullSettings =
    "<!DOCTYPE ide>\n<MainWindow CONFIGVERSION=\"1\" IDEVERSION=\"6.2.0\">\n"
    " <Geometry XPOS=\"10\"/>\n <Communications COMPORT=\"ttyUSB0\"/>\n <Language LANGUAGE=\"Deutsch\"/>\n"
    " <Appearance THEME=\"Dark\"/>\n <Paths/>\n <EditorOptions/>\n <RecentFiles/>\n <EditorFiles/>\n"
    " <BreakpointsList/>\n <Geometry XPOS=\"20\"/>\n</MainWindow>\n";

// The result of setContent is dropped: an empty text gives a document without a root, which the
// "no root" row relies on.
QDomDocument parse(const QByteArray &text)
{
    QDomDocument document;
    document.setContent(text);
    return document;
}

// Visits child elements only, so comments and blanks between sections do not count. Repeated names
// stay in the list, in document order, and a document without a root gives an empty list.
QStringList sectionNames(const QDomDocument &document)
{
    QStringList names;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

// A settings file whose elements nest depth levels deep, the root counted.
QByteArray nestedSettings(int depth)
{
    // The root is level 1, so depth 256 means 255 nested "a" elements. The Language section stands
    // beside them, and reading "Deutsch" back shows that the document was loaded.
    return "<MainWindow><Language LANGUAGE=\"Deutsch\"/>" + QByteArray("<a>").repeated(depth - 1)
           + QByteArray("</a>").repeated(depth - 1) + "</MainWindow>";
}

// Writes a file, a folder (content "<folder>"), a named pipe ("<pipe>") or nothing (null
// content) at the path.
void place(const QString &path, const QByteArray &content)
{
    // Null and empty differ here: QByteArray() leaves the path alone, while QByteArray("") goes on
    // to write a file of zero bytes.
    if (content.isNull())
        return;
    if (content == "<folder>") {
        // The inner folder makes sure that the folder at the path is not empty; mkpath creates the
        // parents on the way.
        QDir().mkpath(path + "/inside");
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (content == "<pipe>") {
        // A failed check returns from place() only. The failure is recorded, but the calling test
        // carries on.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A path that cannot be opened as a file, such as a folder, gives "<missing>", which keeps it
// apart from an empty file. applyPendingImport() relies on this when a folder stands at the
// settings path before and after the call.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each row, also after a failed one. The clock is reset too, since
    // saveStampedNewDocument() sets a fixed time that later tests would otherwise see.
    void cleanup()
    {
        QDir(AppConstants::userDataFolder() + "/" + AppConstants::organisationFolderName).removeRecursively();
        SystemClock::setNowSource({});
    }

    // The XML file wins as soon as it is a regular file, even with broken content. The INI file is
    // the fallback and is judged by its content: it needs a root spelled exactly MainWindow and a
    // section besides Language.
    void currentFilePath_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no files") << QByteArray() << QByteArray() << "";
        QTest::newRow("xml wins") << fullSettings << fullSettings << "xml";
        QTest::newRow("broken xml still wins") << QByteArray("<MainWindow><Geo") << fullSettings << "xml";
        QTest::newRow("ini alone") << QByteArray() << fullSettings << "ini";
        QTest::newRow("xml is a folder") << QByteArray("<folder>") << fullSettings << "ini";
        QTest::newRow("ini with language only") << QByteArray()
                                                << QByteArray("<MainWindow><Language LANGUAGE=\"Deutsch\"/></MainWindow>") << "";
        QTest::newRow("ini root in other case") << QByteArray() << QByteArray("<mainwindow><Geometry/></mainwindow>") << "";
        QTest::newRow("ini not xml") << QByteArray() << QByteArray("[Settings]\nkey=value\n") << "";
    }

    void currentFilePath()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        place(SettingsStore::xmlFilePath(), xml);
        place(SettingsStore::iniFilePath(), ini);
        const QString path = expected == "xml"   ? SettingsStore::xmlFilePath()
                             : expected == "ini" ? SettingsStore::iniFilePath()
                                                 : QString();
        QCOMPARE(SettingsStore::currentFilePath(), path);
        // Has to agree with the empty path, also in the rows where an INI file exists but does not
        // count.
        QCOMPARE(SettingsStore::hasNoSettingsFile(), path.isEmpty());
    }

    // Three results are kept apart: whether the file loads, whether it counts as settings, and
    // which language is read. A refused file leaves no Language to read, so its rows expect the
    // fallback "English" although several of the texts hold "Deutsch".
    void loadBadInput_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("holdsSettings");
        QTest::addColumn<QString>("language");
        QTest::newRow("empty") << QByteArray("") << false << false << "English";
        // The first 90 bytes end right after the "<" that opens Communications, so the cut falls
        // inside a tag.
        QTest::newRow("truncated") << fullSettings.left(90) << false << false << "English";
        // The length is given because the text has a zero byte in the middle.
        QTest::newRow("not xml") << QByteArray("\x01\x02 binary \0\xff garbage", 20) << false << false << "English";
        QTest::newRow("unreadable") << QByteArray("<folder>") << false << false << "English";
        // Loading does not depend on the name of the root, but fileHoldsSettings() does.
        // readLanguage() finds the section under a foreign root too.
        QTest::newRow("other program") << QByteArray("<project><Language LANGUAGE=\"Deutsch\"/><target/></project>")
                                       << true << false << "Deutsch";
        // A higher CONFIGVERSION and an unfamiliar section are no reason to refuse a file.
        QTest::newRow("newer version") << QByteArray("<!DOCTYPE ide><MainWindow CONFIGVERSION=\"7\" IDEVERSION=\"9.1.0\">"
                                                     "<Language LANGUAGE=\"Deutsch\"/><Quantum FLUX=\"1\"/></MainWindow>")
                                       << true << true << "Deutsch";
        // The added comment alone holds maxDocumentSize blanks, so the file exceeds the limit by
        // the size of the rest. The XML stays well formed, which leaves the size as the reason for
        // the refusal.
        QTest::newRow("oversized") << QByteArray(fullSettings).replace("</MainWindow>", "<!--" + QByteArray(int(SettingsStore::maxDocumentSize), ' ') + "--></MainWindow>")
                                   << false << false << "English";
        // A language by itself does not make a settings file; one more section does, as the
        // "nested 256 deep" row shows.
        QTest::newRow("language only") << QByteArray("<MainWindow><Language LANGUAGE=\"Deutsch\"/></MainWindow>")
                                       << true << false << "Deutsch";
        // The parser goes down the stack per level: 30,000 levels took the program down.
        QTest::newRow("nested 256 deep") << nestedSettings(256) << true << true << "Deutsch";
        // One level past the deepest nesting that still loads.
        QTest::newRow("nested 257 deep") << nestedSettings(257) << false << false << "English";
        QTest::newRow("nested 30000 deep") << nestedSettings(30000) << false << false << "English";
        // After a fault the tags were counted in the bytes, where this encoding has no "<".
        QTest::newRow("nested 30000 deep in UTF-7 after a fault")
            << "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-MainWindow>&undeclared;+ADw-Language LANGUAGE=\"Deutsch\"/>"
                   + QByteArray("+ADw-a>").repeated(30000) + QByteArray("+ADw-/a>").repeated(30000) + "+ADw-/MainWindow>"
            << false << false << "English";
        // No settings file declares an entity; one used 100,000 times took 36 s and 2.4 GB.
        QTest::newRow("one entity used 100000 times") << entitySettings(100000) << false << false << "English";
        // A single use costs next to nothing, so this row shows that the declaration is what gets
        // refused, not the amount of use.
        QTest::newRow("one entity used once") << entitySettings(1) << false << false << "English";
        // The entity is declared and not used at all, which is still enough for a refusal.
        QTest::newRow("parameter entity") << QByteArray("<!DOCTYPE ide [<!ENTITY % p \"x\">]><MainWindow><Language "
                                                        "LANGUAGE=\"Deutsch\"/><Paths/></MainWindow>")
                                          << false << false << "English";
        // No byte of the file is a "<".
        QTest::newRow("entity declared in UTF-7")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-!DOCTYPE ide [+ADw-!ENTITY e \"x\">]>"
                          "+ADw-MainWindow>+ADw-Language LANGUAGE=\"Deutsch\"/>+ADw-Paths>&e;+ADw-/Paths>+ADw-/MainWindow>")
            << false << false << "English";
        // Its open would wait for a writer, at every start or in the import dialog.
        QTest::newRow("named pipe") << QByteArray("<pipe>") << false << false << "English";
    }

    void loadBadInput()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        QFETCH(bool, holdsSettings);
        QFETCH(QString, language);
        const QString path = SettingsStore::xmlFilePath();
        place(path, content);
        // Created once the pipe exists and before the first call that may open it. It lives to the
        // end of the slot, so it covers fileHoldsSettings() as well.
        const PipeWatchdog watchdog(path, scaledTimeout(10000));
        QDomDocument document;
        QString error;
        QCOMPARE(SettingsStore::loadDocument(path, document, &error), loads);
        // The message has to name the file exactly when loading fails.
        QCOMPARE(error.contains(QDir::toNativeSeparators(path)), !loads);
        if (content == "<pipe>")
            QVERIFY2(error.contains(QStringLiteral("it is not a regular file")), qPrintable(error));
        QCOMPARE(SettingsStore::fileHoldsSettings(path), holdsSettings);
        // Reads the document that loadDocument() was given, so a refused file must not leave its
        // sections behind in it.
        QCOMPARE(SettingsStore::readLanguage(document, "English"), language);
    }

    // The default stands in for a missing root, section or attribute. An attribute that is present
    // but empty is a value and comes back as "".
    void readLanguageAndTheme_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        QTest::newRow("no root") << QByteArray() << "English"
                                 << "System";
        QTest::newRow("no sections") << QByteArray("<MainWindow/>") << "English"
                                     << "System";
        QTest::newRow("attributes missing") << QByteArray("<MainWindow><Language/><Appearance/></MainWindow>")
                                            << "English"
                                            << "System";
        QTest::newRow("attributes empty") << QByteArray("<MainWindow><Language LANGUAGE=\"\"/><Appearance THEME=\"\"/></MainWindow>")
                                          << ""
                                          << "";
        QTest::newRow("first section counts") << fullSettings + ""
                                              << "Deutsch"
                                              << "Dark";
        // The first of two equal sections is read, in contrast to mergeDocument(), where the last
        // one remains. With no Appearance section the theme falls back to the default.
        QTest::newRow("two sections") << QByteArray("<MainWindow><Language LANGUAGE=\"Deutsch\"/><Language LANGUAGE=\"English\"/></MainWindow>")
                                      << "Deutsch"
                                      << "System";
    }

    void readLanguageAndTheme()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, language);
        QFETCH(QString, theme);
        const QDomDocument document = parse(text);
        QCOMPARE(SettingsStore::readLanguage(document, "English"), language);
        QCOMPARE(SettingsStore::readTheme(document, "System"), theme);
    }

    // Target sections whose names occur in the source give way, and those of the source end up
    // behind the rest in their own order. Here Language and Paths are replaced, so Appearance
    // moves to the front. Geometry comes twice in the source, and the second one, with XPOS 2, is
    // the one that stays.
    void mergeReplacesWholeSections()
    {
        QDomDocument target = parse("<MainWindow><Language LANGUAGE=\"English\"/><Paths A=\"old\"/>"
                                    "<Appearance THEME=\"Light\"/></MainWindow>");
        const QDomDocument source = parse("<MainWindow><Paths A=\"new\"><Sub/></Paths><!-- note --><Language LANGUAGE=\"Deutsch\"/>"
                                          "<Geometry XPOS=\"1\"/><Geometry XPOS=\"2\"/></MainWindow>");
        SettingsStore::mergeDocument(target, source);
        QCOMPARE(sectionNames(target), QStringList({"Appearance", "Paths", "Language", "Geometry"}));
        const QDomElement root = target.documentElement();
        QCOMPARE(root.firstChildElement("Paths").attribute("A"), QString("new"));
        // A section is taken over with its children, not just its attributes.
        QVERIFY(!root.firstChildElement("Paths").firstChildElement("Sub").isNull());
        QCOMPARE(root.firstChildElement("Language").attribute("LANGUAGE"), QString("Deutsch"));
        QCOMPARE(root.firstChildElement("Geometry").attribute("XPOS"), QString("2"));

        // A target without a root does not get one, and a source without a root changes nothing.
        QDomDocument empty;
        SettingsStore::mergeDocument(empty, source);
        QVERIFY(empty.documentElement().isNull());
        SettingsStore::mergeDocument(target, QDomDocument());
        QCOMPARE(sectionNames(target).size(), 4);
    }

    // Communications follows the connection flag. Geometry, Paths, RecentFiles, EditorFiles and
    // BreakpointsList follow windowsAndFiles. Language, Appearance and EditorOptions stay whatever
    // the flags say. Both Geometry sections have to go together, or the one left over would still
    // be transferred.
    void removeUntransferredGroups_data()
    {
        QTest::addColumn<bool>("windowsAndFiles");
        QTest::addColumn<bool>("connection");
        QTest::addColumn<QStringList>("remaining");
        const QStringList all = {"Geometry", "Communications", "Language", "Appearance", "Paths", "EditorOptions",
                                 "RecentFiles", "EditorFiles", "BreakpointsList", "Geometry"};
        QTest::newRow("take everything") << true << true << all;
        QTest::newRow("take nothing") << false << false << QStringList({"Language", "Appearance", "EditorOptions"});
        QTest::newRow("windows only") << true << false
                                      << QStringList({"Geometry", "Language", "Appearance", "Paths", "EditorOptions",
                                                      "RecentFiles", "EditorFiles", "BreakpointsList", "Geometry"});
        QTest::newRow("connection only") << false << true
                                         << QStringList({"Communications", "Language", "Appearance", "EditorOptions"});
    }

    void removeUntransferredGroups()
    {
        QFETCH(bool, windowsAndFiles);
        QFETCH(bool, connection);
        QFETCH(QStringList, remaining);
        QDomDocument document = parse(fullSettings);
        SettingsStore::removeUntransferredGroups(document, windowsAndFiles, connection);
        QCOMPARE(sectionNames(document), remaining);
    }

    void saveStampedNewDocument()
    {
        // Fixes the time so that SAVEDATE can be compared with a constant.
        SystemClock::setNowSource([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        QDomDocument document = SettingsStore::newDocument();
        SettingsStore::stampVersion(document);
        const QString path = SettingsStore::xmlFilePath();
        QString error;
        QVERIFY(SettingsStore::saveDocument(path, document, &error));
        QVERIFY(error.isEmpty());
        const QByteArray written = contents(path);
        QVERIFY2(written.startsWith("<!DOCTYPE ide>\n<MainWindow "), written.constData());
        // A new document brings no XML declaration and saving must not add one;
        // saveWritesUtf8WithDeclaration() covers a document that has one.
        QVERIFY(!written.contains("<?xml"));
        QDomDocument loaded;
        QVERIFY(SettingsStore::loadDocument(path, loaded));
        const QDomElement root = loaded.documentElement();
        QCOMPARE(root.attribute("CONFIGVERSION"), QString("1"));
        QCOMPARE(root.attribute("IDEVERSION"), QString("6.2.0"));
        QCOMPARE(root.attribute("SAVEDATE"), QString("2026-03-04T05:06:07"));
        // Stamping sets attributes on an existing root and must not create a root for them.
        QDomDocument noRoot;
        SettingsStore::stampVersion(noRoot);
        QVERIFY(noRoot.documentElement().isNull());
    }

    void saveWritesUtf8WithDeclaration()
    {
        // The umlauts are given as Latin-1 bytes. The e is written \x65 because a plain e after
        // \xdf would be read as one more hex digit; the expected text below splits its literal for
        // the same reason.
        const QDomDocument document = parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE ide>\n"
                                            "<MainWindow><Paths EDITORFILEPATH=\"Gr\xfc\xdf\x65\"/></MainWindow>");
        const QString path = SettingsStore::xmlFilePath();
        QVERIFY(SettingsStore::saveDocument(path, document));
        // The byte fc becomes c3 bc and df becomes c3 9f. The declared encoding has to change
        // along with the bytes, or a parser would decode the file wrongly.
        QCOMPARE(contents(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE ide>\n<MainWindow>\n"
                                            " <Paths EDITORFILEPATH=\"Gr\xc3\xbc\xc3\x9f"
                                            "e\"/>\n</MainWindow>\n"));
    }

    // Saving over a file, as an export onto an earlier export does, keeps that file's mode and
    // owner; root may write a read-only file and another user's file.
    void saveKeepsModeAndOwnerOfTheFileItReplaces_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("private") << 0600 << false;
        QTest::newRow("another user's, read-only") << 0444 << true;
    }

    void saveKeepsModeAndOwnerOfTheFileItReplaces()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        // Giving a file to another user takes root, and so does writing to one with mode 0444.
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root writes another user's read-only file");
        const QString path = QDir(AppConstants::settingsFolder()).filePath(QStringLiteral("exported.xml"));
        place(path, "old");
        const QByteArray name = QFile::encodeName(path);
        if (otherOwner)
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        // chmod sets the bits as given, whereas a mode passed at creation would be cut by the
        // umask.
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        struct stat before
        {
        };
        QCOMPARE(::stat(name.constData(), &before), 0);
        QVERIFY(SettingsStore::saveDocument(path, SettingsStore::newDocument()));
        // Shows that the file really was rewritten; an untouched one would keep its mode and owner
        // too.
        QVERIFY(contents(path).startsWith("<!DOCTYPE ide>"));
        struct stat after
        {
        };
        QCOMPARE(::stat(name.constData(), &after), 0);
        // The mask drops the file type bits, and the octal text makes a mismatch read as 600 and
        // not as 384.
        QCOMPARE(QString::number(after.st_mode & 07777, 8), QString::number(mode, 8));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QVERIFY(QFile::remove(path));
    }

    // A name stands for the entry in the settings folder that is blocked by a folder; an empty
    // name blocks the settings folder itself.
    void saveFailureIsReported_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("target is a folder") << "ide.xml";
        QTest::newRow("folder is a file") << "";
    }

    void saveFailureIsReported()
    {
        QFETCH(QString, blocker);
        const QString folder = AppConstants::settingsFolder();
        // The settings folder's path ends in a slash, which has to go before a file can be created
        // under that name.
        if (blocker.isEmpty())
            place(folder.chopped(1), "a file where the folder belongs");
        else
            place(folder + blocker, "<folder>");
        QString error;
        QVERIFY(!SettingsStore::saveDocument(SettingsStore::xmlFilePath(), parse(fullSettings), &error));
        QVERIFY2(error.contains("Cannot write the settings file"), qPrintable(error));
    }

    // The old file has to come through a failed save unchanged, so a save that wrote straight into
    // it would not pass.
    void failedWriteKeepsOldFile()
    {
        const QString path = SettingsStore::xmlFilePath();
        place(path, fullSettings);
        QDomDocument big = parse(fullSettings);
        QDomElement recent = big.documentElement().firstChildElement("RecentFiles");
        // An element takes at least 44 bytes, so 500 of them come to 22,000 or more, well past the
        // 4096 used below.
        for (int i = 0; i < 500; ++i)
            recent.appendChild(big.createElement(QString("FILE%1").arg(i))).toElement().setAttribute("FILENAME", "/some/long/path/file.orv");
        // The write fails half-way, as on a full disk.
        QString error;
        bool saved = true;
        {
            // The limit ends with this block, before the checks, so that they run without it.
            FileSizeLimit full(4096);
            QVERIFY(full.isActive());
            saved = SettingsStore::saveDocument(path, big, &error);
        }
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(path), fullSettings);
        // No half-written temporary file may stay behind in the settings folder.
        QCOMPARE(QDir(AppConstants::settingsFolder()).entryList(QDir::Files), QStringList({"ide.xml"}));
    }

    // An import is taken whether or not settings exist already. It is refused when its XML is
    // broken or when a folder blocks the target, and a folder in place of the import is treated as
    // no import.
    void applyPendingImport_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("import");
        QTest::addColumn<bool>("applied");
        const QByteArray imported = "<!DOCTYPE ide><MainWindow><Appearance THEME=\"Light\"/></MainWindow>";
        QTest::newRow("no import") << fullSettings << QByteArray() << false;
        QTest::newRow("replaces settings") << fullSettings << imported << true;
        QTest::newRow("no settings yet") << QByteArray() << imported << true;
        QTest::newRow("import is no settings") << fullSettings << QByteArray("<MainWindow><Geom") << false;
        QTest::newRow("rename fails") << QByteArray("<folder>") << imported << false;
        QTest::newRow("import is a folder") << fullSettings << QByteArray("<folder>") << false;
    }

    void applyPendingImport()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, import);
        QFETCH(bool, applied);
        place(SettingsStore::xmlFilePath(), xml);
        place(SettingsStore::pendingImportFilePath(), import);
        const QByteArray before = contents(SettingsStore::xmlFilePath());
        QString error;
        QCOMPARE(SettingsStore::applyPendingImport(&error), applied);
        if (applied) {
            // The import has to arrive byte for byte. Parsing and saving it anew would add line
            // breaks and not pass.
            QCOMPARE(contents(SettingsStore::xmlFilePath()), import);
            QVERIFY(!QFileInfo::exists(SettingsStore::pendingImportFilePath()));
        } else {
            QCOMPARE(contents(SettingsStore::xmlFilePath()), before);
            // Silence is expected when there is no import or a folder in its place; a broken
            // import and a failed rename have to give a message.
            QCOMPARE(error.isEmpty(), import.isNull() || import == "<folder>");
        }
    }

    void refusedImportIsReportedOnceAndKept()
    {
        place(SettingsStore::xmlFilePath(), fullSettings);
        const QString import = SettingsStore::pendingImportFilePath();
        const QByteArray broken = "<MainWindow><Geom";
        // Well formed, but with Language alone, so it is refused for what it holds and not for its
        // syntax.
        const QByteArray languageOnly = "<MainWindow><Language LANGUAGE=\"English\"/></MainWindow>";
        place(import, broken);
        QString error;
        QVERIFY(!SettingsStore::applyPendingImport(&error));
        // The refused file is renamed and not deleted, and the message gives the new name so that
        // the user can find it.
        QVERIFY2(error.contains(QDir::toNativeSeparators(import + ".refused")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(import));
        QCOMPARE(contents(import + ".refused"), broken);

        // Cleared first, because the old message would otherwise still be there after a call that
        // reports nothing. With the import moved away, the second call has nothing left to refuse.
        error.clear();
        QVERIFY(!SettingsStore::applyPendingImport(&error));
        QCOMPARE(error, QString());

        // A later refused import leaves the earlier one alone.
        place(import, languageOnly);
        // The name ending in ".refused" is taken by now, so a number is added; reusing the name
        // would lose the first file.
        QVERIFY(!SettingsStore::applyPendingImport(&error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(import + ".refused.2")), qPrintable(error));
        QCOMPARE(contents(import + ".refused"), broken);
        QCOMPARE(contents(import + ".refused.2"), languageOnly);
        QCOMPARE(contents(SettingsStore::xmlFilePath()), fullSettings);
    }

    void pendingImportRoundTrip()
    {
        place(SettingsStore::xmlFilePath(), fullSettings);
        // Merging needs a root in the target, which newDocument() supplies; a plain QDomDocument
        // would stay empty.
        QDomDocument document = SettingsStore::newDocument();
        SettingsStore::mergeDocument(document, parse("<MainWindow><Language LANGUAGE=\"English\"/><Paths/></MainWindow>"));
        QVERIFY(SettingsStore::saveAsPendingImport(document));
        QVERIFY(SettingsStore::applyPendingImport());
        QDomDocument loaded;
        QVERIFY(SettingsStore::loadDocument(SettingsStore::xmlFilePath(), loaded));
        // Two sections are left where the old file had ten: the import takes the place of that
        // file and is not merged into it.
        QCOMPARE(sectionNames(loaded), QStringList({"Language", "Paths"}));
    }

    void otherVersionSettingsFiles()
    {
        const QString organisation = AppConstants::userDataFolder() + "/Dunvik Technology/";
        const QByteArray settings = "<MainWindow><Geometry/></MainWindow>";
        // A null file means a folder without a settings file; age counts the days before the base
        // date.
        struct Folder
        {
            const char *name;
            const char *file;
            QByteArray content;
            int age;
        };
        // Four folders must not be listed: 6.2 is the running version, Beta has no file, the INI
        // file of 5.8 holds Language alone, and Other lacks the program's name. 5.7 is listed
        // although its XML file cannot be parsed, and the extra blanks in its folder name are
        // trimmed from the version.
        const Folder folders[] = {
            {"OrvanIDE 6.1", "ide.xml", settings, 30},
            {"OrvanIDE 6.2", "ide.xml", settings, 0},
            {"OrvanIDE Beta", nullptr, QByteArray(), 0},
            {"OrvanIDE 6.0", "ide.xml", "<MainWindow IDEVERSION=\"6.0.3\"><Paths/></MainWindow>", 10},
            {"OrvanIDE 5.9", "ide.ini", settings, 20},
            {"OrvanIDE 5.8", "ide.ini", "<MainWindow><Language/></MainWindow>", 5},
            {"OrvanIDE  5.7 ", "ide.xml", "not xml at all", 40},
            {"Other 1.0", "ide.xml", settings, 1},
        };
        const QDateTime base(QDate(2026, 1, 1), QTime(12, 0));
        for (const Folder &folder : folders) {
            QDir().mkpath(organisation + folder.name);
            if (!folder.file)
                continue;
            const QString path = organisation + folder.name + "/" + folder.file;
            place(path, folder.content);
            QFile file(path);
            // setFileTime() needs an open file, and ReadWrite opens it without emptying it, as
            // WriteOnly would. The time is set after place() has written, since writing renews it.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(base.addDays(-folder.age), QFileDevice::FileModificationTime));
        }
        QStringList listed;
        for (const SettingsFileEntry &entry : SettingsStore::otherVersionSettingsFiles()) {
            QVERIFY(QFileInfo(entry.filePath).isAbsolute());
            listed << entry.version + "|" + QFileInfo(entry.filePath).fileName() + "|"
                          + QString::number(entry.lastModified.daysTo(base));
        }
        // Sorted by file time, newest first, and not by version. The 6.0.3 comes from the
        // IDEVERSION attribute; the other three files give no version, so the number in the folder
        // name is used.
        QCOMPARE(listed, QStringList({"6.0.3|ide.xml|10", "5.9|ide.ini|20", "6.1|ide.xml|30", "5.7|ide.xml|40"}));
    }

    void noOrganisationFolder()
    {
        // Nothing has been placed in this test, so even the parent folder is absent, as on a first
        // start.
        QVERIFY(SettingsStore::otherVersionSettingsFiles().isEmpty());
    }
};

// The data folder has to be redirected before the first test runs, because cleanup() deletes a
// folder below it. dataHome is declared first and so destroyed last, which keeps the temporary
// folder in place until the tests are over. The result of qExec becomes the exit code, 0 when no
// test failed.
int main(int argc, char *argv[])
{
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    TestSettingsStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsstore.moc"
