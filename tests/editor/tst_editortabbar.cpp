/*
 * Drags tabs between two editor views with mouse events sent by hand, then checks what the bars
 * report. The window starts with three tabs on the left and one on the right, and the tests read
 * expected indexes from that. A helper presses on a tab, moves away and, from a timer that fires
 * inside the drag's event loop, drops at a given screen point. Signal spies then show whether the
 * receiving bar named the source bar, the source tab and the drop position. A table of distances
 * fixes how far the mouse must leave the bar before a drag begins.
 */
#include "editor/EditorTabBar.h"
#include "editor/EditorTabWidget.h"

#include "TestTimeouts.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

// Two editor views side by side in one window, as the main window shows them.
class TwoViews : public QWidget
{
public:
    TwoViews()
    {
        // Both views are made by their member initialisers before this body runs. The layout makes
        // the window their parent, so they are deleted with it.
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(left);
        layout->addWidget(right);
        for (int i = 0; i < 3; ++i)
            left->addTab(new QWidget, QStringLiteral("left%1.orv").arg(i));
        right->addTab(new QWidget, QStringLiteral("right0.orv"));
        resize(900, 300);
        // With the window at the screen's origin, the drop point (-100, -100) used by the band
        // test lies outside both views.
        move(0, 0);
    }
    EditorTabWidget *left = new EditorTabWidget;
    EditorTabWidget *right = new EditorTabWidget;
};

