// Mouse events go through the window system layer, as a person's would: moves carry the held
// button and leave the window, a second press makes a double click.
#define QTEST_QPA_MOUSE_HANDLING

#include "TestTimeouts.h"
#include "app/theme/Theme.h"
#include "views/OrvanViewCompileLog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Holds copies of an action's state instead of a pointer to it, so the entries can still be
// checked after the menu has closed and its actions are gone.
struct MenuEntry
{
    QString text;
    bool enabled;
    bool isMenu;
};

// What the next popup menu showed, read while it was open, with its submenu's entries
// after a "/" ("Copy/Copy message"). The menu is closed afterwards, or an entry is triggered.
struct MenuCapture
{
    QList<MenuEntry> entries;

    // The first entry with this text decides. A missing entry gives false whatever state was asked
    // for, so has("Copy", false) proves that the entry is there and disabled, not merely absent.
    bool has(const QString &text, bool enabled) const
    {
        for (const MenuEntry &e : entries) {
            if (e.text == text)
                return e.enabled == enabled;
        }
        return false;
    }
};

// Call this before the code that opens the menu: the tests read the capture straight after the
// opening call returns, so the menu has to be read and closed from a timer while that call is
// still running. The capture is held by pointer and must outlive the wait for the menu. Entries
// are appended, so each menu needs a capture of its own.
void captureNextMenu(MenuCapture *capture, const QString &trigger = QString())
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, capture, trigger] {
        // Null while no popup is open, and also when the popup is something other than a QMenu.
        // The timer then keeps running and looks again 10 ms later.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the menu is touched, so that a tick during close or trigger cannot read
        // the menu twice. Deletion is deferred because this code runs inside the timer's own
        // signal.
        timer->stop();
        timer->deleteLater();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            capture->entries.append({action->text(), action->isEnabled(), action->menu() != nullptr});
            if (action->text() == trigger)
                chosen = action;
            if (action->menu()) {
                for (QAction *inner : action->menu()->actions()) {
                    // An inner entry carries its parent's text, so "Copy/Copy message" can be
                    // checked or triggered without being mixed up with a top-level entry of the
                    // same name. One level of submenus is read.
                    const QString path = action->text() + QLatin1Char('/') + inner->text();
                    capture->entries.append({path, inner->isEnabled(), false});
                    if (path == trigger)
                        chosen = inner;
                }
            }
        }
        // The popup goes first, then the action runs within the same tick. Its effect on the
        // clipboard or the selection can therefore be checked once the menu call has returned.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    timer->start();
}

} // namespace

// The compile log alone: rows, selection by mouse, copying, the context menu, following the end,
// and the band colours.
class TestOrvanViewCompileLog : public QObject
{
    Q_OBJECT
private:
    // Owns the view through the parent link, so deleting the window deletes both.
    QWidget *m_window = nullptr;
    OrvanViewCompileLog *m_view = nullptr;

    // Has to agree with the height the view gives its rows. Each mouse position and each expected
    // scroll value below is derived from it, so a change of the row padding in the view must be
    // repeated here.
    int rowHeight() const { return QFontMetrics(m_view->font()).height() + 5; }
    // Counts whole rows; the division drops a row that is partly cut off at the bottom.
    int visibleRows() const { return m_view->viewport()->height() / rowHeight(); }

    // The middle of a row on screen, in viewport coordinates.
    QPoint rowPoint(int row) const
    {
        // The scroll bar counts in rows, not pixels. With rows 20 pixels high, row 3 is at y = 3 *
        // 20 + 10 = 70 when unscrolled and at y = 30 when scrolled by 2. A row past the last
        // message still gives a point, which the tests use to hit the empty area.
        return QPoint(40, (row - m_view->verticalScrollBar()->value()) * rowHeight() + rowHeight() / 2);
    }

    // Appends to what is already there, and the numbering starts at 0 again on each call. Row i
    // gets line i + 1, and the types cycle through 0, 1, 2.
    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            m_view->addMessage(QStringLiteral("message %1").arg(i), 6000 + i, QStringLiteral("/p/main.orv"), i + 1, i % 3);
    }

    QString copied()
    {
        // Emptied first, so that a shortcut that does nothing gives an empty string and not the
        // text of an earlier copy.
        QApplication::clipboard()->clear();
        // On the offscreen platform a closed popup can leave no window active, and a shortcut
        // reaches only the active window.
        QApplication::setActiveWindow(m_view->window());
        m_view->setFocus();
        QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text();
    }

    // Leaves the button held, which is what turns a following moveTo() into a drag. Pair it with
    // release().
    void press(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, modifiers, rowPoint(row));
    }

    void release(const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, modifiers, at);
    }

    void moveTo(const QPoint &at) { QTest::mouseMove(m_view->viewport(), at); }

