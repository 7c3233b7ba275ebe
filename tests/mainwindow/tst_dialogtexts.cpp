/*
 * Shows dialogs, lets their layouts settle and measures on the screen whether their texts can be
 * read. A data row names a dialog, makeDialog builds it, showLaidOut brings it to its final
 * geometry and hiddenTexts lists what is cut, outside or covered, first at the opening size and
 * then at the smallest. The global rows run each test once per language, and init switches the
 * translators before a dialog is built. The about box and the status table have tests of their
 * own, which measure tabs and table cells. Problems are collected before a check fails, so one
 * failure names them together.
 */
#include "app/takeover/SettingsTransferDialog.h"
#include "dialogs/AboutDialogIde.h"
#include "dialogs/EraseModeDialog.h"
#include "dialogs/FilePropertiesDialog.h"
#include "dialogs/ReloadFileDialog.h"
#include "dialogs/SaveFilesOnCloseDialog.h"
#include "editor/GoToWindow.h"
#include "editor/SearchWindow.h"
#include "mainwindow/modulecontrol/ModuleStatusReport.h"
#include "module/ModuleInfo.h"
#include "views/OrvanViewTextEdit.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

// Every dialog of the environment, shown in English and in German: each label and button gets
// at least the room its text asks for, and none lies under another. A dialog whose widgets sit
// at fixed places cuts off a longer text or a longer language.
class TestDialogTexts : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Members, because installTranslator keeps just a pointer: a translator has to live as long as
    // it is installed. The first holds the texts of Qt's own widgets, the second those of the
    // environment.
    QTranslator m_framework;
    QTranslator m_environment;

    // Looks the text up in the context "OrvanIDE". The source has to match the translated entry
    // character for character; without a match it comes back unchanged, in English.
    static QString windowText(const char *source) { return QCoreApplication::translate("OrvanIDE", source); }

    // The text widgets the user reads: labels and buttons that are shown.
    static QList<QWidget *> textWidgets(QDialog &dialog)
    {
        QList<QWidget *> widgets;
        for (QWidget *w : dialog.findChildren<QWidget *>()) {
            // isVisibleTo leaves out what lies on a hidden page, so a dialog with tabs is measured
            // on the page it shows.
            if ((qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)) && w->isVisibleTo(&dialog))
                widgets << w;
        }
        return widgets;
    }

    static QString describe(QWidget *w)
    {
        const auto *label = qobject_cast<QLabel *>(w);
        // The cast holds because textWidgets collects nothing but labels and buttons: what is no
        // label is a button.
        const QString text = label ? label->text() : static_cast<QAbstractButton *>(w)->text();
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text.left(40));
    }

    // What the user cannot read in full: cut texts, widgets outside the dialog or under others.
    static QStringList hiddenTexts(QDialog &dialog)
    {
        QStringList problems;
        const QList<QWidget *> widgets = textWidgets(dialog);
        for (QWidget *w : widgets) {
            const QSize hint = w->sizeHint();
            const auto *label = qobject_cast<QLabel *>(w);
            const bool wraps = label && label->wordWrap();
            // A wrapping label has no fixed width to ask for, but the narrower it gets the higher
            // it must be, so its height is asked for at the width it really has. For other widgets
            // the size hint counts in both directions: one laid out at 110x16 with a hint of
            // 120x16 is reported.
            const int neededHeight = wraps ? label->heightForWidth(w->width()) : hint.height();
            if ((!wraps && w->width() < hint.width()) || w->height() < neededHeight)
                problems << QStringLiteral("%1 is %2x%3, needs %4x%5")
                                .arg(describe(w))
                                .arg(w->width())
                                .arg(w->height())
                                .arg(wraps ? w->width() : hint.width())
                                .arg(neededHeight);
            // Positions are relative to the direct parent, so they are mapped to the dialog before
            // widgets of different parents are compared.
            const QRect place(w->mapTo(&dialog, QPoint(0, 0)), w->size());
            if (!dialog.rect().contains(place))
                problems << QStringLiteral("%1 reaches out of the dialog").arg(describe(w));
            for (QWidget *other : widgets) {
                // Ordering by address judges each pair once and leaves out the widget itself. A
                // parent and its child share their area by nature and are no overlap.
                if (other <= w || w->isAncestorOf(other) || other->isAncestorOf(w))
                    continue;
                // Neighbours that touch do not intersect: a widget at x 0 with width 10 ends at
                // pixel 9, the next may begin at 10.
                if (place.intersects(QRect(other->mapTo(&dialog, QPoint(0, 0)), other->size())))
                    problems << QStringLiteral("%1 and %2 overlap").arg(describe(w), describe(other));
            }
        }
        return problems;
    }

    // Also called for a dialog that is already visible, to let it settle after a resize. False
    // when the window does not get onto the screen in time.
    static bool showLaidOut(QDialog &dialog)
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return false;
        // The layouts settle on posted requests, nested layouts one after another.
        for (int round = 0; round < 4; ++round) {
            // Without a receiver the requests of all widgets are delivered. processEvents then
            // handles what they caused, and requests that arise from it are taken up in the next
            // round.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        return true;
    }

    // The name is that of a data row: its beginning picks the kind of dialog, the rest the
    // variant. The caller owns the result, which is null for an unknown name or when the first
    // question of the reload dialog could not be shown.
    std::unique_ptr<QDialog> makeDialog(const QString &name)
    {
        if (name.startsWith(QLatin1String("reload"))) {
            auto reload = std::make_unique<ReloadFileDialog>(nullptr);
            // The file name goes in after the translation, since the lookup needs the source text
            // with its %1 still in place.
            const QString changed = windowText("The file was modified outside of OrvanIDE:\n\n%1\n\nReload this file?");
            const QString unsaved = windowText(
                "The unsaved file was also modified outside of OrvanIDE:\n\n%1\n\nReload this file and discard "
                "editor changes?");
            const QString vanished = windowText(
                "The file might have been moved or deleted outside of\nOrvanIDE:\n\n%1\n\nDo you want to keep it in "
                "Editor?");
            const QString file = QStringLiteral("conveyor_belt_controller.orv");
            if (name == QLatin1String("reload: vanished file")) {
                reload->setWindowTitle(windowText("%1 file(s) can't be found").arg(1));
                reload->setInfoText(vanished.arg(file));
            } else if (name == QLatin1String("reload: changed unsaved file")) {
                reload->setWindowTitle(windowText("%1 files have changed - Reload?").arg(2));
                reload->setInfoText(unsaved.arg(file));
            } else {
                // The check keeps one dialog for all its questions; a longer one follows a shorter.
                reload->setWindowTitle(windowText("1 file has changed - Reload?"));
                reload->setInfoText(changed.arg(QStringLiteral("a.orv")));
                // The short question has to be laid out for real, so that the dialog already has a
                // size from it when the long text arrives. Setting both texts before the first
                // show would test the long one alone.
                if (!showLaidOut(*reload))
                    return nullptr;
                reload->hide();
                reload->setInfoText(vanished.arg(file));
            }
            return reload;
        }
        if (name == QLatin1String("closing files"))
            return std::make_unique<SaveFilesOnCloseDialog>(
                nullptr,
                QStringList{m_dir.filePath(QStringLiteral("conveyor_belt_controller.orv")), QStringLiteral("New")},
                windowText("The following files have unsaved changes:"));
        if (name.startsWith(QLatin1String("take over"))) {
            // Stays empty for the first start, where the dialog has to fit without any earlier
            // settings to list.
            QList<SettingsFileEntry> entries;
            if (name == QLatin1String("take over: earlier versions"))
                entries << SettingsFileEntry{m_dir.filePath(QStringLiteral("ide.xml")), QStringLiteral("6.1.0"),
                                             QDateTime(QDate(2024, 3, 1), QTime(10, 0))};
            return std::make_unique<SettingsTransferDialog>(entries);
        }
        if (name == QLatin1String("file properties"))
            return std::make_unique<FilePropertiesDialog>(m_dir.filePath(QStringLiteral("ide.xml")), nullptr);
        if (name == QLatin1String("erase flash"))
            return std::make_unique<EraseModeDialog>(nullptr);
        if (name == QLatin1String("go to"))
            return std::make_unique<GoToWindow>();
        if (name.startsWith(QLatin1String("find and replace"))) {
            auto search = std::make_unique<SearchWindow>(nullptr, SearchOptions());
            // The end of the name decides, as both names contain the word: "find and replace:
            // find" opens the find tab.
            if (name.endsWith(QLatin1String("replace")))
                search->showReplaceTab();
            else
                search->showFindTab();
            return search;
        }
        return nullptr;
    }

