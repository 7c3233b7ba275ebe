/*
 * Checks what the main window takes from the settings file when it is built and what it writes
 * back when it closes, along with the serial port, the keyword table and settings files that are
 * damaged or cannot be written. Most tests build an XML document, save it at the path
 * SettingsStore gives and only then construct the window, since the settings are read during
 * construction. The path is the same for all tests, so the file is removed after each one. Tests
 * that need a second start close the first window, and what passes to the next one goes through
 * the file.
 */
#include "EntitySettings.h"
#include "IsolatedHome.h"
#include "WindowTabs.h"
#include "WindowTestFiles.h"
#include "app/SettingsStore.h"
#include "editor/OrvanEditor.h"
#include "editor/SearchWindow.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSerialPortInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Questions are recorded and answered with Ok at once, so no modal box can hold up a test. An
// empty list shows that the window asked nothing, a filled one has the wording as "title|text".
class RecordingIDE : public OrvanIDE
{
public:
    RecordingIDE()
        : OrvanIDE(QString())
    { }

    QStringList questions;

protected:
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        questions << title + QLatin1Char('|') + text;
        return QMessageBox::Ok;
    }
};

// A settings document built section by section, for the window to read at its start.
class SettingsFile
{
public:
    // The store supplies the document with its root element, so the sections added here stand
    // where the window looks for them.
    SettingsFile()
        : document(SettingsStore::newDocument())
    { }

    // A new element is appended on each call, even if the name exists already. A null parent means
    // the root. The element returned refers to the node in the document, so attributes set on it
    // later are part of what save writes.
    QDomElement section(const QString &name, QDomElement parent = QDomElement())
    {
        QDomElement element = document.createElement(name);
        (parent.isNull() ? document.documentElement() : parent).appendChild(element);
        return element;
    }

    // The result has to be checked: after a failed save the window would start with its defaults
    // and a test could pass or fail for the wrong reason.
    bool save() { return SettingsStore::saveDocument(SettingsStore::xmlFilePath(), document); }

    QDomDocument document;
};

using WindowTabs::editorAt;
using WindowTabs::tabs;
using WindowTabs::tabTexts;

class TestOrvanIDESettings : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return WindowTestFiles::write(m_files.filePath(name), bytes);
    }

    // The menu also holds separators and its own clear entry. The ampersand in that entry's text
    // marks the shortcut letter and is part of what text() returns.
    static QStringList recentFiles(OrvanIDE &window)
    {
        QStringList files;
        for (QAction *action : window.findChild<QMenu *>(QStringLiteral("menuRecent_files"))->actions()) {
            if (!action->isSeparator() && action->text() != QLatin1String("&Clear list"))
                files << action->text();
        }
        return files;
    }

    // The first text view below the window serves as the log; if there is none, the result is an
    // empty text.
    static QString logText(OrvanIDE &window)
    {
        auto *log = window.findChild<OrvanViewTextEdit *>();
        return log ? log->toPlainText() : QString();
    }

    // Line and index come back as one list, so a failed comparison concerns the whole position.
    static QList<int> cursorOf(OrvanEditor *editor)
    {
        int line, index;
        editor->getCursorPosition(&line, &index);
        return {line, index};
    }