class TestEditorTabBar : public QObject
{
    Q_OBJECT
private:
    // Takes a global point because the press and the drop can go to different widgets, each with
    // its own local coordinates. buttons is the state after the event, so a release passes
    // Qt::NoButton. A move names no button of its own.
    static void send(QWidget *target, QEvent::Type type, const QPoint &globalPos, Qt::MouseButtons buttons)
    {
        const QPoint local = target->mapFromGlobal(globalPos);
        QMouseEvent event(type, local, globalPos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Presses on a tab of the source bar and moves to a point; inside a drag, the queued steps move on
    // to the drop point and release there. Returns whether a drag ran.
    static bool pressAndMove(EditorTabBar *bar, int tab, const QPoint &moveTo, const QPoint &dropAt = QPoint())
    {
        const QPoint press = bar->mapToGlobal(bar->tabRect(tab).center());
        send(bar, QEvent::MouseButtonPress, press, Qt::LeftButton);
        bool dragRan = false;
        QTimer inDrag;
        inDrag.setSingleShot(true);
        QObject::connect(&inDrag, &QTimer::timeout, [&] {
            // The drag object is looked for among the bar's children. Without one, no drop is
            // played.
            dragRan = bar->findChild<QDrag *>() != nullptr;
            if (!dragRan)
                return;
            // widgetAt() gives null where the application has no widget, as at (-100, -100); the
            // bar then takes the events so that the drag still ends.
            QWidget *target = QApplication::widgetAt(dropAt) ? QApplication::widgetAt(dropAt) : bar;
            send(target, QEvent::MouseMove, dropAt, Qt::LeftButton);
            send(target, QEvent::MouseButtonRelease, dropAt, Qt::NoButton);
        });
        // A drag runs its own event loop inside the move; the timer only fires there.
        inDrag.start(0);
        send(bar, QEvent::MouseMove, bar->mapToGlobal(moveTo), Qt::LeftButton);
        // If no drag ran, the timer is still pending and would fire in processEvents() below,
        // outside any drag.
        inDrag.stop();
        // Ends the press for the bar when the move did not become a drag.
        send(bar, QEvent::MouseButtonRelease, bar->mapToGlobal(moveTo), Qt::NoButton);
        QCoreApplication::processEvents();
        return dragRan;
    }

private slots:
    void tabDroppedOnTheOtherBar_data()
    {
        QTest::addColumn<bool>("onTab");
        QTest::newRow("on a tab") << true;
        QTest::newRow("on the empty part") << false;
    }

    void tabDroppedOnTheOtherBar()
    {
        QFETCH(bool, onTab);
        TwoViews views;
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        EditorTabBar *left = views.left->editorTabBar();
        EditorTabBar *right = views.right->editorTabBar();
        QSignalSpy droppedRight(right, &EditorTabBar::signalTabDropped);
        QSignalSpy droppedLeft(left, &EditorTabBar::signalTabDropped);
        // The right bar has one tab, so a point 5 pixels from its right edge is meant to miss it
        // and give the index -1.
        const QPoint target = onTab ? right->tabRect(0).center() : QPoint(right->width() - 5, right->height() / 2);
        // Keeps the x of tab 1 and goes 40 rows past the bar, well outside the band of 12, so the
        // distance downwards alone starts the drag.
        const QPoint below(left->tabRect(1).center().x(), left->height() + 40);
        QVERIFY(pressAndMove(left, 1, below, right->mapToGlobal(target)));
        QTRY_COMPARE_WITH_TIMEOUT(droppedRight.count(), 1, scaledTimeout(60000));
        // The signal carries the source bar, the tab's index there and the index of the tab under
        // the drop.
        QCOMPARE(droppedRight.first().at(0).value<EditorTabBar *>(), left);
        QCOMPARE(droppedRight.first().at(1).toInt(), 1);
        QCOMPARE(droppedRight.first().at(2).toInt(), onTab ? 0 : -1);
        QCOMPARE(droppedLeft.count(), 0);
        QCOMPARE(left->count(), 3); // the bar reports the move; the owner moves the editor
    }

    // The drag itself must run, from tab 0 to tab 2 of one bar, but its drop must send no signal.
    void dropOnTheSameBarIsRefused()
    {
        TwoViews views;
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        EditorTabBar *left = views.left->editorTabBar();
        QSignalSpy dropped(left, &EditorTabBar::signalTabDropped);
        const QPoint below(left->tabRect(0).center().x(), left->height() + 40);
        QVERIFY(pressAndMove(left, 0, below, left->mapToGlobal(left->tabRect(2).center())));
        QCoreApplication::processEvents();
        QCOMPARE(dropped.count(), 0);
    }

    // dy counts rows beyond the upper or lower edge of the bar, and 0 stays on the tab's middle
    // row. A dx of -1 stands for the far right end of the bar.
    void dragStartsOnlyOutsideTheBand_data()
    {
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("singleTabAllowed");
        QTest::addColumn<bool>("oneTab");
        QTest::addColumn<bool>("drags");
        QTest::newRow("far sideways in the bar") << 0 << -1 << true << false << false;
        QTest::newRow("12 above") << -12 << 0 << true << false << false;
        QTest::newRow("12 below") << 12 << 0 << true << false << false;
        // The edge of the band: in a bar 30 high the last row is 29, so 12 below is row 41 and
        // starts nothing, while 13 below is row 42 and drags.
        QTest::newRow("13 below") << 13 << 0 << true << false << true;
        QTest::newRow("20 above") << -20 << 0 << true << false << true;
        QTest::newRow("single tab, allowed") << 30 << 0 << true << true << true;
        QTest::newRow("single tab, not allowed") << 30 << 0 << false << true << false;
    }

    void dragStartsOnlyOutsideTheBand()
    {
        QFETCH(int, dy);
        QFETCH(int, dx);
        QFETCH(bool, singleTabAllowed);
        QFETCH(bool, oneTab);
        QFETCH(bool, drags);
        TwoViews views;
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        EditorTabBar *left = views.left->editorTabBar();
        if (oneTab) {
            // The higher index goes first, since removing tab 1 would shift tab 2 down to 1.
            views.left->removeTab(2);
            views.left->removeTab(1);
        }
        left->setAllowSingleTabDrag(singleTabAllowed);
        const QPoint start = left->tabRect(0).center();
        const int y = dy < 0 ? dy : dy > 0 ? left->height() - 1 + dy
                                           : start.y();
        const QPoint to(dx < 0 ? left->width() - 1 : start.x() + dx, y);
        QCOMPARE(pressAndMove(left, 0, to, QPoint(-100, -100)), drags);
    }

    // The format name is the tab format with an ending added, so a check of the beginning alone
    // would wrongly take it.
    void otherMimeDataGoesToTheBase()
    {
        TwoViews views;
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        EditorTabBar *right = views.right->editorTabBar();
        QMimeData text;
        text.setText(QStringLiteral("x"));
        text.setData(QString::fromLatin1(EditorTabBar::mimeType) + QStringLiteral("-not"), "1");
        QDragEnterEvent enter(right->rect().center(), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(right, &enter);
        QVERIFY(!enter.isAccepted());
        // Without a drag in progress there is no source bar, so even the tab format is refused.
        QMimeData tab;
        tab.setData(QString::fromLatin1(EditorTabBar::mimeType), "0");
        QDropEvent drop(right->rect().center(), Qt::MoveAction, &tab, Qt::LeftButton, Qt::NoModifier);
        QSignalSpy dropped(right, &EditorTabBar::signalTabDropped);
        QApplication::sendEvent(right, &drop);
        QCOMPARE(dropped.count(), 0);
    }

    // The image is in device pixels: a tab of 100 by 30 at a ratio of 2 gives 200 by 60.
    void tabImageHasTheTabsSize()
    {
        TwoViews views;
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        EditorTabBar *left = views.left->editorTabBar();
        const QImage image = left->tabImage(1);
        QCOMPARE(image.size(), left->tabRect(1).size() * left->devicePixelRatioF());
        // The right size does not prove that anything was painted; one pixel that is not fully
        // transparent does, and both loops stop there.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) != 0;
        QVERIFY(drawn);
    }
};

QTEST_MAIN(TestEditorTabBar)
#include "tst_editortabbar.moc"
