/*
 * Checks the tree that lists find-all runs, and the steps around it: searching a text, jumping
 * from a hit into the editor and replacing all matches. Helpers build result sets by hand with a
 * fixed start time, so the expected captions can be written out in full. Most view tests feed such
 * a set to addSearchRun and read captions, tips and signals back from the items. One test instead
 * takes a real result from SearchEngine and sends it through the view's signal into an editor.
 * Hits count lines from 0, while the captions count them from 1.
 */
#include "ShownText.h"
#include "app/theme/Theme.h"
#include "editor/EditorReplace.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanViewSearchResults.h"
#include "editor/SearchEngine.h"
#include "editor/SearchPosition.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>

namespace {

SearchHit hit(int line, int index, const QString &text)
{
    // The length is 3 whatever the text is, which fits "key"; oneFileRun expects this 3 back as
    // the last argument of the signal.
    return {line, index, 3, text};
}

SearchFileResult fileResult(const QString &path, const QList<SearchHit> &hits, int tab = -1)
{
    SearchFileResult file;
    file.path = path;
    file.hits = hits;
    // The count is stored apart from the list, so it is set here to keep the two in step.
    file.hitCount = hits.size();
    file.editorTabIndex = tab;
    return file;
}

SearchResultSet resultSet(const QString &expression, const QList<SearchFileResult> &files)
{
    SearchResultSet set;
    set.expression = expression;
    // This time is the source of the "(13:04:05)" that ends the run captions below.
    set.startTime = QDateTime(QDate(2024, 5, 6), QTime(13, 4, 5));
    set.files = files;
    return set;
}

// Collects column 0 of the direct children only; items further down need a call of their own on
// their parent.
QStringList texts(QTreeWidgetItem *item)
{
    QStringList list;
    for (int i = 0; i < item->childCount(); ++i)
        list << item->child(i)->text(0);
    return list;
}

std::unique_ptr<OrvanEditor> makeEditor(const QString &text)
{
    auto editor = std::make_unique<OrvanEditor>(nullptr, QFont(QStringLiteral("Monospace"), 10), true, true,
                                                Theme::defaultSyntaxStyles(0), QStringLiteral("#00ff00"), true, true);
    editor->resize(600, 300);
    editor->setText(text);
    editor->show();
    return editor;
}

} // namespace

class TestSearchResultsView : public QObject
{
    Q_OBJECT
private slots:
    // With a single file the hits hang directly below the run, without a file item in between.
    void oneFileRun()
    {
        OrvanViewSearchResults view;
        SearchFileResult file = fileResult("/src/main.bas", {hit(0, 0, "a = key"), hit(4, 2, "key"), hit(9, 1, "x key")}, 2);
        file.tooManyHits = true;
        view.addSearchRun(resultSet("key", {file}));
        QCOMPARE(view.topLevelItemCount(), 1);
        QTreeWidgetItem *run = view.topLevelItem(0);
        QCOMPARE(run->text(0), QStringLiteral("Search \"key\": 3 hit(s) in main.bas   (13:04:05)"));
        QCOMPARE(run->toolTip(0), run->text(0));
        QCOMPARE(texts(run), (QStringList{"Line 1:  a = key", "Line 5:  key", "Line 10:  x key",
                                          "- too many hits, search stopped"}));
        QCOMPARE(run->child(1)->toolTip(0), QStringLiteral("/src/main.bas"));
        QVERIFY(run->isExpanded());
        QCOMPARE(view.currentItem(), run);

        QSignalSpy go(&view, &OrvanViewSearchResults::signalGoToHit);
        view.slotItemDoubleClicked(run->child(1), 0);
        QCOMPARE(go.count(), 1);
        QCOMPARE(go.first(), (QList<QVariant>{"/src/main.bas", 2, 4, 2, 3}));
        // The run item and the closing note stand for no hit, so neither the key nor the double
        // click may add a signal: the count stays at 1.
        for (QTreeWidgetItem *item : {run, run->child(3)}) {
            view.setCurrentItem(item);
            QTest::keyClick(&view, Qt::Key_Return);
            view.slotItemDoubleClicked(item, 0);
        }
        QCOMPARE(go.count(), 1);
        view.setCurrentItem(run->child(2));
        // Qt has separate codes for the main Return key and the keypad's Enter key, so each is
        // pressed once on a hit.
        QTest::keyClick(&view, Qt::Key_Enter);
        QCOMPARE(go.count(), 2);
        QCOMPARE(go.last().at(2).toInt(), 9);
    }

