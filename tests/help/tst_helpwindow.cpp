/*
 * Drives the help viewer the way a user or a calling program would and checks which page, tab and
 * list entries it ends up showing. A Viewer bundles one OrvanHelp window with the pipe that serves
 * as its standard input and with the child widgets, which are found by object name. Tests start it
 * with a keyword, call showKeyword, write lines to the pipe or operate the widgets, then poll with
 * waitFor until the expected address has loaded before they look at tabs and lists. The fixture
 * help set is written once, before the first test, and shared by the tests that name programDir.
 */
#include "HelpFixture.h"
#include "TestPipe.h"
#include "TestTimeouts.h"
#include "help/HelpPageUrl.h"
#include "help/OrvanHelp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

// One viewer on the fixture help set, its standard input a pipe.
struct Viewer
{
    // Declared before window because the constructor passes input.readFd to it. Members are
    // destroyed in reverse order, so the pipe also outlives the window that reads from it.
    TestPipe input;
    std::unique_ptr<OrvanHelp> window;
    QWebEngineView *view = nullptr;
    QTabWidget *tabs = nullptr;
    QListWidget *index = nullptr;
    QListWidget *search = nullptr;
    QTreeWidget *tree = nullptr;
    // Watches a widget owned by window and is declared after it, so the spy goes first when a
    // Viewer is destroyed.
    std::unique_ptr<QSignalSpy> finished;

    // A null keyword stands for a start without one. Both arguments go straight to OrvanHelp, so
    // the first page is already requested by the time the body runs.
    Viewer(const QString &programDir, const QString &keyword = QString())
        : window(new OrvanHelp(keyword, nullptr, programDir, input.readFd))
    {
        // The object names are the contract with the window's form: findChild returns null for a
        // renamed widget, and the tests use these pointers unchecked.
        view = window->findChild<QWebEngineView *>("webEngineView");
        tabs = window->findChild<QTabWidget *>("tabWidget");
        index = window->findChild<QListWidget *>("listWidgetIndex");
        search = window->findChild<QListWidget *>("listWidgetSearch");
        tree = window->findChild<QTreeWidget *>("treeContents");
        // Attached before any test runs the event loop, because waitFor insists on at least one
        // finished load recorded here.
        finished.reset(new QSignalSpy(view, &QWebEngineView::loadFinished));
        window->show();
    }

    // Waits until the view shows url and, for a page that exists, its document has loaded from there.
    bool waitFor(const QUrl &url, bool pageExists = true)
    {
        // The spy is never cleared, so it only holds back the wait for the first load. For later
        // pages view->url() may already name the new address while the old document is still in
        // place, so location.href is asked from inside the document as well. It reports the
        // encoded form, hence FullyEncoded: "a b.html" has to be compared as "a%20b.html". With
        // pageExists false the document is not asked, since no page can have loaded from there.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < scaledTimeout(30000)) {
            if (view->url() == url && !finished->isEmpty()
                && (!pageExists || evaluate("location.href").toString() == url.toString(QUrl::FullyEncoded)))
                return true;
            // Runs the event loop between two looks; without it neither the load nor its signals
            // would make progress.
            QTest::qWait(20);
        }
        // The caller's QVERIFY reports only that the wait failed, so the two addresses are logged
        // here.
        qWarning() << "view shows" << view->url() << "wanted" << url;
        return false;
    }

    // Texts in row order, so that a comparison checks the sorting as well as the contents.
    QStringList items(QListWidget *list) const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    }

    // Turns the asynchronous runJavaScript into a plain call: the callback stores the value and
    // sets done while qWait runs the event loop. If no answer comes in time the result is an
    // invalid QVariant, which reads as an empty string or as 0 in the callers' comparisons.
    QVariant evaluate(const QString &script)
    {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < scaledTimeout(30000))
            QTest::qWait(10);
        return result;
    }
};

} // namespace