private slots:
    void initTestCase()
    {
        // If a folder cannot be made, Qt Test skips the remaining tests. The isolated home matters
        // here because cleanup deletes the settings file by its path.
        QVERIFY(m_home.isValid() && m_files.isValid());
        useIsolatedHome(m_home);
    }

    // Qt Test calls this after every test function and every data row, also after a failure, so
    // the next one starts without a settings file. The result of remove is ignored, as a file may
    // not be there.
    void cleanup()
    {
        QFile::remove(SettingsStore::xmlFilePath());
    }

    // Editors come back in order with cursor, selection and first line; a file that is gone is
    // left out, one listed twice opens twice, and reopened files leave the recent-files list.
    void restoreReopensTheEditors()
    {
        QByteArray lines;
        for (int i = 0; i < 60; ++i)
            lines += "Print " + QByteArray::number(i) + "\r\n";
        const QString first = writeFile(QStringLiteral("restore1.orv"), lines);
        const QString second = writeFile(QStringLiteral("restore2.orv"), "Print 1\r\nEnd\r\n");
        const QString other = m_files.filePath(QStringLiteral("other.orv"));

        SettingsFile settings;
        QDomElement files = settings.section(QStringLiteral("EditorFiles"));
        // The current tab is stored as a path and not as an index, so it still holds when a file
        // in the list is left out.
        files.setAttribute(QStringLiteral("VISIBLEFILE"), second);
        auto addFile = [&](const QString &name, const QList<int> &cursor, const QList<int> &selection) {
            // The number is taken from the children present before this one is added, so the files
            // become FILE0, FILE1 and so on.
            QDomElement file = settings.section(QStringLiteral("FILE%1").arg(files.childNodes().size()), files);
            file.setAttribute(QStringLiteral("NAME"), name);
            file.setAttribute(QStringLiteral("VIEW"), 1);
            // An empty list leaves out the cursor and selection elements altogether, which makes
            // the window fall back to position 0, 0.
            if (cursor.isEmpty())
                return;
            QDomElement c = settings.section(QStringLiteral("CURSOR"), file);
            c.setAttribute(QStringLiteral("CURSORLINE"), cursor.at(0));
            c.setAttribute(QStringLiteral("CURSORPOSITION"), cursor.at(1));
            c.setAttribute(QStringLiteral("SCROLLXPOSITION"), 0);
            // The third number of the list is the first visible line, stored apart from the cursor
            // line.
            c.setAttribute(QStringLiteral("SCROLLYPOSITION"), cursor.at(2));
            QDomElement s = settings.section(QStringLiteral("SELECTION"), file);
            const QStringList keys = {"LINEFROM", "INDEXFROM", "LINETO", "INDEXTO"};
            // A missing selection is written as -1 in all four places. For the first file the
            // cursor must then stay at 40, 3.
            for (int i = 0; i < 4; ++i)
                s.setAttribute(keys.at(i), selection.value(i, -1));
        };
        addFile(first, {40, 3, 30}, {});
        addFile(second, {0, 0, 0}, {0, 1, 0, 4});
        addFile(m_files.filePath(QStringLiteral("missing.orv")), {1, 1, 0}, {});
        addFile(first, {}, {});
        // Both names are in the recent list, but the first file is reopened and drops out. The
        // other stays although it was never written to disk.
        QDomElement recent = settings.section(QStringLiteral("RecentFiles"));
        settings.section(QStringLiteral("FILE0"), recent).setAttribute(QStringLiteral("FILENAME"), first);
        settings.section(QStringLiteral("FILE1"), recent).setAttribute(QStringLiteral("FILENAME"), other);
        QVERIFY(settings.save());

        RecordingIDE window;
        // Four entries give three tabs: the missing file takes no place, so the second entry for
        // the first file ends up at index 2.
        QCOMPARE(tabTexts(window), QStringList({QStringLiteral("restore1.orv"), QStringLiteral("restore2.orv"),
                                                QStringLiteral("restore1.orv")}));
        QCOMPARE(tabs(window)->currentIndex(), 1);
        QCOMPARE(cursorOf(editorAt(window, 0)), QList<int>({40, 3}));
        QCOMPARE(editorAt(window, 0)->firstVisibleLine(), 30);
        // Index 1 to 4 of "Print 1" is "rin".
        QCOMPARE(editorAt(window, 1)->selectedText(), QStringLiteral("rin"));
        QCOMPARE(cursorOf(editorAt(window, 2)), QList<int>({0, 0}));
        QCOMPARE(recentFiles(window), QStringList({other}));
        // A file that is gone is passed over without a question.
        QVERIFY(window.questions.isEmpty());
    }

    // Files of the second view move there while the first view keeps a tab; the second view's
    // current tab comes back, and closing writes the views as they are.
    void secondViewIsRestored()
    {
        SettingsFile settings;
        QDomElement files = settings.section(QStringLiteral("EditorFiles"));
        QStringList paths;
        for (int i = 1; i <= 3; ++i) {
            paths << writeFile(QStringLiteral("view%1.orv").arg(i), "End\r\n");
            QDomElement file = settings.section(QStringLiteral("FILE%1").arg(i - 1), files);
            file.setAttribute(QStringLiteral("NAME"), paths.last());
            // All three files ask for the second view. The first two move there, but the third
            // stays, as the first view would otherwise be left without a tab.
            file.setAttribute(QStringLiteral("VIEW"), 2);
        }
        // The file named here is the first of its view, so index 0 below cannot just be the tab
        // that was moved last.
        files.setAttribute(QStringLiteral("VISIBLEFILE2"), paths.at(0));
        QVERIFY(settings.save());
        {
            RecordingIDE window;
            auto *second = window.findChild<QTabWidget *>(QStringLiteral("secondEditorsTabWidget"));
            QVERIFY(second);
            QCOMPARE(tabTexts(window), QStringList({QStringLiteral("view3.orv")}));
            QCOMPARE(second->count(), 2);
            QCOMPARE(second->tabText(0), QStringLiteral("view1.orv"));
            QCOMPARE(second->tabText(1), QStringLiteral("view2.orv"));
            QCOMPARE(second->currentIndex(), 0);
            // Closing writes the settings, which are read back below once the window has been
            // destroyed.
            QVERIFY(window.close());
        }
        QDomDocument written;
        QVERIFY(SettingsStore::loadDocument(SettingsStore::xmlFilePath(), written));
        const QDomElement saved = written.documentElement().firstChildElement(QStringLiteral("EditorFiles"));
        QCOMPARE(saved.attribute(QStringLiteral("VISIBLEFILE2")), paths.at(0));
        QStringList views;
        // Elements come in document order: the files of the first view and then those of the
        // second. The third file is written with view 1, where it really is, and not with the 2 it
        // was read with.
        for (QDomElement file = saved.firstChildElement(); !file.isNull(); file = file.nextSiblingElement())
            views << QFileInfo(file.attribute(QStringLiteral("NAME"))).fileName() + QLatin1Char(':')
                         + file.attribute(QStringLiteral("VIEW"));
        QCOMPARE(views, QStringList({"view3.orv:1", "view1.orv:2", "view2.orv:2"}));
    }

    // What the window held when it closed is what the next window starts with.
    void closeAndStartAgainKeepsTheWorkspace()
    {
        const QString first = writeFile(QStringLiteral("again1.orv"), "Dim a\r\nDim b\r\nDim c\r\n");
        const QString second = writeFile(QStringLiteral("again2.orv"), "Print 1\r\n");
        const QString closed = writeFile(QStringLiteral("again3.orv"), "End\r\n");
        {
            // The block ends the life of the first window before the second is built, so the two
            // never run side by side.
            RecordingIDE window;
            window.setGeometry(40, 50, 700, 520);
            window.show();
            QVERIFY(window.loadFile(closed, 0));
            // A closed file goes into the recent list; the two that stay open must not show up
            // there after the restart.
            window.findChild<QAction *>(QStringLiteral("actionClose_file"))->trigger();
            QTRY_COMPARE(tabs(window)->count(), 0);
            QVERIFY(window.loadFile(first, 0));
            QVERIFY(window.loadFile(second, 0));
            // The cursor is set in a tab that is not the current one, so positions have to be kept
            // for each editor.
            editorAt(window, 0)->setCursorPosition(2, 4);
            // The file loaded last would be current by itself; choosing the first shows that the
            // choice is stored.
            tabs(window)->setCurrentIndex(0);

            window.showSearchWindow(false);
            auto *search = window.findChild<SearchWindow *>();
            search->findChild<QComboBox *>(QStringLiteral("findTabScopeBox"))->setCurrentIndex(1);
            search->findChild<QCheckBox *>(QStringLiteral("findTabCaseSensitiveBox"))->setChecked(true);
            search->findChild<QComboBox *>(QStringLiteral("findTabFindLine"))->setEditText(QStringLiteral("Dim"));
            // Text typed into a combo box does not enter its list. Running a count puts it into
            // the history without moving the cursor set above.
            search->findChild<QPushButton *>(QStringLiteral("findTabCountButton"))->click();
            search->close();
            QVERIFY(window.close());
            // The files were not changed, so closing must not ask about saving.
            QVERIFY(window.questions.isEmpty());
        }
        RecordingIDE window;
        QCOMPARE(tabTexts(window), QStringList({QStringLiteral("again1.orv"), QStringLiteral("again2.orv")}));
        QCOMPARE(tabs(window)->currentIndex(), 0);
        QCOMPARE(cursorOf(editorAt(window, 0)), QList<int>({2, 4}));
        QCOMPARE(recentFiles(window), QStringList({closed}));
        // The size is compared but not the position, which a window manager may change.
        QCOMPARE(window.geometry().size(), QSize(700, 520));
        window.showSearchWindow(false);
        auto *search = window.findChild<SearchWindow *>();
        QCOMPARE(search->findChild<QComboBox *>(QStringLiteral("findTabScopeBox"))->currentIndex(), 1);
        QVERIFY(search->findChild<QCheckBox *>(QStringLiteral("findTabCaseSensitiveBox"))->isChecked());
        auto *history = search->findChild<QComboBox *>(QStringLiteral("findTabFindLine"));
        QVERIFY(history->count() >= 1);
        QCOMPARE(history->itemText(0), QStringLiteral("Dim"));
    }

    void geometryIsFittedToTheScreen_data()
    {
        // The rectangles are worked out from the screen in use, so the rows hold for any screen
        // with room for 300 by 200.
        const QRect area = QGuiApplication::primaryScreen()->availableVirtualGeometry();
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside") << QRect(area.left() + 10, area.top() + 20, 300, 200) << false
                                << QRect(area.left() + 10, area.top() + 20, 300, 200);
        // QRect's right() is left plus width minus 1. With an area from 0 to 799, right() is 799
        // and the window is expected at 499, covering 499 to 798. The same holds for the bottom
        // edge.
        QTest::newRow("beyond the right and bottom edges")
            << QRect(area.right() + 3000, area.bottom() + 500, 300, 200) << false
            << QRect(area.right() - 300, area.bottom() - 200, 300, 200);
        // One edge beyond the area moves the window in that direction alone; the left edge stays
        // as stored.
        QTest::newRow("bottom edge below the area")
            << QRect(area.left() + 10, area.bottom() - 100, 300, 200) << false
            << QRect(area.left() + 10, area.bottom() - 200, 300, 200);
        QTest::newRow("left of and above the area") << QRect(area.left() - 400, area.top() - 50, 300, 200) << false
                                                    << QRect(area.left(), area.top(), 300, 200);
        // A window too large is cut to the size of the area as well as placed in its corner.
        QTest::newRow("wider and higher than the area")
            << QRect(area.left(), area.top(), area.width() + 900, area.height() + 900) << false
            << QRect(area.left(), area.top(), area.width(), area.height());
        QTest::newRow("maximised") << QRect(area.left() + 5, area.top() + 5, 300, 200) << true
                                   << QRect(area.left() + 5, area.top() + 5, 300, 200);
    }

    void geometryIsFittedToTheScreen()
    {
        QFETCH(QRect, stored);
        QFETCH(bool, maximized);
        QFETCH(QRect, expected);
        SettingsFile settings;
        QDomElement geometry = settings.section(QStringLiteral("Geometry"));
        geometry.setAttribute(QStringLiteral("XPOS"), stored.x());
        geometry.setAttribute(QStringLiteral("YPOS"), stored.y());
        geometry.setAttribute(QStringLiteral("WIDTH"), stored.width());
        geometry.setAttribute(QStringLiteral("HEIGHT"), stored.height());
        geometry.setAttribute(QStringLiteral("MAXIMIZED"), maximized ? 1 : 0);
        QVERIFY(settings.save());
        RecordingIDE window;
        // normalGeometry holds the rectangle without maximising, which is the one stored. If the
        // platform gives no valid one, the plain geometry is compared.
        QCOMPARE(window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry(), expected);
        QCOMPARE(bool(window.windowState() & Qt::WindowMaximized), maximized);
    }

    // The indenter gets its options validated; the window's own copy is validated after.
    void indentOptionsAreValidatedBeforeTheIndenter()
    {
        SettingsFile settings;
        QDomElement options = settings.section(QStringLiteral("EditorOptions"));
        // These options are child elements with a text inside, unlike the attributes used in the
        // other sections.
        for (const auto &[name, value] : {std::pair<QString, QString>{"whitespacesnumber", "0"},
                                          {"indentblockcomments", "1"}}) {
            QDomElement e = settings.section(name, options);
            e.appendChild(settings.document.createTextNode(value));
        }
        QVERIFY(settings.save());
        RecordingIDE window;
        // The stored width of 0 is turned into 4 in both places. The second option, stored as 1,
        // proves that the section was read and that the 4 does not come from a missing one.
        QCOMPARE(window.autoIndenter().indentWidth(), 4);
        QVERIFY(window.autoIndenter().indentBlockComments());
        QCOMPARE(window.settings().indentWidth, 4);
    }

    // A port the settings name holds, even an empty one; without one the window takes the first
    // port the machine lists, or none.
    void comPortComesFromTheSettingsOrTheFirstListedPort_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("comPort");
        // An attribute that is empty and one that is absent look the same in the text column, so
        // this flag says whether it is written at all.
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("expected");
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        // The expected name comes from the same port list, in upper case; on a machine without
        // ports it is empty.
        const QString first = ports.isEmpty() ? QString() : ports.first().portName().toUpper();
        QTest::newRow("no file") << QString() << QString() << false << first;
        QTest::newRow("no communications") << QStringLiteral("Language") << QString() << false << first;
        QTest::newRow("communications without a port") << QStringLiteral("Communications") << QString() << false << first;
        QTest::newRow("a port") << QStringLiteral("Communications") << QStringLiteral("COM7") << true
                                << QStringLiteral("COM7");
        QTest::newRow("an empty port") << QStringLiteral("Communications") << QString() << true << QString();
    }

    void comPortComesFromTheSettingsOrTheFirstListedPort()
    {
        QFETCH(QString, section);
        QFETCH(QString, comPort);
        QFETCH(bool, named);
        QFETCH(QString, expected);
        // An empty section name means that no settings file is written, and cleanup has removed
        // the one of the row before.
        if (!section.isEmpty()) {
            SettingsFile settings;
            QDomElement element = settings.section(section);
            if (named)
                element.setAttribute(QStringLiteral("COMPORT"), comPort);
            QVERIFY(settings.save());
        }
        RecordingIDE window;
        QCOMPARE(window.settings().comPort, expected);
    }

    void keywordTableIsReadFromTheWorkingFolder_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("opening");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << QStringList() << "Cannot open keywords.csv. Please reinstall OrvanIDE.";
        // A bad table is not thrown away as a whole: the row "Do;open" still gives the opening
        // keyword, in lower case, while the message counts two errors.
        QTest::newRow("broken") << QByteArray("keyword;kind\nDo;open\nLOOP;Close\nElse ; both\nx;y\n")
                                << QStringList{"do"} << "2 Error(s) reading keywords.csv. Please reinstall OrvanIDE.";
        // The row "End If;close" must not appear among the opening keywords.
        QTest::newRow("sound") << QByteArray("keyword;kind\nIf;open\nEnd If;close\n") << QStringList{"if"} << "";
    }

    void keywordTableIsReadFromTheWorkingFolder()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, opening);
        QFETCH(QString, message);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // An empty table leaves the folder without a file. In the other rows the file object ends
        // with this block, which closes it and brings the bytes to disk before the window reads
        // them.
        if (!table.isEmpty()) {
            QFile file(work.filePath(QStringLiteral("keywords.csv")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(table);
        }
        const QString before = QDir::currentPath();
        // The table is looked up in the current folder during construction, so the change has to
        // come before the window is built.
        QVERIFY(QDir::setCurrent(work.path()));
        RecordingIDE window;
        // The old folder is restored before any check, because a failing check returns from the
        // function and would leave the process in a folder that is then deleted.
        QDir::setCurrent(before);
        QCOMPARE(window.autoIndenter().openingKeywords(), opening);
        const QString log = logText(window);
        if (message.isEmpty())
            QVERIFY2(!log.contains(QStringLiteral("keywords.csv")), qPrintable(log));
        else
            QVERIFY2(log.contains(message), qPrintable(log));
    }

    void damagedFileIsKeptAndReported_data()
    {
        SettingsFile intact;
        QDomElement geometry = intact.section(QStringLiteral("Geometry"));
        geometry.setAttribute(QStringLiteral("XPOS"), 12);
        intact.section(QStringLiteral("EditorFiles"));
        // Half of a sound document lacks the closing tag of its root, which makes the "cut off"
        // row invalid for certain.
        const QByteArray whole = intact.document.toByteArray(1);
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("earlierCopy");
        QTest::addColumn<QString>("problem");
        QTest::newRow("cut off") << whole.left(whole.size() / 2) << false << "is not valid XML";
        // The file exists here but has no bytes, which counts as damage; a file that is absent
        // does not.
        QTest::newRow("empty") << QByteArray() << false << "is not valid XML";
        // The XML is well formed, but the root is not that of a settings file, so the message
        // differs.
        QTest::newRow("another document") << QByteArray("<html><body/></html>") << false
                                          << "holds no OrvanIDE settings";
        QTest::newRow("an earlier damaged copy stays") << QByteArray("<MainWindow><Geometry") << true
                                                       << "is not valid XML";
        // Refused before the parser, whose recursion a file this deep took down with the window.
        QTest::newRow("nested 30000 deep") << "<MainWindow>" + QByteArray("<a>").repeated(30000)
                                                  + QByteArray("</a>").repeated(30000) + "</MainWindow>"
                                           << false << "is nested more than 256 levels deep";
        // The root is a level of its own: 1 and 256 make 257, one more than the limit.
        QTest::newRow("nested 257 deep") << "<MainWindow>" + QByteArray("<a>").repeated(256)
                                                + QByteArray("</a>").repeated(256) + "</MainWindow>"
                                         << false << "is nested more than 256 levels deep";
        QTest::newRow("an entity declared") << entitySettings(1000) << false << "declares entities; no settings file does";
    }

    // A damaged settings file is not silently replaced by the defaults when the window closes:
    // it is put aside, both files are named in the log, and the defaults apply.
    void damagedFileIsKeptAndReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, earlierCopy);
        QFETCH(QString, problem);
        const QString path = SettingsStore::xmlFilePath();
        const QString earlier = path + QStringLiteral(".damaged");
        // The copy gets the ending ".damaged", or ".damaged.2" if that name is taken.
        const QString kept = earlierCopy ? path + QStringLiteral(".damaged.2") : earlier;
        QVERIFY(!WindowTestFiles::write(path, bytes).isEmpty());
        if (earlierCopy)
            QVERIFY(!WindowTestFiles::write(earlier, "earlier").isEmpty());
        {
            RecordingIDE window;
            const QString log = logText(window);
            QVERIFY2(log.contains(QStringLiteral("The settings file \"%1\" %2").arg(path, problem)), qPrintable(log));
            QVERIFY2(log.contains(QStringLiteral("It was kept as \"%1\"; the IDE starts with the default settings and "
                                                 "writes them to \"%2\".")
                                      .arg(kept, path)),
                     qPrintable(log));
            // The bytes are compared while the window is still open, so the copy has to be made at
            // the start and not at closing.
            QCOMPARE(WindowTestFiles::read(kept), bytes);
            QCOMPARE(window.settings().tabSize, 4);
            QVERIFY(window.close());
        }
        // Closing writes new settings to the original path, and neither the new copy nor the
        // earlier one may change with that.
        QCOMPARE(WindowTestFiles::read(kept), bytes);
        if (earlierCopy)
            QCOMPARE(WindowTestFiles::read(earlier), QByteArray("earlier"));
        QVERIFY(SettingsStore::fileHoldsSettings(path));

        // The settings written anew start the next window without a word.
        const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.damaged*")});
        // The list of copies was taken before this window starts; an equal list afterwards means
        // the new settings file was not put aside again.
        RecordingIDE again;
        QVERIFY(!logText(again).contains(QStringLiteral("kept as")));
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.damaged*")}), aside);
        // cleanup removes the settings file alone. A copy left here would take the ".damaged"
        // name, and the next row would find its own under another.
        for (const QString &name : aside)
            QFile::remove(QFileInfo(path).absolutePath() + QLatin1Char('/') + name);
    }

    // The settings file is replaced only by a complete new one; a failed save says so.
    void failedSaveKeepsThePreviousFile()
    {
        SettingsFile settings;
        settings.section(QStringLiteral("Appearance")).setAttribute(QStringLiteral("THEME"), QStringLiteral("Dark"));
        QVERIFY(settings.save());
        const QString folder = QFileInfo(SettingsStore::xmlFilePath()).absolutePath();
        QFile previous(SettingsStore::xmlFilePath());
        QVERIFY(previous.open(QIODevice::ReadOnly));
        // The bytes are kept for the comparison at the end, and the file is closed so that the
        // same object can open it again.
        const QByteArray before = previous.readAll();
        previous.close();

        RecordingIDE window;
        // Root writes into any folder it may not; only the immutable mark stops it.
        const bool root = geteuid() == 0;
        // Where the mark cannot be set, for lack of the program or support in the file system,
        // execute gives a value other than 0 and the test is skipped, as the save would then
        // succeed.
        if (root) {
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0)
                QSKIP("the folder cannot be made unwritable here");
        } else {
            // Without the write permission no file can be created or renamed in the folder, while
            // those in it can still be read.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        // The result is kept and checked later. A check that fails here would return with the
        // folder still locked, and neither cleanup nor the temporary folder could remove its
        // files.
        const bool closed = window.close();
        if (root)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
        else
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A failed save must not keep the window open: it closes after one message to the user and
        // an entry in the log.
        QVERIFY(closed);
        QCOMPARE(window.questions.size(), 1);
        QVERIFY2(window.questions.first().contains(QStringLiteral("The settings could not be saved")),
                 qPrintable(window.questions.first()));
        QVERIFY(previous.open(QIODevice::ReadOnly));
        // The old file is still there byte for byte, so a save that fails does not cost the user
        // the earlier settings.
        QCOMPARE(previous.readAll(), before);
        QVERIFY(logText(window).contains(QStringLiteral("Cannot write the settings file")));
    }
};

// QTEST_MAIN supplies a main function, so this source is built as a test program of its own.
QTEST_MAIN(TestOrvanIDESettings)
#include "tst_orvanidesettings.moc"