    // The searched text and the names of files that look like markup read as written in the tips.
    void markupInTipsReadsAsWritten()
    {
        OrvanViewSearchResults view;
        const QString marked = QStringLiteral("/src/<font size=7 color=red>FLASH ERASED<font size=1>.bas");
        view.addSearchRun(resultSet("<b>key</b>", {fileResult(marked, {hit(0, 0, "<b>key</b>")}),
                                                   fileResult("/src/a.bas", {hit(3, 1, "key")})}));
        QTreeWidgetItem *run = view.topLevelItem(0);
        // The tip is compared by what a reader sees, because the stored string may differ from the
        // shown one when the text looks like markup.
        QCOMPARE(shownText(run->toolTip(0)), run->text(0));
        QCOMPARE(run->childCount(), 2);
        // Two files give the run a file level, so the tip is checked on the file item and on the
        // hit below it.
        QCOMPARE(shownText(run->child(0)->toolTip(0)), marked);
        QCOMPARE(shownText(run->child(0)->child(0)->toolTip(0)), marked);
        // A tip that cannot pass for markup stays as it was.
        QCOMPARE(run->child(1)->toolTip(0), QStringLiteral("/src/a.bas"));
    }

    // Five files go in. The unreadable one is left out of the total, which gives 4, and two of
    // these have hits: 2 in a.bas and 1 in b.bas make the 3 in the caption. Files without hits get
    // no item, and unreadable ones are summed up in a closing note.
    void severalFilesCancelledAndUnreadable()
    {
        OrvanViewSearchResults view;
        SearchFileResult unreadable = fileResult("/src/locked.bas", {});
        unreadable.unreadable = true;
        SearchFileResult many = fileResult("/src/b.bas", {hit(1, 0, "key")});
        many.tooManyHits = true;
        SearchResultSet set = resultSet("key", {fileResult("/src/a.bas", {hit(0, 0, "key"), hit(3, 1, " key")}),
                                                fileResult("/src/empty.bas", {}), unreadable, many,
                                                fileResult("/src/c.bas", {})});
        set.cancelled = true;
        view.addSearchRun(set);
        QTreeWidgetItem *run = view.topLevelItem(0);
        QCOMPARE(run->text(0), QStringLiteral("Search \"key\": 3 hit(s) in 2 of 4 file(s)   (13:04:05)   - canceled"));
        QCOMPARE(texts(run), (QStringList{"a.bas: 2 hit(s)", "b.bas: 1 hit(s)   - too many hits, search stopped",
                                          "- 1 file(s) could not be read"}));
        QCOMPARE(run->child(0)->toolTip(0), QStringLiteral("/src/a.bas"));
        QCOMPARE(texts(run->child(0)), (QStringList{"Line 1:  key", "Line 4:   key"}));
    }

    void keepsTenRunsAndRemovesSelected()
    {
        OrvanViewSearchResults view;
        for (int i = 0; i < 11; ++i)
            view.addSearchRun(resultSet(QString::number(i), {fileResult("/f.bas", {hit(0, 0, "x")}),
                                                             fileResult("/g.bas", {hit(1, 0, "y")})}));
        // Eleven runs named 0 to 10 were added and the newest stands on top, so run 0 has dropped
        // out, run 10 is at index 0 and run 1 at index 9.
        QCOMPARE(view.topLevelItemCount(), 10);
        QVERIFY(view.topLevelItem(0)->text(0).startsWith("Search \"10\""));
        QVERIFY(view.topLevelItem(9)->text(0).startsWith("Search \"1\""));
        QVERIFY(!view.topLevelItem(1)->isExpanded());

        QTreeWidgetItem *run = view.topLevelItem(2);
        // A new run becomes the current item, so the selection is emptied first to copy just the
        // two items chosen next.
        view.clearSelection();
        run->child(0)->setSelected(true);
        run->child(1)->child(0)->setSelected(true);
        view.slotCopySelection();
        // Each selected item gives one line in tree order; the parent of the selected hit is not
        // selected and so is not copied.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("f.bas: 1 hit(s)\nLine 2:  y"));
        // Selected children are enough to remove their whole run. Both lie in run 8, so a single
        // run goes and run 7 moves up to index 2.
        view.slotRemoveSelectedRun();
        QCOMPARE(view.topLevelItemCount(), 9);
        QVERIFY(view.topLevelItem(2)->text(0).startsWith("Search \"7\""));

        view.clearSelection();
        // NoUpdate changes the current item without selecting it. With an empty selection the
        // removal goes by the current item, so run 10 disappears and run 9 is on top.
        view.setCurrentItem(view.topLevelItem(0)->child(0), 0, QItemSelectionModel::NoUpdate);
        view.clearSelection();
        view.slotRemoveSelectedRun();
        QCOMPARE(view.topLevelItemCount(), 8);
        QVERIFY(view.topLevelItem(0)->text(0).startsWith("Search \"9\""));
        QApplication::clipboard()->setText("kept");
        // Copying without a selection must leave the clipboard as it was.
        view.slotCopySelection();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        view.slotClearAll();
        QCOMPARE(view.topLevelItemCount(), 0);
        // Removing from an empty view must be harmless.
        view.slotRemoveSelectedRun();
    }