// Each slot ending in _data fills the table for the test of the same name, which runs once per row
// and fetches the columns by their names. A column renamed in one place must be renamed in the
// other.
class TestHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startPage_data();
    void startPage();
    void keywordLoadsPageAndSelectsIndexItem_data();
    void keywordLoadsPageAndSelectsIndexItem();
    void filteredKeywordLoadsPageOnly();
    void indexFilter_data();
    void indexFilter();
    void anchorScrollsToTarget();
    void missingPageLeavesViewerUsable();
    void keywordsFromStandardInput_data();
    void keywordsFromStandardInput();
    void contentsTreeAndSearchList();
    void printsToPdf();
    void cancelledPrintPrintsNothing();
    void withoutFilesViewerStillStarts();
    void closingDoesNotWaitForInput();
    void ourHelpSet_data();
    void ourHelpSet();

private:
    QTemporaryDir dir;
    QString programDir;
};

void TestHelpWindow::initTestCase()
{
    // Qt Test calls this once before the other slots and skips them all if it fails, so no test
    // runs against a half-made fixture.
    QVERIFY(dir.isValid());
    // A folder below dir, so that the PDF files of the print tests land beside the help set and
    // not in it.
    programDir = dir.filePath("prog");
    writeHelpFixture(programDir);
}

void TestHelpWindow::startPage_data()
{
    // Each row is a keyword without a page of its own, from none at all to one outside ASCII; all
    // must end on the start page.
    QTest::addColumn<QString>("keyword");
    QTest::newRow("no keyword") << QString();
    QTest::newRow("unknown keyword") << "NOSUCHWORD";
    QTest::newRow("keyword with spaces") << "PRINT GET";
    QTest::newRow("non-ASCII keyword") << QString::fromUtf8("\xc3\xa4\xc3\xb6\xe2\x82\xac");
}

void TestHelpWindow::startPage()
{
    QFETCH(QString, keyword);
    Viewer viewer(programDir, keyword);
    // Leaves the contents tab on purpose: only then does index 0 at the end show that showKeyword
    // switched back to it.
    viewer.tabs->setCurrentIndex(2);
    viewer.window->showKeyword(keyword);
    QVERIFY(viewer.waitFor(helpStartPageUrl(programDir)));
    QCOMPARE(viewer.tabs->currentIndex(), 0);
}

void TestHelpWindow::keywordLoadsPageAndSelectsIndexItem_data()
{
    // The typed keyword differs in case from the index item in each row, so the lookup has to
    // ignore case. The page is relative to programDir.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("item");
    QTest::newRow("lower case") << "print"
                                << "help/print.html"
                                << "PRINT";
    QTest::newRow("drivers file") << "Put"
                                  << "help/drv/get.html"
                                  << "PUT";
    // The page column holds the real file name with its space, since QUrl::fromLocalFile takes a
    // path and does the escaping itself.
    QTest::newRow("percent escape in reference") << "pct"
                                                 << "help/a b.html"
                                                 << "PCT";
}

void TestHelpWindow::keywordLoadsPageAndSelectsIndexItem()
{
    QFETCH(QString, keyword);
    QFETCH(QString, page);
    QFETCH(QString, item);
    Viewer viewer(programDir, keyword);
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/" + page)));
    // Tab 1 is the index. A keyword that is found opens it, whereas an unknown one leads to tab 0.
    QCOMPARE(viewer.tabs->currentIndex(), 1);
    // Checked on its own because currentItem() is null when nothing is selected, and the next line
    // would dereference it.
    QVERIFY(viewer.index->currentItem());
    QCOMPARE(viewer.index->currentItem()->text(), item);
}

