/*
 * Checks that settings survive the way into XML and back, and that missing or unusable values end
 * up as the expected defaults. The helpers fill the two records, write them through the real save
 * code into a temporary file and return its bytes, so whole records can be compared at once.
 * Single keys are checked by a table: each row holds a piece of XML, the name of a field and that
 * field's expected text. The hash seed and the clock are fixed before the first document is
 * written, since the comparison with the golden file is byte for byte.
 */
#include "app/SettingsStore.h"
#include "app/settings/ConfiguredPaths.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/SettingsDocument.h"
#include "app/theme/Theme.h"
#include "platform/SystemClock.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The settings file's XML form: a fully filled document against its golden file, and what the
// reader and the validity rules make of single keys.
class TestSettingsDocument : public QObject
{
    Q_OBJECT
private:
    // The port name is passed in, so the defaults do not depend on the ports of the machine; the
    // row for an absent port expects this very name.
    static IdeSettings startSettings()
    {
        IdeSettings settings;
        applyStartDefaults(settings, QStringLiteral("ttyUSB0"));
        return settings;
    }

    // An unreadable file gives the same empty array as an empty one, so the golden file test first
    // makes sure that its own bytes are not empty.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Returns the bytes as they stand on disk, or nothing when saving fails. They are read before
    // the return, as the folder is deleted with its object.
    static QByteArray saved(const IdeSettings &settings, const WorkspaceSettings &workspace)
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ide.xml"));
        if (!SettingsStore::saveDocument(path, SettingsDocument::build(settings, workspace)))
            return QByteArray();
        return readFile(path);
    }

    // The sections have to be well-formed, because the result of the parse is not looked at.
    // Percent signs in them stay as they are: only the template's own place marker is replaced.
    static QDomDocument documentWith(const QString &sections)
    {
        QDomDocument document;
        document.setContent(QStringLiteral("<!DOCTYPE ide><MainWindow>%1</MainWindow>").arg(sections));
        return document;
    }

    static IdeSettings filledSettings()
    {
        IdeSettings s = startSettings();
        s.language = QStringLiteral("Deutsch");
        s.theme = QStringLiteral("Dark");
        s.tabSize = 8;
        s.insertTab = true;
        s.syntaxHighlighting = false;
        s.showLineBreakCharacters = true;
        s.encoding = QStringLiteral("UTF-8");
        s.editorFont = QFont(QStringLiteral("DejaVu Sans Mono"), 14);
        s.syntaxStyles[3].foreground = QStringLiteral("#123456");
        s.syntaxStyles[3].fontStyle = 2;
        s.syntaxStylesDark[1].background = QStringLiteral("#80ff0000");
        s.wordMarkerColor = QStringLiteral("#aabbcc");
        s.autoIndent = false;
        s.indentWidth = 3;
        s.indentBlockComments = true;
        // Holds the five characters that XML has entities for, so the name comes back whole only
        // if the writer escapes them.
        s.moduleName = QStringLiteral("KRW-2 <\"&'>");
        // The largest value of 32 bits; one more is refused, as the table below shows.
        s.ramSize = 4294967295u;
        s.moduleTypeChar = QChar(0x00e4);
        s.maxErrors = 999;
        s.maxWarnings = 1;
        s.refreshWatch = true;
        s.allowInterrupts = true;
        s.downloadSpeed = 2;
        s.securityCode = QStringLiteral("Geheim \u00fc 123");
        // The empty entry in the middle has to survive the joining and splitting of the list:
        // three paths are expected back.
        s.includePaths = QStringList{QStringLiteral("@RootDir/Includes"), QString(), QStringLiteral("/opt/inc")};
        s.printLineNumbers = false;
        s.printHeader = 3;
        s.printFooter = 0;
        s.printMarginChoice = 3;
        // Four different numbers, so that two sides mixed up in writing or reading would show.
        s.printMargins[3] = PrintMargin{1, 2, 3, 4};
        return s;
    }

    static WorkspaceSettings filledWorkspace()
    {
        WorkspaceSettings w;
        // The negative position checks that the sign is kept.
        w.geometry = WindowGeometry{-10, 20, 1024, 700, true};
        w.editorFolder = QStringLiteral("/home/user/src");
        w.downloadFolder = QStringLiteral("/home/user/out");
        w.hasLogSavePath = true;
        w.logSavePath = QStringLiteral("/home/user/log.html");
        w.search.wholeWords = true;
        w.search.wrapAround = false;
        w.search.scope = 2;
        w.search.findText = QStringLiteral("needle");
        w.search.findWords = QStringList{QStringLiteral("needle"), QStringLiteral("hay stack")};
        w.search.replaceWords = QStringList{QStringLiteral("pin")};
        w.flashView.addressHistory = QStringList{QStringLiteral("0x1000"), QStringLiteral("0x2000")};
        w.flashView.addressText = QStringLiteral("0x1000");
        w.flashView.lengthHistory = QStringList{QStringLiteral("16")};
        w.flashView.fileFilter = 1;
        w.stringView.nameHistory = QStringList{QStringLiteral("text$")};
        w.stringView.useMaxLength = true;
        w.stringView.startHistory = QStringList{QStringLiteral("0")};
        w.stringView.lengthHistory = QStringList{QStringLiteral("80")};
        w.stringView.wholeString = true;
        w.recentFiles = QStringList{QStringLiteral("/home/user/src/a.orv"), QStringLiteral("/home/user/src/b.inc")};
        EditorFileEntry first;
        first.name = QStringLiteral("/home/user/src/a.orv");
        first.cursorLine = 12;
        first.cursorPosition = 4;
        first.scrollY = 300;
        EditorFileEntry second;
        second.name = QStringLiteral("/home/user/src/b.inc");
        second.view = 2;
        second.lineFrom = 1;
        second.indexFrom = 2;
        second.lineTo = 3;
        second.indexTo = 4;
        // The visible files are named after the entries themselves, so the names cannot drift
        // apart.
        w.editorFiles.visibleFile = first.name;
        w.editorFiles.visibleFile2 = second.name;
        w.editorFiles.viewWidth1 = 600;
        w.editorFiles.viewWidth2 = 400;
        w.editorFiles.files = {first, second};
        StoredBreakpoint b0{0, QStringLiteral("/home/user/src/a.orv"), 7, true, 1, QStringLiteral("PRINT \"x\"")};
        // Position 2 follows position 0, which leaves a gap at 1 that the written list does not
        // hand back.
        StoredBreakpoint b2{2, QStringLiteral("/home/user/src/a.orv"), 9, false, 5, QString()};
        w.breakpoints = {b0, b2};
        return w;
    }