private slots:
    // Global rows: each test function runs once for either language, so the 11 dialogs of
    // everyWordIsShown make 22 runs.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The settings file that the dialogs for taking over settings and for file properties are
        // given. Its version is the one makeDialog puts into the entry, and it is written out when
        // the QFile goes out of scope.
        QFile settings(m_dir.filePath(QStringLiteral("ide.xml")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("<!DOCTYPE ide>\n<MainWindow IDEVERSION=\"6.1.0\"><Geometry XPOS=\"1\"/></MainWindow>\n");
        const QString folder = QStringLiteral(ORVAN_PROGRAM_DIR "/translations/");
        // Loaded but not yet installed, which is left to init. A translation that cannot be loaded
        // stops the run here, before any test is started.
        QVERIFY(m_framework.load(folder + QStringLiteral("qt_de")));
        QVERIFY(m_environment.load(folder + QStringLiteral("de")));
    }

    void init()
    {
        QFETCH_GLOBAL(bool, german);
        // Taken out first whatever ran before, so that an English test after a German one starts
        // clean and no translator is installed twice. Removing one that is not installed does
        // nothing.
        QCoreApplication::removeTranslator(&m_framework);
        QCoreApplication::removeTranslator(&m_environment);
        if (german) {
            // Qt asks the translator installed last first, so the environment's texts come before
            // those of the framework.
            QCoreApplication::installTranslator(&m_framework);
            QCoreApplication::installTranslator(&m_environment);
        }
    }

    void everyWordIsShown_data()
    {
        QTest::addColumn<QString>("dialog");
        // The title stays English in both languages: the English run has to show it, the German
        // run has to show another.
        QTest::addColumn<QString>("englishTitle");
        const std::pair<const char *, const char *> dialogs[] = {
            {"reload: vanished file", "1 file(s) can't be found"},
            {"reload: changed unsaved file", "2 files have changed - Reload?"},
            {"reload: a longer question after a shorter one", "1 file has changed - Reload?"},
            {"closing files", "Closing files"},
            {"take over: earlier versions", "Take over settings"},
            {"take over: first start", "Take over settings"},
            {"file properties", "Properties of ide.xml"},
            {"erase flash", "Erase flash"},
            {"go to", "Go to"},
            {"find and replace: find", "Find"},
            {"find and replace: replace", "Replace"},
        };
        // The row name doubles as the key for makeDialog, so a new row needs a branch there.
        for (const auto &[name, title] : dialogs)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(title);
    }

    void everyWordIsShown()
    {
        QFETCH_GLOBAL(bool, german);
        QFETCH(QString, dialog);
        QFETCH(QString, englishTitle);
        std::unique_ptr<QDialog> shown = makeDialog(dialog);
        QVERIFY(shown);
        QVERIFY(showLaidOut(*shown));
        // The dialog speaks the language asked for.
        QCOMPARE(shown->windowTitle() != englishTitle, german);
        const QStringList problems = hiddenTexts(*shown);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("\n"))));

        // The smallest size the user can drag the dialog to still shows every word in full.
        shown->resize(shown->minimumSize());
        // The new size moves the widgets and can change the height a wrapping label needs, so the
        // layouts settle again before measuring.
        QVERIFY(showLaidOut(*shown));
        const QStringList smallest = hiddenTexts(*shown);
        // The size is read back from the dialog, as the window may not have got exactly the size
        // asked for.
        QVERIFY2(smallest.isEmpty(), qPrintable(QStringLiteral("at %1x%2:\n").arg(shown->width()).arg(shown->height())
                                                + smallest.join(QLatin1String("\n"))));
    }

    // The about text sends the reader to the licence tab by the title that tab shows.
    void aboutTextNamesTheLicenceTabAsShown()
    {
        QFETCH_GLOBAL(bool, german);
        AboutDialogIde about(nullptr, QPixmap(), QStringLiteral("OrvanIDE"), QStringLiteral("6.2.0"), german);
        // The licence tab is taken by its index; a tab inserted before it would shift the number.
        const QString title = about.findChild<QTabWidget *>()->tabText(2);
        // Plain text, so that markup within the sentence cannot split the title that is searched
        // for.
        const QString text = about.findChild<QTextBrowser *>(QStringLiteral("aboutTextBrowser"))->toPlainText();
        QCOMPARE(title != QLatin1String("License"), german);
        // In English the title "License" has to appear as "License tab". In German the word Tab
        // comes first and the title stands in German quotation marks, low at the start and high at
        // the end.
        const QString reference = german ? QStringLiteral("Tab \u201E%1\u201C").arg(title) : title + QStringLiteral(" tab");
        QVERIFY2(text.contains(reference), qPrintable(text));
        // A German text must not keep the English title anywhere; in English the check passes by
        // its first half.
        QVERIFY2(!german || !text.contains(QLatin1String("License")), qPrintable(text));
    }

    // At the size it opens with, the about box shows every tab title whole, without scroll arrows.
    void aboutTabsAreWholeAtTheDefaultSize()
    {
        QFETCH_GLOBAL(bool, german);
        AboutDialogIde about(nullptr, QPixmap(), QStringLiteral("OrvanIDE"), QStringLiteral("6.2.0"), german);
        QVERIFY(showLaidOut(about));
        QTabBar *bar = about.findChild<QTabWidget *>()->tabBar();
        QCOMPARE(bar->count(), 7);
        QStringList problems;
        // A tab bar keeps its scroll arrows as child tool buttons and shows them when the tabs do
        // not fit.
        for (QToolButton *arrow : bar->findChildren<QToolButton *>()) {
            if (arrow->isVisible())
                problems << QStringLiteral("scroll arrow shown");
        }
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            // right() is the last pixel inside the tab: at x 300 with width 100 it is 399, which
            // fits a tab widget 400 wide but not one 399 wide.
            if (!bar->rect().contains(tab) || tab.right() >= about.findChild<QTabWidget *>()->width())
                problems << QStringLiteral("tab \"%1\" is cut").arg(bar->tabText(i));
            // A tab narrower than its text would shorten the title even though the tab itself lies
            // inside the bar.
            if (tab.width() < bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                problems << QStringLiteral("tab \"%1\" is too narrow").arg(bar->tabText(i));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The module status as the information log shows it: each label keeps a gap to its value, in
    // either language, and what the module sends is shown as text.
    void statusTableKeepsLabelsApartFromValues()
    {
        ModuleInfo info;
        info.typeChar = QLatin1Char('Q');
        // Markup and an ampersand in a value from the module: unescaped, the tags would vanish
        // from the plain text compared at the end.
        info.modelName = QStringLiteral("<b>Plus</b> & more");
        info.systemVersion = QStringLiteral("V6.20");
        info.ramSize = 1048576;
        info.flashSize = 8388608;
        info.programFlashSize = 4194304;
        info.flashSectorSize = 65536;
        info.virtualSectorSize = 4096;
        info.programState = QStringLiteral("L");
        info.compilerVersion = QStringLiteral("6.1.4");
        info.programFileName = QStringLiteral("conveyor_belt_controller.orv");
        info.programSize = 90000;
        info.compileDate = QStringLiteral("010224");
        info.compileTime = QStringLiteral("093005");
        OrvanViewTextEdit log;
        log.resize(900, 600);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QTextDocument *document = log.document();
        document->setHtml(ModuleStatusReport::statusTable(info));
        QTextTable *table = nullptr;
        // A table is a kind of frame, so the cast picks it out among the child frames; the first
        // one found is kept.
        for (QTextFrame *frame : document->rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable *>(frame);
        QVERIFY(table);
        QCOMPARE(table->rows(), 17);
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        // Two spaces in the document's own font, so the demanded gap grows with the font size.
        const int gap = QFontMetrics(document->defaultFont()).horizontalAdvance(QStringLiteral("  "));
        QStringList cramped;
        for (int row = 0; row < table->rows(); ++row) {
            const QTextBlock label = table->cellAt(row, 0).firstCursorPosition().block();
            const QTextBlock value = table->cellAt(row, 1).firstCursorPosition().block();
            const QTextLine labelLine = label.layout()->lineAt(0);
            const QTextLine valueLine = value.layout()->lineAt(0);
            // The end of the written text, not of the column: the block's place, the line's offset
            // within it and the width the text really takes. With 4, 0 and 100 the label ends at
            // 104; a value starting at 112 leaves 8 pixels, which is enough if two spaces are 8
            // wide, while one at 111 is listed.
            const qreal labelEnd = layout->blockBoundingRect(label).x() + labelLine.x() + labelLine.naturalTextWidth();
            const qreal valueStart = layout->blockBoundingRect(value).x() + valueLine.x();
            if (valueStart - labelEnd < gap)
                cramped << QStringLiteral("%1%2 (%3 px)").arg(label.text(), value.text()).arg(valueStart - labelEnd);
        }
        QVERIFY2(cramped.isEmpty(), qPrintable(cramped.join(QLatin1Char('\n'))));
        // The tags have to be readable as characters, which shows that the table did not take them
        // as formatting.
        QVERIFY2(document->toPlainText().contains(QStringLiteral("<b>Plus</b> & more")), qPrintable(document->toPlainText()));
    }
};

QTEST_MAIN(TestDialogTexts)
#include "tst_dialogtexts.moc"