void TestHelpWindow::filteredKeywordLoadsPageOnly()
{
    // Shows what happens when the keyword's item is hidden by the index filter: the page still
    // loads, but neither the tab nor the selection moves.
    Viewer viewer(programDir);
    QVERIFY(viewer.waitFor(helpStartPageUrl(programDir)));
    viewer.tabs->setCurrentIndex(1);
    // Typing "get" leaves GET as the only row, so PRINT is known to the viewer but has no row that
    // could be selected.
    QTest::keyClicks(viewer.window->findChild<QLineEdit *>("lineEditIndexFilter"), "get");
    QCOMPARE(viewer.items(viewer.index), QStringList{"GET"});
    viewer.index->setCurrentRow(0);
    // A tab that showKeyword chooses in neither of its other cases, 0 for unknown and 1 for found,
    // so staying on 2 means it was left alone.
    viewer.tabs->setCurrentIndex(2);

    viewer.window->showKeyword("print");
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/help/print.html")));
    QCOMPARE(viewer.tabs->currentIndex(), 2);
    QCOMPARE(viewer.index->currentItem()->text(), QString("GET"));
}

void TestHelpWindow::indexFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // The complete index of the fixture in its sorted order; the count of 8 at the end of
    // indexFilter is the length of this list.
    const QStringList all{"BOTTOM", "GET", "MISSING", "PCT", "PRINT", "PRINTSPECIAL", "PRONT", "PUT"};
    // Patterns match anywhere in the name and ignore case: "pR?nT" finds PRINT and PRONT, and also
    // PRINTSPECIAL, where it covers only the beginning.
    QTest::newRow("question mark, any case") << "pR?nT" << QStringList{"PRINT", "PRINTSPECIAL", "PRONT"};
    QTest::newRow("asterisk") << "*" << all;
    QTest::newRow("inner match") << "ott" << QStringList{"BOTTOM"};
    QTest::newRow("set") << "P[UC]" << QStringList{"PCT", "PUT"};
    QTest::newRow("no match") << "xyz" << QStringList();
    // A pattern that is not well formed yields an empty list, not the full one.
    QTest::newRow("unclosed bracket") << "[" << QStringList();
}

void TestHelpWindow::indexFilter()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Viewer viewer(programDir);
    auto *filter = viewer.window->findChild<QLineEdit *>("lineEditIndexFilter");
    QTest::keyClicks(filter, typed);
    QCOMPARE(viewer.items(viewer.index), shown);

    // setText does not count as typing: QLineEdit emits textEdited only for the user's own edits,
    // and the list has to stay as the typed pattern left it.
    filter->setText("zzz");
    QCOMPARE(viewer.items(viewer.index), shown);
    filter->clear();
    // clear() is no typing either, so the list is still the old one here. A key press followed by
    // Backspace empties the field through real edits; Backspace alone would change nothing in a
    // field that is already empty.
    QTest::keyClicks(filter, "x");
    QTest::keyClick(filter, Qt::Key_Backspace);
    QCOMPARE(viewer.index->count(), 8);
}

void TestHelpWindow::anchorScrollsToTarget()
{
    Viewer viewer(programDir, "bottom");
    // The keyword's reference carries a fragment, and waitFor compares the whole address, so
    // "#bottom" must survive in both the view and the document.
    QUrl url = QUrl::fromLocalFile(programDir + "/help/get.html");
    url.setFragment("bottom");
    QVERIFY(viewer.waitFor(url));
    // Scrolling may follow the load, so the position is polled. The distance of more than 1000
    // pixels tells a jump to the anchor from a page left at its top.
    QTRY_VERIFY_WITH_TIMEOUT(viewer.evaluate("window.scrollY").toDouble() > 1000, scaledTimeout(30000));
}

void TestHelpWindow::missingPageLeavesViewerUsable()
{
    Viewer viewer(programDir, "missing");
    // Only the address can be waited for, as there is no document at nothere.html to ask for its
    // location.
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/help/nothere.html"), false));
    viewer.window->showKeyword("GET");
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/help/get.html")));
    // The title comes out of the document itself, which shows that the page was really rendered
    // after the failed one.
    QCOMPARE(viewer.evaluate("document.title").toString(), QString("Get"));
}