private slots:
    // Qt Test runs this before each test function and again for each data row, so every case
    // starts with an empty log in a fresh window.
    void init()
    {
        // The theme is global and outlives the window. A failed check returns from bandColours()
        // before its last line, so the reset there is not enough for the tests that follow.
        Theme::setTheme(0);
        // The window leaves room below and above the view, so that a drag can leave it.
        m_window = new QWidget;
        m_window->resize(700, 700);
        m_view = new OrvanViewCompileLog;
        m_view->setParent(m_window);
        // The height comes from the view's font, so it is set after the parent, from which a font
        // can be inherited. With rows of 20 pixels the view spans y = 150 to 390, and the longest
        // drag, 200 pixels below it, still ends inside the 700 pixel window.
        m_view->setGeometry(0, 150, 600, 12 * rowHeight());
        m_window->show();
        // Mouse events sent through the window system layer need a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QApplication::setActiveWindow(m_window);
        m_view->setFocus();
        // Focus can arrive later through the event loop, hence the retry.
        QTRY_VERIFY(m_view->hasFocus());
    }

    // Also runs after a failed test, so a window is not left over to take the focus from the next
    // one.
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        m_view = nullptr;
    }

    // Covers the three columns of a copied line: line number, file name without its directory,
    // message. The number given as second argument is not part of the text.
    void copyWholeLinesIsTabSeparatedAndTrimmed()
    {
        m_view->addMessage(QStringLiteral("M"), 6001, QStringLiteral("C:\\p\\main.orv"), 12, 2);
        m_view->addMessage(QStringLiteral("N"), 0, QString(), -1, 3);
        m_view->addMessage(QStringLiteral("trailing blanks \t "), 0, QStringLiteral("/p/inc/lib.inc"), 0, 1);
        m_view->addMessage(QStringLiteral("not selected"), 0, QStringLiteral("/p/main.orv"), 4, 0);
        // Ctrl-click takes row 3 out of the full selection again, which leaves rows 0 to 2 and
        // shows that an unselected row is not copied.
        m_view->slotSelectAll();
        press(3, Qt::ControlModifier);
        release(rowPoint(3), Qt::ControlModifier);
        QCOMPARE(m_view->selectedRows(), QList<int>({0, 1, 2}));
        QCOMPARE(copied(), QStringLiteral("12\tmain.orv\tM\n\t\tN\n0\tlib.inc\ttrailing blanks"));

        MenuCapture menu;
        // Three rows are selected, so the entry has its plural name; with one row it is "Copy/Copy
        // message". The trailing blanks are trimmed here too.
        captureNextMenu(&menu, QStringLiteral("Copy/Copy messages"));
        QApplication::clipboard()->clear();
        m_view->slotProvideContextMenu(rowPoint(0));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("M\nN\ntrailing blanks"));
    }

    // Each step is a letter and a row: c click, C Ctrl-click, s Shift-click, S Ctrl-Shift-click,
    // r right click; "d3-7" presses on row 3, drags to row 7 and releases there.
    void mouseSelection_data()
    {
        // The log has 10 rows, 0 to 9, so a step naming row 11 hits the empty area below them. The
        // expected rows are in ascending order whatever the direction of the mouse.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("click") << QStringList{"c2"} << QList<int>{2};
        QTest::newRow("click elsewhere") << QStringList{"c2", "c4"} << QList<int>{4};
        QTest::newRow("ctrl adds") << QStringList{"c2", "C5", "C7"} << QList<int>{2, 5, 7};
        QTest::newRow("ctrl toggles off") << QStringList{"c2", "C5", "C2"} << QList<int>{5};
        QTest::newRow("shift down") << QStringList{"c2", "s5"} << QList<int>{2, 3, 4, 5};
        QTest::newRow("shift up") << QStringList{"c5", "s2"} << QList<int>{2, 3, 4, 5};
        // The anchor stays at row 5 through both Shift-clicks. The second range, 5 to 7, replaces
        // the first, 2 to 5, instead of being added to it.
        QTest::newRow("shift again from the anchor") << QStringList{"c5", "s2", "s7"} << QList<int>{5, 6, 7};
        // The Ctrl-click moves the anchor to row 6, and Ctrl-Shift keeps row 1, which lies outside
        // the new range.
        QTest::newRow("ctrl shift adds a range") << QStringList{"c1", "C6", "S8"} << QList<int>{1, 6, 7, 8};
        // Rows 1 to 8 are selected, then C4 takes row 4 out and makes it the anchor. The range 4
        // to 6 gets the state row 4 was left in, so rows 5 and 6 go as well.
        QTest::newRow("ctrl shift from a selected anchor removes")
            << QStringList{"c1", "s8", "C4", "S6"} << QList<int>{1, 2, 3, 7, 8};
        // The second C4 puts row 4 back, so the range 4 to 6 is selected and nothing is lost from
        // 1 to 8.
        QTest::newRow("ctrl shift from an unselected anchor adds")
            << QStringList{"c1", "s8", "C4", "C4", "S6"} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("drag down") << QStringList{"d1-4"} << QList<int>{1, 2, 3, 4};
        QTest::newRow("drag up") << QStringList{"d6-3"} << QList<int>{3, 4, 5, 6};
        // The end of the drag is held to the last row, 9, and no index beyond the log is reported.
        QTest::newRow("drag past the last row") << QStringList{"d7-11"} << QList<int>{7, 8, 9};
        QTest::newRow("press below the rows, drag up") << QStringList{"d11-8"} << QList<int>{8, 9};
        // A plain press on the empty area clears the selection.
        QTest::newRow("press below the rows") << QStringList{"c2", "c11"} << QList<int>{};
        QTest::newRow("right click outside the selection") << QStringList{"c2", "s4", "r7"} << QList<int>{7};
        QTest::newRow("right click on the selection keeps it") << QStringList{"c2", "s4", "r3"} << QList<int>{2, 3, 4};
    }

    void mouseSelection()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, selected);
        fill(10);
        for (const QString &step : steps) {
            const QChar kind = step.at(0);
            if (kind == QLatin1Char('d')) {
                // "d3-7" without its first letter splits into "3" and "7".
                const QStringList rows = step.mid(1).split(QLatin1Char('-'));
                press(rows.at(0).toInt());
                moveTo(rowPoint(rows.at(1).toInt()));
                release(rowPoint(rows.at(1).toInt()));
                continue;
            }
            const int row = step.mid(1).toInt();
            if (kind == QLatin1Char('r')) {
                MenuCapture menu;
                captureNextMenu(&menu);
                QTest::mouseClick(m_view->viewport(), Qt::RightButton, Qt::NoModifier, rowPoint(row));
                // The menu may open after mouseClick() has returned. Waiting here also keeps the
                // capture, which is local to this step, alive until the timer has filled it.
                QTRY_VERIFY(!menu.entries.isEmpty());
                continue;
            }
            // Starts without modifiers; "S" matches both conditions below and gets Ctrl and Shift
            // together, while "c" matches neither.
            Qt::KeyboardModifiers modifiers;
            if (kind == QLatin1Char('C') || kind == QLatin1Char('S'))
                modifiers |= Qt::ControlModifier;
            if (kind == QLatin1Char('s') || kind == QLatin1Char('S'))
                modifiers |= Qt::ShiftModifier;
            QTest::mouseClick(m_view->viewport(), Qt::LeftButton, modifiers, rowPoint(row));
        }
        QCOMPARE(m_view->selectedRows(), selected);
    }

    // Held beyond the edge, the view scrolls by 1, 2 or 3 rows every tick, depending on the
    // distance, and the selection follows the rows that come into view.
    void dragBeyondTheEdgeScrolls_data()
    {
        QTest::addColumn<bool>("below");
        // With a font 15 pixels high, the values 1, 4 and 10 give distances of 5, 20 and 50
        // pixels, one in each speed range.
        QTest::addColumn<int>("distanceInFontHeights"); // in thirds of the font height
        QTest::addColumn<int>("step");
        QTest::newRow("just below") << true << 1 << 1;
        QTest::newRow("below by more than a font height") << true << 4 << 2;
        QTest::newRow("far below") << true << 10 << 3;
        QTest::newRow("just above") << false << 1 << -1;
        QTest::newRow("far above") << false << 10 << -3;
    }

    void dragBeyondTheEdgeScrolls()
    {
        QFETCH(bool, below);
        QFETCH(int, distanceInFontHeights);
        QFETCH(int, step);
        // Enough rows that a few ticks, at most 3 rows each, do not reach either end, where a
        // shortened last step would break the check of equal steps.
        fill(100);
        QScrollBar *bar = m_view->verticalScrollBar();
        // Away from the end, or new rows would pull the view back to it.
        QTRY_VERIFY(bar->isVisible());
        bar->setValue(below ? 0 : 60);
        QCOMPARE(bar->value(), below ? 0 : 60);
        // The sixth row from the top, so the press lands inside the view: row 5 when dragging
        // down, row 65 when dragging up.
        const int start = bar->value() + 5;
        QList<int> values{bar->value()};
        connect(bar, &QScrollBar::valueChanged, m_view, [&values](int value) { values.append(value); });
        press(start);
        const int fontHeight = QFontMetrics(m_view->font()).height();
        const int distance = fontHeight * distanceInFontHeights / 3;
        const int y = below ? m_view->viewport()->height() + distance : -distance;
        moveTo(QPoint(40, y));
        // The list begins with the start position, so four values mean three ticks. The mouse does
        // not move in the meantime: the scrolling has to go on by itself.
        QTRY_VERIFY_WITH_TIMEOUT(values.size() >= 4, scaledTimeout(10000));
        // Ends the scrolling, so the position and the selection hold still for the checks.
        release(QPoint(40, y));
        for (int i = 1; i < values.size(); ++i)
            QCOMPARE(values.at(i) - values.at(i - 1), step);
        const QList<int> rows = m_view->selectedRows();
        // The selection must reach the outermost visible row. If 12 rows are visible and three
        // steps of 2 have scrolled to 6, the edge is 6 + 12 - 1 = 17 and rows 5 to 17 are
        // selected.
        const int edge = below ? bar->value() + visibleRows() - 1 : bar->value();
        QCOMPARE(rows.first(), below ? start : edge);
        QCOMPARE(rows.last(), below ? edge : start);
        // Together with the first and last row, the count shows that no row was skipped, even when
        // a tick scrolled by 3.
        QCOMPARE(rows.size(), rows.last() - rows.first() + 1);
    }

    // Scrolling stops at the last row, and so does the selection.
    void dragBeyondTheLastRowKeepsIndicesInside()
    {
        fill(40);
        QScrollBar *bar = m_view->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        bar->setValue(20);
        press(25);
        moveTo(QPoint(40, m_view->viewport()->height() + 200));
        // The maximum is the last position the view can scroll to, with row 39 at the bottom.
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() == bar->maximum(), scaledTimeout(10000));
        release(QPoint(40, m_view->viewport()->height() + 200));
        QCOMPARE(m_view->selectedRows().first(), 25);
        QCOMPARE(m_view->selectedRows().last(), 39);
        // Rows 25 to 39, both included: 39 - 25 + 1 = 15.
        QCOMPARE(m_view->selectedRows().size(), 15);
    }

    void followsTheEndUnlessScrolledAway()
    {
        QScrollBar *bar = m_view->verticalScrollBar();
        fill(30);
        // The value is the index of the top row. With 12 visible rows it is 30 - 12 = 18, which
        // puts row 29 at the bottom.
        QCOMPARE(bar->value(), 30 - visibleRows());
        QCOMPARE(bar->value(), bar->maximum());
        QTRY_VERIFY(bar->isVisible());

        // A click above the handle pages up: the user has left the end.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->width() + 2));
        QTRY_VERIFY(bar->value() < bar->maximum());
        const int away = bar->value();
        // The range grows with the new rows, but the position must stay where the user left it.
        fill(5);
        QCOMPARE(bar->value(), away);
        QCOMPARE(bar->maximum(), 35 - visibleRows());

        // Back at the end, new rows are followed again.
        const QPoint belowHandle(bar->width() / 2, bar->height() - bar->width() - 2);
        // One click moves by a page at most, so it is repeated until the end is reached. The limit
        // of 50 turns a bar that does not move into a failed check instead of an endless loop.
        for (int i = 0; i < 50 && bar->value() < bar->maximum(); ++i)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, belowHandle);
        QCOMPARE(bar->value(), bar->maximum());
        fill(3);
        // 30 + 5 + 3 rows have been added by now.
        QCOMPARE(bar->value(), 38 - visibleRows());
        QCOMPARE(bar->value(), bar->maximum());

        // A new compile follows its rows even when the old log was left scrolled up.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->width() + 2));
        QTRY_VERIFY(bar->value() < bar->maximum());
        // Clearing must also forget that the user had scrolled away; otherwise the 40 new rows
        // would not be followed.
        m_view->clear();
        fill(40);
        QCOMPARE(bar->value(), 40 - visibleRows());
    }

    void doubleClickShowsTheLine_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("shown"); // -2: nothing is emitted
        QTest::newRow("first line") << "/p/main.orv" << 1 << 0;
        QTest::newRow("line 12") << "/p/main.orv" << 12 << 11;
        QTest::newRow("line 0") << "/p/main.orv" << 0 << 0;
        QTest::newRow("no line") << "/p/main.orv" << -1 << 0;
        QTest::newRow("no file") << "" << 7 << -2;
        QTest::newRow("summary") << "" << -1 << -2;
    }

    void doubleClickShowsTheLine()
    {
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(int, shown);
        // Puts the row under test at index 1, with a different file and line above it, so a signal
        // that always reported the first row would be noticed.
        m_view->addMessage(QStringLiteral("before"), 0, QStringLiteral("/p/other.orv"), 3, 0);
        m_view->addMessage(QStringLiteral("the row"), 0, file, line, 2);
        QSignalSpy spy(m_view, &OrvanViewCompileLog::signalDoubleClick);
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
        if (shown == -2) {
            QCOMPARE(spy.size(), 0);
        } else {
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy.at(0).at(0).toString(), file);
            QCOMPARE(spy.at(0).at(1).toInt(), shown);
        }
        // A double click below the rows shows nothing.
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(5));
        // The count is unchanged from the check above, so the second double click added no signal.
        QCOMPARE(spy.size(), shown == -2 ? 0 : 1);
    }

    void contextMenu()
    {
        // With an empty log the entries are still listed, but disabled.
        MenuCapture empty;
        captureNextMenu(&empty);
        m_view->slotProvideContextMenu(rowPoint(0));
        QVERIFY(empty.has(QStringLiteral("Show in Editor"), false));
        QVERIFY(empty.has(QStringLiteral("Copy"), false));
        QVERIFY(empty.has(QStringLiteral("Select All"), false));

        m_view->addMessage(QStringLiteral("with file"), 0, QStringLiteral("/p/main.orv"), 3, 2);
        // A row without file and line, for which there is nothing to show in the editor.
        m_view->addMessage(QStringLiteral("Errors: 1 , Warnings: 0"), 0, QString(), -1, 3);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
        MenuCapture one;
        captureNextMenu(&one);
        m_view->slotProvideContextMenu(rowPoint(0));
        QVERIFY(one.has(QStringLiteral("Show in Editor"), true));
        QVERIFY(one.has(QStringLiteral("Copy/Copy whole line"), true));
        QVERIFY(one.has(QStringLiteral("Copy/Copy message"), true));
        QVERIFY(one.has(QStringLiteral("Select All"), true));

        // "Select All" from the menu, then a menu on the row without a file.
        MenuCapture all;
        captureNextMenu(&all, QStringLiteral("Select All"));
        m_view->slotProvideContextMenu(rowPoint(1));
        QCOMPARE(m_view->selectedRows(), QList<int>({0, 1}));
        MenuCapture two;
        captureNextMenu(&two);
        m_view->slotProvideContextMenu(rowPoint(1));
        // Row 0 is selected as well and has a file, but the menu was opened on row 1, which has
        // none.
        QVERIFY(two.has(QStringLiteral("Show in Editor"), false));
        QVERIFY(two.has(QStringLiteral("Copy/Copy whole lines"), true));
        QVERIFY(two.has(QStringLiteral("Copy/Copy messages"), true));

        // A menu opened with nothing selected leaves Ctrl+C working for the next selection.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(4));
        QVERIFY(m_view->selectedRows().isEmpty());
        MenuCapture none;
        captureNextMenu(&none);
        m_view->slotProvideContextMenu(rowPoint(4));
        QVERIFY(none.has(QStringLiteral("Copy"), false));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
        QCOMPARE(copied(), QStringLiteral("3\tmain.orv\twith file"));
    }

    void selectAllTakesEveryRowWhateverWasSelected()
    {
        fill(6);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
        // Leaves a selection with a gap, rows 1 and 3, which Ctrl+A has to replace by the full
        // range.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(3));
        QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_view->selectedRows(), QList<int>({0, 1, 2, 3, 4, 5}));
        m_view->clear();
        QVERIFY(m_view->selectedRows().isEmpty());
        // With nothing selected the shortcut puts nothing on the clipboard, which copied() has
        // emptied beforehand.
        QCOMPARE(copied(), QString());
    }

    // The columns are as wide as their widest text over all rows, also when that row has
    // scrolled out of view; a new compile starts narrow again.
    void columnsKeepTheirWidestText()
    {
        const QString longMessage(300, QLatin1Char('W'));
        // Becomes row 0, which the 50 rows that follow push out of view.
        m_view->addMessage(longMessage, 0, QStringLiteral("/p/main.orv"), 1, 2);
        fill(50);
        QScrollBar *horizontal = m_view->horizontalScrollBar();
        const QFontMetrics metrics(m_view->font());
        // Scroll range plus viewport width is the full width of the content, which must hold the
        // long message and the other columns.
        QVERIFY(horizontal->maximum() + m_view->viewport()->width() > metrics.horizontalAdvance(longMessage));
        const int wide = m_view->sizeHint().width();
        QVERIFY(wide > metrics.horizontalAdvance(longMessage));
        m_view->clear();
        fill(1);
        // Half of the long message is a margin wide enough for the short texts that remain, so the
        // check does not depend on exact column widths.
        QVERIFY(m_view->sizeHint().width() < wide - metrics.horizontalAdvance(longMessage) / 2);
        QCOMPARE(horizontal->maximum(), 0);
    }

    void messagesForFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        // Two files with the same name in different directories: the lookup has to compare paths,
        // not names.
        for (const char *name : {"main.orv", "sub/main.orv"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(m_view->messagesForFile(dir.filePath(QStringLiteral("main.orv"))).isEmpty());
        m_view->addMessage(QStringLiteral("a"), 0, dir.filePath(QStringLiteral("main.orv")), 3, 2);
        m_view->addMessage(QStringLiteral("b"), 0, dir.filePath(QStringLiteral("sub/main.orv")), 4, 1);
        m_view->addMessage(QStringLiteral("c"), 0, QString(), -1, 3);
        // Names the first file by a detour and in other case, and is expected to match it. Row "b"
        // is in another directory and row "c" has no file, so both stay out, and the matches keep
        // the order of the log.
        m_view->addMessage(QStringLiteral("d"), 0, dir.filePath(QStringLiteral("sub/../MAIN.orv")), 5, 1);
        const QList<CompileMessage> rows = m_view->messagesForFile(dir.filePath(QStringLiteral("main.orv")));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).message, QStringLiteral("a"));
        QCOMPARE(rows.at(0).line, 3);
        QCOMPARE(rows.at(0).type, 2);
        QCOMPARE(rows.at(1).message, QStringLiteral("d"));
    }

    // The band behind a row: selected, hovered, both, or none, in each theme.
    void bandColours_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }

    void bandColours()
    {
        QFETCH(int, theme);
        Theme::setTheme(theme);
        fill(6);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(3));
        // Goes to row 3, away and back, so that the pointer ends on a selected row after a real
        // change of the hovered row.
        QTest::mouseMove(m_view->viewport(), rowPoint(3));
        QTest::mouseMove(m_view->viewport(), rowPoint(4));
        QTest::mouseMove(m_view->viewport(), rowPoint(3));
        const QImage image = m_view->viewport()->grab().toImage();
        // Close to the right edge, clear of the text, so that the pixel shows the band alone.
        const int x = m_view->viewport()->width() - 4;
        // A selected row has a shade of the highlight colour, and the pure colour is kept for a
        // row both selected and hovered. QColor::lighter() takes percent: 105 brightens slightly,
        // while 90 darkens.
        const QRgb selected = Theme::highlightColor().lighter(theme == 1 ? 90 : 105).rgb();
        QCOMPARE(image.pixel(x, rowPoint(1).y()), selected);
        QCOMPARE(image.pixel(x, rowPoint(3).y()), Theme::highlightColor().rgb());
        // Row 2 is now hovered but not selected, and row 3 must fall back to the shade for
        // selected rows. Row 5 is neither and shows the plain background.
        QTest::mouseMove(m_view->viewport(), rowPoint(2));
        const QImage hovered = m_view->viewport()->grab().toImage();
        QCOMPARE(hovered.pixel(x, rowPoint(2).y()), Theme::alternateBaseColor().rgb());
        QCOMPARE(hovered.pixel(x, rowPoint(3).y()), selected);
        QCOMPARE(hovered.pixel(x, rowPoint(5).y()), m_view->viewport()->palette().color(QPalette::Base).rgb());
        Theme::setTheme(0);
    }
};

// Creates the QApplication that widgets, clipboard and popups need, then runs the slots. The moc
// output is included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(TestOrvanViewCompileLog)
#include "tst_orvanviewcompilelog.moc"
