/*
 * Drives the find and replace window through its real widgets, which are looked up by object name,
 * and watches the signals it sends. Each test builds the window from SearchOptions, then edits
 * texts, switches boxes or tabs and clicks buttons. It compares signal arguments, status messages
 * and the options that searchSettings returns. Steps within a test depend on their order, because
 * word lists and spy counts build up from click to click.
 */
#include "app/theme/Theme.h"
#include "editor/SearchWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

class TestSearchWindow : public QObject
{
    Q_OBJECT
private:
    // Finds a widget by type and name together, so a right name with another type counts as
    // missing too. qFatal ends the program, which lets callers use the result without a null
    // check.
    template <typename T>
    static T *child(SearchWindow &window, const char *name)
    {
        auto *widget = window.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("missing widget %s", name);
        return widget;
    }
    // Sends a real mouse click instead of calling a slot, so the tests show the window before they
    // use this.
    static void click(SearchWindow &window, const char *name)
    {
        QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton);
    }
    static QStringList entries(QComboBox *box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

private slots:
    void historyKeepsOneEntryAndRespectsCase()
    {
        SearchWindow window(nullptr, SearchOptions());
        window.show();
        auto *box = child<QComboBox>(window, "findTabFindLine");
        QSignalSpy search(&window, &SearchWindow::signalStartSearch);
        QSignalSpy apply(&window, &SearchWindow::signalApplySearchSettings);
        box->setEditText("abc");
        click(window, "findTabFindNextButton");
        click(window, "findTabFindNextButton");
        // Searching twice for the same word leaves one entry; a new word then goes to the front of
        // the list.
        QCOMPARE(entries(box), QStringList{"abc"});
        box->setEditText("xyz");
        click(window, "findTabFindPreviousButton");
        QCOMPARE(entries(box), (QStringList{"xyz", "abc"}));
        QCOMPARE(search.count(), 3);
        // The first argument is the direction: the button for the previous match sends false.
        QCOMPARE(search.last(), (QList<QVariant>{false, "xyz"}));
        QCOMPARE(apply.count(), 3);
        // Each search click also hands out the settings, with false; closing the window sends true
        // instead, as the last test shows.
        QCOMPARE(apply.last().first().toBool(), false);
        // The list now holds "xyz" and "abc". "Abc" differs from the second entry in case, so the
        // index must stay at 0, whereas the exact "abc" moves it to 1.
        box->setEditText("Abc");
        QCOMPARE(box->currentIndex(), 0);
        box->setEditText("abc");
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(box->currentText(), QStringLiteral("abc"));
    }

    void searchTextFollowsFindButNotCount()
    {
        SearchWindow window(nullptr, SearchOptions());
        window.show();
        auto *box = child<QComboBox>(window, "findTabFindLine");
        QSignalSpy count(&window, &SearchWindow::signalStartSearchCount);
        QSignalSpy all(&window, &SearchWindow::signalStartSearchAll);
        QSignalSpy cancel(&window, &SearchWindow::signalCancelSearchAll);
        box->setEditText("first");
        click(window, "findTabFindNextButton");
        box->setEditText("counted");
        click(window, "findTabCountButton");
        QCOMPARE(count.count(), 1);
        QCOMPARE(count.first().first().toString(), QStringLiteral("counted"));
        // Counting puts its word into the list but leaves searchText at the last word that was
        // really searched for; find all does change it.
        QCOMPARE(window.searchText(), QStringLiteral("first"));
        QCOMPARE(box->itemText(0), QStringLiteral("counted"));
        child<QComboBox>(window, "findTabScopeBox")->setCurrentIndex(2);
        box->setEditText("every");
        click(window, "findTabFindAllButton");
        QCOMPARE(all.count(), 1);
        // The second argument is the index of the scope box, set to 2 above.
        QCOMPARE(all.first(), (QList<QVariant>{"every", 2}));
        QCOMPARE(window.searchText(), QStringLiteral("every"));

        window.setFindAllRunning(true, 5);
        QCOMPARE(child<QPushButton>(window, "findTabFindAllButton")->text(), QStringLiteral("Cancel"));
        QCOMPARE(window.statusMessage(), QStringLiteral("Find all: searching in 5 file(s) ... 0 %"));
        window.showFindAllProgress(40);
        QCOMPARE(window.statusMessage(), QStringLiteral("Find all: searching in 5 file(s) ... 40 %"));
        // This spy starts after the earlier clicks, so a count of 0 shows that cancelling hands
        // out no settings.
        QSignalSpy apply(&window, &SearchWindow::signalApplySearchSettings);
        // While a run is active the same button cancels it, so the count of started searches stays
        // at 1.
        click(window, "findTabFindAllButton");
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(all.count(), 1);
        QCOMPARE(apply.count(), 0);
        window.setFindAllRunning(false, 0);
        QCOMPARE(child<QPushButton>(window, "findTabFindAllButton")->text(), QStringLiteral("Find all"));
        // Progress that arrives after the run has ended is ignored, and the message stays at 40 %.
        window.showFindAllProgress(50);
        QCOMPARE(window.statusMessage(), QStringLiteral("Find all: searching in 5 file(s) ... 40 %"));
        // With a single file the message leaves out the number of files.
        window.setFindAllRunning(true, 1);
        window.showFindAllProgress(7);
        QCOMPARE(window.statusMessage(), QStringLiteral("Find all: searching ... 7 %"));
    }

    void tabSwitchCarriesSettings()
    {
        SearchOptions options;
        options.caseSensitive = true;
        options.wrapAround = false;
        options.scope = 1;
        // Twelve words are more than the window keeps: the box shows all 12 at first, but
        // searchSettings returns 10, and the replace tab's list has 10 after the switch.
        for (int i = 0; i < 12; ++i)
            options.findWords << QStringLiteral("word%1").arg(i);
        options.findText = "typed";
        options.replaceWords = QStringList{"r1", "r2"};
        options.replaceText = "with";
        options.inSelection = true;
        SearchWindow window(nullptr, options);
        window.show();
        QCOMPARE(child<QComboBox>(window, "findTabFindLine")->count(), 12);
        QCOMPARE(window.searchSettings().findWords.size(), 10);
        QCOMPARE(window.windowTitle(), QStringLiteral("Find"));

        QSignalSpy replace(&window, &SearchWindow::signalStartReplace);
        window.showReplaceTab();
        QCOMPARE(window.windowTitle(), QStringLiteral("Replace"));
        auto *replaceFind = child<QComboBox>(window, "replaceTabFindLine");
        QCOMPARE(replaceFind->count(), 10);
        QCOMPARE(replaceFind->currentText(), QStringLiteral("typed"));
        QVERIFY(child<QCheckBox>(window, "replaceTabCaseSensitiveBox")->isChecked());
        QVERIFY(!child<QCheckBox>(window, "replaceTabWrapAroundBox")->isChecked());
        QCOMPARE(child<QComboBox>(window, "replaceTabScopeBox")->currentIndex(), 1);
        // The default button, which Return triggers, has to move along with the visible tab.
        QVERIFY(child<QPushButton>(window, "replaceTabFindNextButton")->isDefault());
        QVERIFY(!child<QPushButton>(window, "findTabFindNextButton")->isDefault());
        QCOMPARE(child<QComboBox>(window, "replaceTabReplaceLine")->currentText(), QStringLiteral("with"));

        click(window, "replaceTabReplaceAllButton");
        QCOMPARE(replace.count(), 1);
        QCOMPARE(replace.first(), (QList<QVariant>{true, "typed", "with", true, true}));
        // Two things change before the next signal: the selection box is cleared and the button
        // for a single replacement is used. The last two arguments therefore both turn from true
        // to false.
        child<QCheckBox>(window, "replaceTabInSelectionBox")->setChecked(false);
        click(window, "replaceTabReplaceButton");
        QCOMPARE(replace.last(), (QList<QVariant>{true, "typed", "with", false, false}));
        // Replacing leaves searchText empty, unlike a click on find next.
        QCOMPARE(window.searchText(), QString());

        const SearchOptions saved = window.searchSettings();
        QVERIFY(saved.caseSensitive);
        QCOMPARE(saved.findText, QStringLiteral("typed"));
        // The searched word takes the first place and an older one drops out, so the size stays at
        // 10. The replacement "with" likewise lands once before "r1" and "r2", in spite of two
        // clicks.
        QCOMPARE(saved.findWords.first(), QStringLiteral("typed"));
        QCOMPARE(saved.findWords.size(), 10);
        QCOMPARE(saved.replaceWords, (QStringList{"with", "r1", "r2"}));
        QCOMPARE(saved.scope, 1);

        // An empty text is ignored and keeps what was typed. Any other text goes to the visible
        // tab only, so the find tab still shows "typed".
        window.setSearchText(QString());
        QCOMPARE(replaceFind->currentText(), QStringLiteral("typed"));
        window.setSearchText("other");
        QCOMPARE(replaceFind->currentText(), QStringLiteral("other"));
        QCOMPARE(child<QComboBox>(window, "findTabFindLine")->currentText(), QStringLiteral("typed"));
    }

    void outOfRangeScopeAndClose()
    {
        SearchOptions options;
        // The value 3 lies outside the scopes on offer, and both boxes fall back to index 0.
        options.scope = 3;
        SearchWindow window(nullptr, options);
        window.show();
        QCOMPARE(child<QComboBox>(window, "findTabScopeBox")->currentIndex(), 0);
        QCOMPARE(child<QComboBox>(window, "replaceTabScopeBox")->currentIndex(), 0);
        QVERIFY(child<QCheckBox>(window, "findTabWrapAroundBox")->isChecked());
        window.showStatusMessage("bad", SearchWindow::ErrorMessage);
        // Errors are told apart by colour, which is set through the style sheet of the status bar.
        QVERIFY(window.findChild<QStatusBar *>()->styleSheet().contains(Theme::errorColor().name()));
        QSignalSpy apply(&window, &SearchWindow::signalApplySearchSettings);
        window.close();
        QCOMPARE(apply.count(), 1);
        // Closing hands out the settings once, with true where the search buttons send false.
        QCOMPARE(apply.first().first().toBool(), true);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