void TestHelpWindow::keywordsFromStandardInput_data()
{
    // The bytes go into the pipe in one call of write. A line is a request even when it is empty
    // or blank, and then leads to help/index.html; of several lines the last one decides the page.
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("page");
    QTest::newRow("keyword line") << QByteArray("get\r\n") << "help/get.html";
    QTest::newRow("blank line") << QByteArray("  \t\n") << "help/index.html";
    QTest::newRow("empty line") << QByteArray("\n") << "help/index.html";
    QTest::newRow("two lines in one read, the last one shows") << QByteArray("PRINT\nGET\n") << "help/get.html";
    QTest::newRow("two CR LF lines") << QByteArray("PRINT\r\nGET\r\n") << "help/get.html";
    QTest::newRow("empty line last") << QByteArray("GET\n\n") << "help/index.html";
    // The length is given because QByteArray would otherwise stop at the zero byte: three letters,
    // the zero, five letters and the line feed make 10.
    QTest::newRow("text after a zero byte is ignored") << QByteArray("GET\0PRINT\n", 10) << "help/get.html";
}

void TestHelpWindow::keywordsFromStandardInput()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, page);
    // Starts on a page that no row expects. Starting on get.html or index.html could let waitFor
    // succeed before the input had any effect.
    Viewer viewer(programDir, "pront");
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/help/pront.html")));
    viewer.input.write(written);
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/" + page)));
}

void TestHelpWindow::contentsTreeAndSearchList()
{
    Viewer viewer(programDir);
    // Two top-level nodes, the first with two children, give the four rows of the search list
    // below.
    QCOMPARE(viewer.tree->topLevelItemCount(), 2);
    QTreeWidgetItem *start = viewer.tree->topLevelItem(0);
    QCOMPARE(start->childCount(), 2);
    // Column 1 of a tree item carries the page reference, relative to the program folder.
    QCOMPARE(start->child(1)->text(1), QString("help/pront.html"));
    QCOMPARE(viewer.items(viewer.search), (QStringList{"Start", "Print", "Same", "Same"}));

    // An item under a collapsed parent has an empty visualItemRect, so the click below would miss
    // it without this.
    viewer.tree->expandAll();
    // Item views receive their mouse events on the viewport, and visualItemRect uses its
    // coordinates too.
    QTest::mouseClick(viewer.tree->viewport(), Qt::LeftButton, {},
                      viewer.tree->visualItemRect(start->child(0)).center());
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/help/print.html")));
    QCOMPARE(viewer.tabs->currentIndex(), 0);

    // Both "Same" entries of the search list lead to the later node's page.
    viewer.tabs->setCurrentIndex(2);
    // The signal is emitted directly, so this checks the viewer's reaction and not the list's own
    // handling of mouse or keys. Row 2 is the first of the two "Same" entries.
    emit viewer.search->itemActivated(viewer.search->item(2));
    QUrl later = QUrl::fromLocalFile(programDir + "/help/get.html");
    later.setFragment("bottom");
    QVERIFY(viewer.waitFor(later));
    QCOMPARE(viewer.tabs->currentIndex(), 2);

    auto *searchFilter = viewer.window->findChild<QLineEdit *>("lineEditSearch");
    // The same kind of pattern as in the index: "s*t" fits Start, while Print has no s and Same
    // has no t.
    QTest::keyClicks(searchFilter, "s*t");
    QCOMPARE(viewer.items(viewer.search), QStringList{"Start"});
}

