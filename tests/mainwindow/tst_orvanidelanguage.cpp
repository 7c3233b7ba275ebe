#include "IsolatedHome.h"
#include "TestTimeouts.h"
#include "app/SettingsStore.h"
#include "app/Translations.h"
#include "app/takeover/SettingsTransferDialog.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The language the settings name decides the texts of the window, the take-over dialog, the
// framework's own buttons and the editor component, read from the catalogues the build
// installs beside the program.
class TestOrvanIDELanguage : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

    static void writeLanguage(const QString &path, const QString &language, bool fullSettings)
    {
        QDomDocument document = SettingsStore::newDocument();
        QDomElement section = document.createElement(QStringLiteral("Language"));
        section.setAttribute(QStringLiteral("LANGUAGE"), language);
        document.documentElement().appendChild(section);
        if (fullSettings) {
            QDomElement appearance = document.createElement(QStringLiteral("Appearance"));
            appearance.setAttribute(QStringLiteral("THEME"), QStringLiteral("Light"));
            document.documentElement().appendChild(appearance);
            SettingsStore::stampVersion(document);
        }
        QVERIFY(SettingsStore::saveDocument(path, document));
    }

    static QStringList menuBar(OrvanIDE &window)
    {
        QStringList bar;
        for (QAction *a : window.menuBar()->actions())
            bar << a->text() + (a->isVisible() ? QString() : QStringLiteral("(hidden)"));
        return bar;
    }

    static const QStringList &englishMenus()
    {
        static const QStringList menus{"&File", "&Edit", "&Search", "&View", "&Debug", "&Orvan", "Se&ttings", "&Help",
                                       "&ALT(hidden)"};
        return menus;
    }

    static const QStringList &germanMenus()
    {
        static const QStringList menus{"&Datei", "&Bearbeiten", "&Suchen", "&Ansicht", "Debu&ggen", "&Orvan",
                                       "&Einstellungen", "&Hilfe", "A&LT(hidden)"};
        return menus;
    }

    static QString programFolder() { return QStringLiteral(ORVAN_PROGRAM_DIR); }

    // The letters a text marks with a single ampersand; a doubled one stands for itself.
    static QString mnemonics(const QString &text)
    {
        QString letters;
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                continue;
            if (text.at(i + 1) != QLatin1Char('&'))
                letters += text.at(i + 1).toLower();
            ++i;
        }
        return letters;
    }

    // Every entry of the menu and of its sub-menus with one mnemonic each, unique within its menu;
    // the recent files are names, not commands, and carry none.
    static QStringList mnemonicProblems(QMenu *menu, bool isRecentFiles)
    {
        QStringList problems;
        QHash<QChar, QString> taken;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || (isRecentFiles && QFileInfo(action->text()).isAbsolute()))
                continue;
            const QString letters = mnemonics(action->text());
            if (letters.size() != 1) {
                problems << QStringLiteral("%1: \"%2\" has %3 mnemonics").arg(menu->title(), action->text()).arg(letters.size());
                continue;
            }
            const QChar letter = letters.at(0);
            if (taken.contains(letter))
                problems << QStringLiteral("%1: \"%2\" and \"%3\" share %4").arg(menu->title(), taken.value(letter), action->text(), letter);
            taken.insert(letter, action->text());
            if (action->menu())
                problems << mnemonicProblems(action->menu(), action->menu()->objectName() == QLatin1String("menuRecent_files"));
        }
        return problems;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
    }

    void cleanup()
    {
        QFile::remove(SettingsStore::xmlFilePath());
        QFile::remove(SettingsStore::iniFilePath());
    }

    void textsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("onlyLegacyFile");
        QTest::addColumn<bool>("german");
        QTest::newRow("Deutsch") << "Deutsch" << false << true;
        QTest::newRow("English") << "English" << false << false;
        QTest::newRow("deutsch") << "deutsch" << false << false;
        QTest::newRow("DEUTSCH") << "DEUTSCH" << false << false;
        QTest::newRow("Deutsch with a trailing space") << "Deutsch " << false << false;
        QTest::newRow("unknown language") << "Français" << false << false;
        QTest::newRow("Deutsch in a legacy file holding only the language") << "Deutsch" << true << true;
        QTest::newRow("deutsch in a legacy file") << "deutsch" << true << false;
    }
    void textsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, onlyLegacyFile);
        QFETCH(bool, german);
        writeLanguage(onlyLegacyFile ? SettingsStore::iniFilePath() : SettingsStore::xmlFilePath(), language,
                      !onlyLegacyFile);
        QCOMPARE(SettingsStore::hasNoSettingsFile(), onlyLegacyFile);

        QTranslator framework;
        QTranslator environment;
        QTranslator editor;
        loadTranslations(framework, environment, editor, programFolder());

        // Without settings of this version the start-up offers the take-over, in the language read so far.
        SettingsTransferDialog dialog{QList<SettingsFileEntry>()};
        QCOMPARE(dialog.windowTitle(), german ? QStringLiteral("Einstellungen übernehmen")
                                              : QStringLiteral("Take over settings"));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(),
                 german ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
        QCOMPARE(QCoreApplication::translate("QsciScintilla", "&Undo"),
                 german ? QStringLiteral("&Rückgängig") : QStringLiteral("&Undo"));

        OrvanIDE window{QString()};
        QCOMPARE(menuBar(window), german ? germanMenus() : englishMenus());
        auto *saveAs = window.findChild<QAction *>(QStringLiteral("actionSave_as"));
        QCOMPARE(saveAs->text(), german ? QStringLiteral("Speichern &unter") : QStringLiteral("Sa&ve as"));
        // Shortcuts pass through the catalogue too; they must still be the keys the user knows.
        QCOMPARE(saveAs->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
        QCOMPARE(window.findChild<QAction *>(QStringLiteral("actionFind_Previous"))->shortcut(),
                 QKeySequence(Qt::SHIFT | Qt::Key_F3));
        QCOMPARE(window.findChild<QAction *>(QStringLiteral("actionDelete"))->shortcut(),
                 QKeySequence(Qt::Key_Delete));
    }

    // After a take-over the start-up reads the language again with the same translators.
    void loadingAgainFollowsTheNewSettings()
    {
        writeLanguage(SettingsStore::iniFilePath(), QStringLiteral("Deutsch"), false);
        QTranslator framework;
        QTranslator environment;
        QTranslator editor;
        loadTranslations(framework, environment, editor, programFolder());
        QCOMPARE(QCoreApplication::translate("OrvanIDE", "&File"), QStringLiteral("&Datei"));

        writeLanguage(SettingsStore::xmlFilePath(), QStringLiteral("English"), true);
        loadTranslations(framework, environment, editor, programFolder());
        QCOMPARE(QCoreApplication::translate("OrvanIDE", "&File"), QStringLiteral("&File"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

        writeLanguage(SettingsStore::xmlFilePath(), QStringLiteral("Deutsch"), true);
        loadTranslations(framework, environment, editor, programFolder());
        QCOMPARE(QCoreApplication::translate("OrvanIDE", "&File"), QStringLiteral("&Datei"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }

    // In German no text of the window is English or cut: the dock titles, the lines the start
    // logs and the status bar's mode field in either mode.
    void germanTextsAreWholeAndShown()
    {
        writeLanguage(SettingsStore::xmlFilePath(), QStringLiteral("Deutsch"), true);
        QTranslator framework;
        QTranslator environment;
        QTranslator editor;
        loadTranslations(framework, environment, editor, programFolder());
        // The program translates its table of texts once, at its start, in its one language.
        OrvanIDE::initTranslatedTexts();
        const QString source = m_home.filePath(QStringLiteral("modes.orv"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Print 1\r\n");
        file.close();
        {
            OrvanIDE window{QString()};
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto *log = window.findChild<OrvanViewTextEdit *>();
            QVERIFY(log);
            const QString title = qobject_cast<QDockWidget *>(log->parentWidget())->windowTitle();
            QVERIFY2(title != QLatin1String("Info / Debug"), qPrintable(title));
            QCOMPARE(title, window.findChild<QAction *>(QStringLiteral("actionInfoDebug_view"))->iconText());
            const QString waiting = QStringLiteral("waiting for the task");
            QCOMPARE(QCoreApplication::translate("OrvanIDE", qPrintable(waiting)), QStringLiteral("wartet auf den Task"));
            // The link's state reads in the language of the program: no port, or, on a machine with
            // a serial port, which the window tries at its start, that port or no module on it.
            QLabel *port = window.findChild<QLabel *>(QStringLiteral("comPortLabel"));
            QVERIFY(port);
            const QStringList states{QCoreApplication::translate("OrvanIDE", "No ComPort!"),
                                     QCoreApplication::translate("OrvanIDE", "No Orvan connected!")};
            const QString germanNo = QCoreApplication::translate("OrvanIDE", "No ");
            QCOMPARE(states, (QStringList{QStringLiteral("Kein COM-Port!"), QStringLiteral("Kein Orvan verbunden!")}));
            QCOMPARE(germanNo, QStringLiteral("Kein "));
            QVERIFY2(states.contains(port->text()) || (port->text().startsWith(germanNo) && port->text().endsWith(QLatin1Char('!'))),
                     qPrintable(port->text()));
            QVERIFY2(!log->toPlainText().contains(QStringLiteral("not available yet")), qPrintable(log->toPlainText()));

            QVERIFY(window.loadFile(source, 0));
            QLabel *mode = nullptr;
            for (QLabel *label : window.statusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (label->text() == QStringLiteral("  EINF "))
                    mode = label;
            }
            QVERIFY(mode);
            for (const bool overwrite : {false, true}) {
                if (overwrite)
                    QTest::keyClick(window.currentEditor(), Qt::Key_Insert);
                QTRY_COMPARE(mode->text(), overwrite ? QStringLiteral("  ÜB ") : QStringLiteral("  EINF "));
                QVERIFY2(mode->sizeHint().width() <= mode->width(),
                         qPrintable(QStringLiteral("%1 < %2").arg(mode->width()).arg(mode->sizeHint().width())));
            }
        }
        for (QTranslator *translator : {&framework, &environment, &editor})
            QCoreApplication::removeTranslator(translator);
        OrvanIDE::initTranslatedTexts();
    }

    // The German message after loading a file reads whole where the status bar has room; where it
    // has not, the middle, the file's path, gives way and the start and the end still read.
    void germanStatusMessageReadsWhole()
    {
        writeLanguage(SettingsStore::xmlFilePath(), QStringLiteral("Deutsch"), true);
        QTranslator framework;
        QTranslator environment;
        QTranslator editor;
        loadTranslations(framework, environment, editor, programFolder());
        const QString folder = m_home.filePath(QStringLiteral("Übungen/Programme für die Werkstatt"));
        QVERIFY(QDir().mkpath(folder));
        const QString source = folder + QStringLiteral("/latin.orv");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Print 1\r\n");
        file.close();

        OrvanIDE window{QString()};
        window.resize(1800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.loadFile(source, 0));
        auto *info = window.statusBar()->findChild<QLabel *>(QStringLiteral("statusInfoLabel"));
        QVERIFY(info);
        const QString message = QStringLiteral("Die Datei „%1“ wurde vollständig geladen.").arg(source);
        const auto fits = [info] { return info->fontMetrics().horizontalAdvance(info->text()) <= info->contentsRect().width(); };
        // The path holds the temporary folder's random name, whose letters make the message
        // wider or narrower: the window grows by what the bar still lacks for the whole message,
        // which the label asks for as its widest, until the label has it.
        const auto roomForTheWhole = [&] {
            if (info->isVisible() && info->width() < info->maximumWidth())
                window.resize(window.width() + info->maximumWidth() - info->width(), 600);
            return info->isVisible() && info->width() >= info->maximumWidth();
        };
        QTRY_VERIFY_WITH_TIMEOUT(roomForTheWhole(), scaledTimeout(30000));
        const int wide = window.width();
        QTRY_COMPARE(info->text(), message);
        QVERIFY2(fits(), qPrintable(QStringLiteral("%1 in %2").arg(info->text()).arg(info->width())));

        // A window 150 pixels too narrow for the message: its folders give way.
        auto *firstPermanent = window.statusBar()->findChild<QLabel *>(QStringLiteral("programStateLabel"));
        QVERIFY(firstPermanent);
        const int spare = firstPermanent->x() - info->geometry().right();
        window.resize(window.width() - spare - 150, 600);
        QTRY_VERIFY2(info->text() != message && fits(),
                     qPrintable(QStringLiteral("%1 in %2").arg(info->text()).arg(info->width())));
        QVERIFY2(info->text().startsWith(QStringLiteral("Die Datei „/"))
                     && info->text().endsWith(QStringLiteral("/latin.orv“ wurde vollständig geladen."))
                     && info->text().contains(QChar(0x2026)),
                 qPrintable(info->text()));
        QCOMPARE(info->toolTip(), message);

        window.resize(wide, 600);
        QTRY_COMPARE(info->text(), message);
        QCOMPARE(info->toolTip(), QString());
    }

    void menusHaveUniqueMnemonics_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("German") << "Deutsch";
    }

    // Alt and a letter open each menu and a further letter chooses its entry: every title and entry
    // has its own mnemonic within its menu, in each language, with a file open (whose name, holding
    // an ampersand, shows up in the project-view entry) and in the recent files.
    void menusHaveUniqueMnemonics()
    {
        QFETCH(QString, language);
        writeLanguage(SettingsStore::xmlFilePath(), language, true);
        QTranslator framework;
        QTranslator environment;
        QTranslator editor;
        loadTranslations(framework, environment, editor, programFolder());
        const QString source = m_home.filePath(QStringLiteral("R&D.orv"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Print 1\r\n");
        file.close();

        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.loadFile(source, 0));
        auto *current = window.findChild<QAction *>(QStringLiteral("actionAdd_currently_used_file"));
        QVERIFY(current->isVisible());
        QVERIFY2(current->text().contains(QLatin1String("R&&D.orv")), qPrintable(current->text()));

        QStringList problems;
        QHash<QChar, QString> taken;
        for (QAction *title : window.menuBar()->actions()) {
            const QString letters = mnemonics(title->text());
            if (letters.size() != 1)
                problems << QStringLiteral("menu bar: \"%1\"").arg(title->text());
            else if (taken.contains(letters.at(0)))
                problems << QStringLiteral("menu bar: \"%1\" and \"%2\"").arg(taken.value(letters.at(0)), title->text());
            else
                taken.insert(letters.at(0), title->text());
            problems << mnemonicProblems(title->menu(), false);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void menusOpenFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<char>("menuKey");
        QTest::addColumn<char>("entryKey");
        QTest::newRow("English: File, New file") << "English" << 'F' << 'N';
        QTest::newRow("German: Datei, Neue Datei") << "Deutsch" << 'D' << 'N';
    }

    // The user opens the file menu with Alt and its letter and chooses "New file" with another.
    void menusOpenFromTheKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(char, menuKey);
        QFETCH(char, entryKey);
        writeLanguage(SettingsStore::xmlFilePath(), language, true);
        QTranslator framework;
        QTranslator environment;
        QTranslator editor;
        loadTranslations(framework, environment, editor, programFolder());

        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), scaledTimeout(5000));
        const int before = window.findChildren<OrvanEditor *>().size();
        auto *menu = window.findChild<QMenu *>(QStringLiteral("menuFile"));
        QTest::keyClick(&window, Qt::Key(menuKey), Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), scaledTimeout(5000));
        QTest::keyClick(menu, Qt::Key(entryKey));
        QTRY_COMPARE_WITH_TIMEOUT(window.findChildren<OrvanEditor *>().size(), before + 1, scaledTimeout(5000));
        QVERIFY(!menu->isVisible());
    }

    // Missing catalogues leave every text in English rather than failing the start.
    void missingCataloguesKeepEnglish()
    {
        writeLanguage(SettingsStore::xmlFilePath(), QStringLiteral("Deutsch"), true);
        QTemporaryDir emptyProgramFolder;
        QTranslator framework;
        QTranslator environment;
        QTranslator editor;
        loadTranslations(framework, environment, editor, emptyProgramFolder.path());
        OrvanIDE window{QString()};
        QCOMPARE(menuBar(window), englishMenus());
    }
};

QTEST_MAIN(TestOrvanIDELanguage)
#include "tst_orvanidelanguage.moc"