private slots:
    // Qt Test runs this slot once before the tests, so both settings are in force when the first
    // document is built.
    void initTestCase()
    {
        // Attribute order follows Qt's hashing; a fixed seed makes the written bytes repeatable.
        qSetGlobalQHashSeed(0);
        // Nothing here sets the real clock back: the fixed time holds until the process ends.
        SystemClock::setNowSource([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    }

    // Works in two halves: the filled records must give the golden bytes, then the golden file is
    // read into fresh records that must give the same bytes again.
    void roundTripMatchesGoldenFile()
    {
        const QString golden = QStringLiteral(ORVAN_SOURCE_DIR "/tests/app/settings/data/ide.xml");
        const QByteArray written = saved(filledSettings(), filledWorkspace());
        QVERIFY(!written.isEmpty());
        // With the variable set, the golden file is replaced by the bytes just written, so the
        // comparison after it only shows that they were stored. The file object closes at the end
        // of the block, which flushes the bytes before they are read back.
        if (qEnvironmentVariableIsSet("ORVAN_UPDATE_GOLDEN")) {
            QFile file(golden);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(written);
        }
        QCOMPARE(written, readFile(golden));

        QDomDocument document;
        QVERIFY(SettingsStore::loadDocument(golden, document));
        // Starts from the defaults, not from the filled record: a value that the reader misses
        // stays at its default and shows up when the record is written again.
        IdeSettings s = startSettings();
        WorkspaceSettings w;
        SettingsDocument::read(document, s, w);
        // The list read back has no run-to-cursor entries, so its positions have no gaps.
        QCOMPARE(w.breakpoints.size(), 2);
        QCOMPARE(w.breakpoints.at(1).position, 1);
        // Puts back the gap that reading closed, since the position is part of what is written.
        w.breakpoints[1].position = 2;
        QCOMPARE(saved(s, w), written);
        // Equal bytes alone say nothing of a value that neither the writer nor the reader handles,
        // so a number of fields are also compared with what was filled in.
        QCOMPARE(s.securityCode, QStringLiteral("Geheim \u00fc 123"));
        QCOMPARE(s.ramSize, 4294967295u);
        QCOMPARE(s.moduleTypeChar, QChar(0x00e4));
        QCOMPARE(s.editorFont.family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(s.includePaths.size(), 3);
        QVERIFY(s.printMargins[3] == (PrintMargin{1, 2, 3, 4}));
        QCOMPARE(w.breakpoints.at(1).passCount, 5u);
        QCOMPARE(w.editorFiles, filledWorkspace().editorFiles);
        QVERIFY(w.stringView == filledWorkspace().stringView);
        QVERIFY(w.search == filledWorkspace().search);
    }

    // An absent section leaves its values alone. The workspace is filled beforehand, so a reader
    // that reset it to defaults would be noticed.
    void rootOnlyChangesNothing()
    {
        IdeSettings s = startSettings();
        WorkspaceSettings w = filledWorkspace();
        SettingsDocument::read(documentWith(QString()), s, w);
        QCOMPARE(saved(s, w), saved(startSettings(), filledWorkspace()));
    }

    // The expected text has the form that the test gives the named field: a plain number for most
    // options, several parts joined by separators for lists and styles.
    void readAndValidate_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const char *sections, const char *field, const QString &expected) {
            QTest::newRow(name) << QString::fromUtf8(sections) << QString::fromLatin1(field) << expected;
        };
        // An absent key and an unusable value end differently here: the first gives 10, the others
        // 20. The rows 0, 999 and 1000 stand on both sides of the limits.
        row("max errors absent", "<CompilerOptions/>", "maxErrors", "10");
        row("max errors 0", "<CompilerOptions MAXERRORS=\"0\"/>", "maxErrors", "20");
        row("max errors 1000", "<CompilerOptions MAXERRORS=\"1000\"/>", "maxErrors", "20");
        row("max errors 999", "<CompilerOptions MAXERRORS=\"999\"/>", "maxErrors", "999");
        row("max errors not a number", "<CompilerOptions MAXERRORS=\"ten\"/>", "maxErrors", "20");
        // 32 is still accepted, while 0 and 33 fall back to 4.
        row("tab size 0", "<EditorOptions><tabsize>0</tabsize></EditorOptions>", "tabSize", "4");
        row("tab size 33", "<EditorOptions><tabsize>33</tabsize></EditorOptions>", "tabSize", "4");
        row("tab size 32", "<EditorOptions><tabsize>32</tabsize></EditorOptions>", "tabSize", "32");
        // The last of several equal elements counts here, unlike the window geometry further down,
        // where the first does.
        row("tab size later wins", "<EditorOptions><tabsize>5</tabsize><tabsize>6</tabsize></EditorOptions>",
            "tabSize", "6");
        row("indent width text", "<EditorOptions><whitespacesnumber>x</whitespacesnumber></EditorOptions>",
            "indentWidth", "4");
        // Size and name are judged apart: a bad size becomes 11 and the name stays, and in the
        // next row an empty name becomes Courier New while the size 20 stays.
        row("font size text", "<EditorOptions><EditorFont FONTSIZE=\"big\" FONTNAME=\"Mono\"/></EditorOptions>",
            "font", "Mono 11");
        row("font name empty", "<EditorOptions><EditorFont FONTSIZE=\"20\" FONTNAME=\"\"/></EditorOptions>", "font",
            "Courier New 20");
        row("font section empty", "<EditorOptions><EditorFont/></EditorOptions>", "font", "Courier New 11");
        // The expected text is the number of paths, a colon and the paths joined by "|". An empty
        // attribute means one empty path, not an empty list, and "/a;;/b" means three paths.
        row("empty include paths", "<CompilerOptions INCLUDEFILESPATHS=\"\"/>", "includePaths", "1:");
        row("two separators", "<CompilerOptions INCLUDEFILESPATHS=\"/a;;/b\"/>", "includePaths", "3:/a||/b");
        row("paths absent", "<CompilerOptions/>", "includePaths", "1:@RootDir/Includes");
        // The character is compared by its code. An empty attribute gives 0, the text "xyz" gives
        // its first letter, 120, and an absent one keeps 112, the letter "p".
        row("type char empty", "<CompilerOptions ORVANARTCHAR=\"\"/>", "moduleTypeChar", "0");
        row("type char several", "<CompilerOptions ORVANARTCHAR=\"xyz\"/>", "moduleTypeChar", "120");
        row("type char absent", "<CompilerOptions/>", "moduleTypeChar", "112");
        // 4294967296 is one more than 32 bits hold. Neither it nor -1 may wrap round to a number
        // that looks valid, so both give the default.
        row("ram size beyond 32 bits", "<CompilerOptions RAMSIZE=\"4294967296\"/>", "ramSize", "131072");
        row("ram size negative", "<CompilerOptions RAMSIZE=\"-1\"/>", "ramSize", "131072");
        row("ram size largest", "<CompilerOptions RAMSIZE=\"4294967295\"/>", "ramSize", "4294967295");
        // The number is beyond the 2147483647 that an int holds, and falls back like one outside
        // the limits.
        row("tab size beyond int", "<EditorOptions><tabsize>99999999999</tabsize></EditorOptions>", "tabSize", "4");
        // A language has to match exactly, as does an encoding; a theme is found in any case and
        // comes back in its proper spelling, as "dark" becoming "Dark" shows.
        row("language lower case", "<Language LANGUAGE=\"deutsch\"/>", "language", "English");
        row("language absent", "<Language/>", "language", "English");
        row("theme lower case", "<Appearance THEME=\"dark\"/>", "theme", "Dark");
        row("theme unknown", "<Appearance THEME=\"Purple\"/>", "theme", "System");
        row("encoding other case", "<EditorOptions><encoding>utf-8</encoding></EditorOptions>", "encoding",
            "ISO 8859-1 (Latin1)");
        row("encoding utf-8", "<EditorOptions><encoding>UTF-8</encoding></EditorOptions>", "encoding", "UTF-8");
        // An absent port keeps the one set at the start, but an empty attribute is a value of its
        // own and clears it.
        row("com port absent keeps", "<Communications/>", "comPort", "ttyUSB0");
        row("com port empty", "<Communications COMPORT=\"\"/>", "comPort", "");
        row("security code garbage", "<Communications SECURITYCODE=\"%%%\"/>", "securityCode", "");
        // Style texts read foreground, font style, background. Only the colour is given, so the
        // other two must stay as the theme has them; they are taken from the theme, so a change of
        // its defaults does not break the row.
        row("keyword colour only", "<EditorOptions><EditorKeywords><Keyword id=\"3\"><Color>blue</Color></Keyword>"
                                   "</EditorKeywords></EditorOptions>",
            "style3", "blue|" + QString::number(Theme::defaultSyntaxStyles(0).at(3).fontStyle) + "|" + Theme::defaultSyntaxStyles(0).at(3).background);
        // Five digits make no colour, so the theme's foreground returns. The style 7 becomes 0 and
        // not the theme's own style.
        row("keyword bad colour", "<EditorOptions><EditorKeywords><Keyword id=\"3\"><Color>#12345</Color>"
                                  "<Style>7</Style></Keyword></EditorKeywords></EditorOptions>",
            "style3",
            Theme::defaultSyntaxStyles(0).at(3).foreground + "|0|" + Theme::defaultSyntaxStyles(0).at(3).background);
        // An entry that does not say which style it means must leave style 3 untouched.
        row("keyword without id", "<EditorOptions><EditorKeywords><Anything><Color>#010203</Color></Anything>"
                                  "</EditorKeywords></EditorOptions>",
            "style3", Theme::defaultSyntaxStyles(0).at(3).foreground + "|" + QString::number(Theme::defaultSyntaxStyles(0).at(3).fontStyle) + "|" + Theme::defaultSyntaxStyles(0).at(3).background);
        row("word marker bad", "<EditorOptions><EditorWordMarkerColor COLOR=\"nocolour\"/></EditorOptions>",
            "wordMarkerColor", "#00ff00");
        row("word marker dark absent", "<EditorOptions><EditorWordMarkerColorDark/></EditorOptions>",
            "wordMarkerColorDark", "#3a5a8c");
        // The scope 2 of the filled record is accepted; 3 and -1 lie just outside and both become
        // 0.
        row("scope 3", "<SearchOptions SEARCHALLSCOPE=\"3\"/>", "scope", "0");
        row("scope -1", "<SearchOptions SEARCHALLSCOPE=\"-1\"/>", "scope", "0");
        row("wrap around absent", "<SearchOptions/>", "wrapAround", "1");
        // Flags are read as numbers: 7 counts as set, while "yes" is no number and counts as not
        // set.
        row("flag any non-zero", "<DebugOptions REFRESHWATCH=\"7\"/>", "refreshWatch", "1");
        row("flag not a number", "<DebugOptions STOPONRUNTIMEERROR=\"yes\"/>", "stopOnRuntimeError", "0");
        // The text is path, line, enabled and pass count. The count 0 is raised to 1, and a
        // breakpoint without ACTIVE is enabled.
        row("breakpoint count 0", "<BreakpointsList><BREAKPOINT0 ABSOLUTEFILEPATH=\"/a.orv\" LINENUMBER=\"4\" "
                                  "COUNT=\"0\"/></BreakpointsList>",
            "breakpoints", "/a.orv:4:1:1");
        // The entry without a line number is dropped alone; reading goes on with the next one,
        // whose missing count becomes 1.
        row("breakpoint empty line skipped", "<BreakpointsList><BREAKPOINT0 ABSOLUTEFILEPATH=\"/a.orv\" "
                                             "LINENUMBER=\"\"/><BREAKPOINT1 ABSOLUTEFILEPATH=\"/b.orv\" LINENUMBER=\"2\" ACTIVE=\"0\"/></BreakpointsList>",
            "breakpoints", "/b.orv:2:0:1");
        row("breakpoint negative line skipped", "<BreakpointsList><BREAKPOINT0 ABSOLUTEFILEPATH=\"/a.orv\" "
                                                "LINENUMBER=\"-3\"/></BreakpointsList>",
            "breakpoints", "");
        // The text is x, y, width and height. The first position 5 counts, and what the element
        // leaves out keeps its default, here 0 and 500x500.
        row("second geometry ignored", "<Geometry XPOS=\"5\"/><Geometry XPOS=\"9\"/>", "geometry", "5,0,500x500");
        // Each pair is left and top of one margin set. The foreign element takes up no place, so
        // the top of 8 lands in the fourth set, and the fifth margin with its 9 is dropped. The
        // first set gets its left of 1 and keeps its default top of 13.
        row("print margins beyond four", "<PrintSettings><PrintMargins><PrintMargin><left>1</left></PrintMargin>"
                                         "<Other/><PrintMargin/><PrintMargin/><PrintMargin><top>8</top></PrintMargin><PrintMargin><top>9</top>"
                                         "</PrintMargin></PrintMargins></PrintSettings>",
            "margins", "1,13 19,25 50,25 0,8");
        // The File menu offers ten files again: a settings file that names thousands is cut to
        // its first ten when it is read, not only once a file is added.
        const auto recentFiles = [](int count) {
            QString list;
            // Both markers in the template get the number: 2 gives an element FILE2 that names
            // "/f2.orv".
            for (int i = 0; i < count; ++i)
                list += QStringLiteral("<FILE%1 FILENAME=\"/f%1.orv\"/>").arg(i);
            return QStringLiteral("<RecentFiles>%1</RecentFiles>").arg(list);
        };
        const QString firstTen = QStringLiteral("/f0.orv /f1.orv /f2.orv /f3.orv /f4.orv /f5.orv /f6.orv /f7.orv /f8.orv /f9.orv");
        // The number of files stands before the colon. Ten and eleven lie on both sides of the
        // limit; the files kept are the first ones, in their order.
        QTest::newRow("recent files 3") << recentFiles(3) << QStringLiteral("recentFiles") << QStringLiteral("3:/f0.orv /f1.orv /f2.orv");
        QTest::newRow("recent files 10") << recentFiles(10) << QStringLiteral("recentFiles") << QString(QStringLiteral("10:") + firstTen);
        QTest::newRow("recent files 11") << recentFiles(11) << QStringLiteral("recentFiles") << QString(QStringLiteral("10:") + firstTen);
        QTest::newRow("recent files 10000") << recentFiles(10000) << QStringLiteral("recentFiles") << QString(QStringLiteral("10:") + firstTen);
    }

    // Runs once for each row, with fresh records, so no row sees what another one read.
    void readAndValidate()
    {
        QFETCH(QString, sections);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        IdeSettings s = startSettings();
        WorkspaceSettings w;
        SettingsDocument::read(documentWith(sections), s, w);
        QString actual;
        if (field == QLatin1String("maxErrors"))
            actual = QString::number(s.maxErrors);
        else if (field == QLatin1String("tabSize"))
            actual = QString::number(s.tabSize);
        else if (field == QLatin1String("indentWidth"))
            actual = QString::number(s.indentWidth);
        else if (field == QLatin1String("font"))
            actual = s.editorFont.family() + ' ' + QString::number(s.editorFont.pointSize());
        else if (field == QLatin1String("includePaths"))
            actual = QString::number(s.includePaths.size()) + ':' + s.includePaths.join('|');
        else if (field == QLatin1String("moduleTypeChar"))
            actual = QString::number(s.moduleTypeChar.unicode());
        else if (field == QLatin1String("ramSize"))
            actual = QString::number(s.ramSize);
        else if (field == QLatin1String("language"))
            actual = s.language;
        else if (field == QLatin1String("theme"))
            actual = s.theme;
        else if (field == QLatin1String("encoding"))
            actual = s.encoding;
        else if (field == QLatin1String("comPort"))
            actual = s.comPort;
        else if (field == QLatin1String("securityCode"))
            actual = s.securityCode;
        else if (field == QLatin1String("style3"))
            actual = s.syntaxStyles.at(3).foreground + '|' + QString::number(s.syntaxStyles.at(3).fontStyle) + '|'
                     + s.syntaxStyles.at(3).background;
        else if (field == QLatin1String("wordMarkerColor"))
            actual = s.wordMarkerColor;
        else if (field == QLatin1String("wordMarkerColorDark"))
            actual = s.wordMarkerColorDark;
        else if (field == QLatin1String("scope"))
            actual = QString::number(w.search.scope);
        else if (field == QLatin1String("wrapAround"))
            actual = QString::number(w.search.wrapAround);
        else if (field == QLatin1String("refreshWatch"))
            actual = QString::number(s.refreshWatch);
        else if (field == QLatin1String("stopOnRuntimeError"))
            actual = QString::number(s.stopOnRuntimeError);
        else if (field == QLatin1String("geometry"))
            actual = QStringLiteral("%1,%2,%3x%4").arg(w.geometry.x).arg(w.geometry.y).arg(w.geometry.width).arg(w.geometry.height);
        else if (field == QLatin1String("margins")) {
            QStringList sets;
            // Goes through the whole list of sets, so a value that lands in the wrong set changes
            // the text.
            for (const PrintMargin &m : s.printMargins)
                sets << QStringLiteral("%1,%2").arg(m.left).arg(m.top);
            actual = sets.join(' ');
        } else if (field == QLatin1String("recentFiles")) {
            // The count in front tells an empty list from a list with one empty name.
            actual = QString::number(w.recentFiles.size()) + ':' + w.recentFiles.join(' ');
        } else if (field == QLatin1String("breakpoints")) {
            QStringList entries;
            for (const StoredBreakpoint &b : w.breakpoints)
                entries << QStringLiteral("%1:%2:%3:%4").arg(b.filePath).arg(b.line).arg(b.enabled).arg(b.passCount);
            actual = entries.join(' ');
        } else {
            // A misspelt field name has to fail here: otherwise the text would stay empty and a
            // row that expects an empty text would pass.
            QFAIL("unknown field");
        }
        QCOMPARE(actual, expected);
    }

    // The marker for the program's folder is replaced in any case and at more than one place in an
    // entry, as the third one shows; the empty entry stays in its place.
    void rootDirExpandsOnlyWhereUsed()
    {
        const QStringList stored{QStringLiteral("@RootDir/Includes"), QString(), QStringLiteral("@rootdir/a;@ROOTDIR")};
        const QString root = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
        QCOMPARE(ConfiguredPaths::resolvePathList(stored),
                 QStringList({root + "/Includes", QString(), root + "/a;" + root}));
        // The replaced paths come back as a list of their own, and the stored entry still holds
        // the marker.
        QCOMPARE(stored.first(), QStringLiteral("@RootDir/Includes"));
    }

    // Styles past the theme's own list have no default to return to, so unusable values there
    // become black text on white with style 0.
    void styleBeyondDefaultsFallsBackToBlackOnWhite()
    {
        SyntaxStyleList styles = Theme::defaultSyntaxStyles(0);
        QVERIFY(styles.size() >= 12);
        // Fills up to 14 entries with unusable ones. With twelve defaults, the entries at 12 and
        // 13 are added.
        while (styles.size() < 14)
            styles << SyntaxStyleEntry{100 + int(styles.size()), QString(), QStringLiteral("bad"), -1, QString()};
        // One valid colour among the bad values: it must be kept, which shows that the check
        // replaces only what is unusable.
        styles[13].foreground = QStringLiteral("#abc");
        validateSyntaxStyles(styles, 0);
        QCOMPARE(styles.at(12).foreground, QStringLiteral("#000000"));
        QCOMPARE(styles.at(12).background, QStringLiteral("#ffffff"));
        QCOMPARE(styles.at(12).fontStyle, 0);
        QCOMPARE(styles.at(13).foreground, QStringLiteral("#abc"));
    }
};

// Supplies main and the application object. The class is declared in a source file, so the code
// that moc makes for it has to be included after it.
QTEST_MAIN(TestSettingsDocument)
#include "tst_settingsdocument.moc"