void TestHelpWindow::printsToPdf()
{
    Viewer viewer(programDir, "print");
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/help/print.html")));
    const QString pdf = dir.filePath("page.pdf");
    // Stands in for the print dialog, which would otherwise wait for a user. Returning true means
    // the dialog was accepted, with the output redirected to a file.
    viewer.window->setPrintDialogRunner([&](QPrinter *printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    // The slot is called by its name through the meta-object system, so renaming slotPrint breaks
    // this test at run time and not when it is compiled.
    QMetaObject::invokeMethod(viewer.window.get(), "slotPrint");
    // The file is written some time after the slot returns. The macro evaluates its expression
    // anew each time, so every look uses a fresh QFileInfo and not a remembered size.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 500, scaledTimeout(180000));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
}

void TestHelpWindow::cancelledPrintPrintsNothing()
{
    Viewer viewer(programDir, "print");
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/help/print.html")));
    const QString pdf = dir.filePath("cancelled.pdf");
    bool asked = false;
    viewer.window->setPrintDialogRunner([&](QPrinter *printer) {
        // The printer is set up just as for a successful print, so a viewer that ignored the false
        // below would leave a file behind.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        asked = true;
        return false;
    });
    QMetaObject::invokeMethod(viewer.window.get(), "slotPrint");
    // Without this check the test would also pass if slotPrint did nothing at all. It holds right
    // after the call because the runner is called before slotPrint returns.
    QVERIFY(asked);
    viewer.window->showKeyword("GET");
    // Loading another page keeps the event loop running for a while, which gives an unwanted print
    // the chance to show itself, and proves that the viewer still answers.
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(programDir + "/help/get.html")));
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestHelpWindow::withoutFilesViewerStillStarts()
{
    // An existing but empty folder: no index, no contents and no start page. Even a keyword the
    // fixture knows must then fall back to the start address.
    QTemporaryDir empty;
    Viewer viewer(empty.path(), "print");
    QVERIFY(viewer.waitFor(helpStartPageUrl(empty.path()), false));
    QCOMPARE(viewer.tabs->currentIndex(), 0);
    QCOMPARE(viewer.index->count(), 0);
    QCOMPARE(viewer.search->count(), 0);
    QCOMPARE(viewer.tree->topLevelItemCount(), 0);
}

void TestHelpWindow::closingDoesNotWaitForInput()
{
    Viewer viewer(programDir);
    QVERIFY(viewer.waitFor(helpStartPageUrl(programDir)));
    // Nothing was written and the pipe's writing end is still open, so a read in progress gets
    // neither data nor an end of input and has to be broken off by the viewer.
    QElapsedTimer timer;
    timer.start();
    viewer.window->close();
    // Destroyed explicitly so that the time includes the destructor. From here on view and the
    // other widget pointers of the Viewer are no longer valid.
    viewer.window.reset();
    QVERIFY2(timer.elapsed() < 2000, "closing the viewer waited for standard input");
}

void TestHelpWindow::ourHelpSet_data()
{
    // These rows run on the help set in ORVAN_PROGRAM_DIR and not on the fixture, so they depend
    // on its real pages and their titles.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("statement") << "for"
                               << "help/keywords/for.html"
                               << "FOR";
    QTest::newRow("device keyword") << "Print"
                                    << "help/keywords/print.html"
                                    << "PRINT";
    QTest::newRow("unknown") << "nosuchword"
                             << "help/index.html"
                             << "Orvan-BASIC help";
}

void TestHelpWindow::ourHelpSet()
{
    QFETCH(QString, keyword);
    QFETCH(QString, page);
    QFETCH(QString, title);
    // Two string literals joined at compile time. The pages have "help/" in front once more, so
    // they lie in help/help below the program directory.
    const QString viewerDir = ORVAN_PROGRAM_DIR "/help";
    Viewer viewer(viewerDir, keyword);
    QVERIFY(viewer.waitFor(QUrl::fromLocalFile(viewerDir + "/" + page)));
    QCOMPARE(viewer.evaluate("document.title").toString(), title);
    QVERIFY(viewer.tree->topLevelItemCount() > 0);
    // The search list may hold more than the index, never less.
    QVERIFY(viewer.search->count() >= viewer.index->count());
}

int main(int argc, char *argv[])
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute only works if it is set before
    // the application object exists. QTEST_MAIN leaves no room for that, hence a main of its own.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TestHelpWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpwindow.moc"