    // A find-all hit behind umlauts and a character outside the basic plane selects exactly
    // the found text in the editor; positions also convert back.
    void goingToHitSelectsIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::newRow("ascii") << "x\nabc key end\n"
                               << "key";
        // The literals are split before the "e" because a hex escape takes in every hex digit that
        // follows. Each umlaut is two bytes in UTF-8, so byte and character offsets differ ahead
        // of the hit.
        QTest::newRow("umlauts before") << QString::fromUtf8("x\n\xc3\xa4\xc3\xb6\xc3\xbc = gr\xc3\xbc\xc3\x9f"
                                                             "e\n")
                                        << QString::fromUtf8("gr\xc3\xbc\xc3\x9f"
                                                             "e");
        // The first character of the second line is one code point, but two UTF-16 units and four
        // UTF-8 bytes, so mixing up the units would shift the selection. The line ends here are CR
        // LF.
        QTest::newRow("outside the basic plane") << QString::fromUtf8("x\r\n\xf0\x9d\x84\x9e \xc3\xa9 key\r\n") << "key";
    }
    void goingToHitSelectsIt()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        SearchEngine engine;
        // The spy must exist before slotSearch runs: the result is read right after the call,
        // without waiting for the signal.
        QSignalSpy finished(&engine, &SearchEngine::signalFinished);
        SearchRequest request;
        request.runId = 1;
        request.expression = word;
        request.files = {SearchFile{"/src/a.bas", text, 0, true}};
        engine.slotSearch(request);
        const SearchResultSet result = finished.first().first().value<SearchResultSet>();
        QCOMPARE(result.hitCount(), 1);

        OrvanViewSearchResults view;
        view.addSearchRun(result);
        auto editor = makeEditor(text);
        // The editor is the context object, so the connection ends with it. Being declared after
        // the view, it is also destroyed first.
        connect(&view, &OrvanViewSearchResults::signalGoToHit, editor.get(),
                [&](QString, int, int line, int index, int length) {
                    SearchPosition::selectHit(*editor, line, index, length);
                });
        view.slotItemDoubleClicked(view.topLevelItem(0)->child(0), 0);
        QCOMPARE(editor->selectedText(), word);
        // Starting at -1 makes outputs that were never written fail the comparison with the hit.
        int line = -1, index = -1;
        SearchPosition::searchLineIndex(*editor, editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                                        line, index);
        QCOMPARE(line, result.files[0].hits[0].line);
        QCOMPARE(index, result.files[0].hits[0].index);
    }

    void hitBeyondTheTextIsLimited()
    {
        auto editor = makeEditor(QString::fromUtf8("\xc3\xa4"
                                                   "bc\r\nlast"));
        // The length is cut at the end of the line, before CR LF: 50 characters from index 1 leave
        // "bc".
        SearchPosition::selectHit(*editor, 0, 1, 50);
        QCOMPARE(editor->selectedText(), QStringLiteral("bc"));
        // A line past the end becomes the last line, so index 2 in "last" selects "st"; below, a
        // negative line and index both become 0.
        SearchPosition::selectHit(*editor, 9, 2, 5);
        QCOMPARE(editor->selectedText(), QStringLiteral("st"));
        SearchPosition::selectHit(*editor, -3, -2, 1);
        QCOMPARE(editor->selectedText(), QString::fromUtf8("\xc3\xa4"));
        QCOMPARE(SearchPosition::editorPosition(*editor, 1, 99), long(editor->length()));
    }

    void replaceAllNeverLoops_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::newRow("contains the expression") << "key a key\nkey"
                                                 << "key"
                                                 << "[key]"
                                                 << "[key] a [key]\n[key]" << 3;
        // Each "a" of the original text is replaced once, giving 2 replacements and "aaaa". A
        // search that looked at its own replacements again would never end.
        QTest::newRow("doubles it") << "aa"
                                    << "a"
                                    << "aa"
                                    << "aaaa" << 2;
        QTest::newRow("removes it") << "xkeyx"
                                    << "key"
                                    << ""
                                    << "xx" << 1;
        QTest::newRow("none") << "abc"
                              << "key"
                              << "k"
                              << "abc" << 0;
    }
    void replaceAllNeverLoops()
    {
        QFETCH(QString, text);
        QFETCH(QString, expression);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QFETCH(int, count);
        auto editor = makeEditor(text);
        // In the first row the cursor lands inside the last "key", yet all 3 matches must be
        // replaced, so the work may not start at the cursor.
        editor->setCursorPosition(1, 2);
        QCOMPARE(replaceAllInEditor(editor.get(), expression, replacement, false, false), count);
        QCOMPARE(editor->text(), result);
        QVERIFY(!editor->hasSelectedText());
        if (count > 0) {
            // One undo brings back the whole text, so all replacements have to form a single undo
            // step.
            editor->undo();
            QCOMPARE(editor->text(), text);
        }
        QCOMPARE(replaceAllInEditor(nullptr, expression, replacement, false, false), 0);
    }
};

QTEST_MAIN(TestSearchResultsView)
#include "tst_searchresultsview.moc"
