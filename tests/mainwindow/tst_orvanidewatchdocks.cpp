/*
 * Drives the main window through its checkable actions and its own methods, then inspects the
 * docks that result. One test follows where the docks are placed and how actions and docks stay in
 * step; the other fills the two watch trees and checks that their row colours follow the window's
 * signal and theme changes. Both build a fresh window but share one temporary home and the
 * process-wide theme, so the home and the theme probe are set up before either runs.
 */
#include "IsolatedHome.h"
#include "TestTimeouts.h"
#include "app/theme/Theme.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewFlashSectors.h"
#include "views/OrvanViewTextEdit.h"
#include "views/OrvanViewVariableWatch.h"

#include <QDockWidget>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// The docks of the quick watch, the watch and the flash sectors in the main window: where they
// go, their View actions, and what the window hands them.
class TestOrvanIDEWatchDocks : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

    // Finds an action by object name, which unlike its text does not change with the language;
    // null when there is none.
    static QAction *action(QWidget &window, const char *name)
    {
        return window.findChild<QAction *>(QLatin1String(name));
    }

    static QDockWidget *dock(QMainWindow &window, const QString &title)
    {
        // The match is on the exact title, so the callers depend on the English interface. Null
        // when no dock carries the title.
        for (QDockWidget *candidate : window.findChildren<QDockWidget *>()) {
            if (candidate->windowTitle() == title)
                return candidate;
        }
        return nullptr;
    }

    // Relies on the refresh entry being the first one in the view's context menu; a new entry
    // placed above it would make the tests check the wrong action.
    static QAction *refreshAction(OrvanViewVariableWatch &view)
    {
        const QList<QAction *> actions = view.contextMenu()->actions();
        return actions.isEmpty() ? nullptr : actions.first();
    }

    // The iterator also visits nested rows, and one differing cell in the three columns is enough
    // to fail. A tree without rows gives true, so callers must add a row first for the answer to
    // mean anything.
    static bool allItemsIn(QTreeWidget &view, const QColor &colour)
    {
        for (QTreeWidgetItemIterator it(&view); *it; ++it) {
            for (int column = 0; column < 3; ++column) {
                if ((*it)->foreground(column).color() != colour)
                    return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        // A fixed answer keeps the desktop's own light or dark preference from influencing the
        // colours compared below.
        Theme::setSystemPreferenceProbe([] { return false; });
    }

    void docksShareTheRightSide()
    {
        OrvanIDE window{QString()};
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Setting the check mark emits toggled but not triggered, so the dock has to be driven by
        // the toggled state for this to open it.
        action(window, "actionQuick_watch_view")->setChecked(true);
        QDockWidget *quickDock = dock(window, QStringLiteral("Quick watch"));
        QVERIFY(quickDock);
        auto *quick = qobject_cast<OrvanViewVariableWatch *>(quickDock->widget());
        QVERIFY(quick && quick->isQuickWatch());
        QCOMPARE(window.dockWidgetArea(quickDock), Qt::RightDockWidgetArea);
        QTRY_VERIFY_WITH_TIMEOUT(quickDock->isVisible(), scaledTimeout(10000));

        action(window, "actionWatch_view")->setChecked(true);
        QDockWidget *watchDock = dock(window, QStringLiteral("Watch"));
        QVERIFY(watchDock);
        auto *watch = qobject_cast<OrvanViewVariableWatch *>(watchDock->widget());
        QVERIFY(watch && !watch->isQuickWatch());
        QCOMPARE(window.dockWidgetArea(watchDock), Qt::RightDockWidgetArea);
        // Qt lists only the other docks of a tab group, never the one asked about, so finding the
        // quick watch here proves that the two share tabs.
        QVERIFY(window.tabifiedDockWidgets(watchDock).contains(quickDock));

        action(window, "actionFlashSectors_view")->setChecked(true);
        QDockWidget *sectorsDock = dock(window, QStringLiteral("Flash sectors"));
        QVERIFY(sectorsDock);
        QVERIFY(qobject_cast<OrvanViewFlashSectors *>(sectorsDock->widget()));
        QCOMPARE(window.dockWidgetArea(sectorsDock), Qt::RightDockWidgetArea);
        const QList<QDockWidget *> group = window.tabifiedDockWidgets(sectorsDock);
        QVERIFY(group.contains(quickDock) && group.contains(watchDock));
        QVERIFY(!window.findChild<OrvanViewTextEdit *>()->toPlainText().contains(QStringLiteral("The view \"")));

        // Without debug information there is nothing to refresh from.
        QVERIFY(!window.debugger().isDebugInfoValid());
        QVERIFY(!refreshAction(*quick)->isEnabled());
        QVERIFY(!refreshAction(*watch)->isEnabled());

        // Closing a dock unchecks its action; checking it shows the same view with its rows.
        watch->setResult(QStringLiteral("count"), 3, 2, QString());
        watchDock->close();
        // Polled because the action may be unchecked only after the event loop has run.
        QTRY_VERIFY_WITH_TIMEOUT(!action(window, "actionWatch_view")->isChecked(), scaledTimeout(10000));
        action(window, "actionWatch_view")->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(watchDock->isVisible(), scaledTimeout(10000));
        // Comparing the pointer rules out a new view, and the row set before closing, with 3 in
        // column 1, shows that its contents survived as well.
        QCOMPARE(watchDock->widget(), watch);
        QCOMPARE(watch->topLevelItem(0)->text(1), QStringLiteral("3"));
        // The direct call must update action and dock before it returns: the two checks after it
        // do not wait.
        window.showQuickWatchView(false);
        QVERIFY(!action(window, "actionQuick_watch_view")->isChecked());
        QVERIFY(!quickDock->isVisible());
    }

    void windowHandsOnObsolescenceAndTheme()
    {
        OrvanIDE window{QString()};
        window.setThemeName(QStringLiteral("Light"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showQuickWatchView(true);
        window.showWatchView(true);
        window.showFlashSectorsView(true);
        auto *quick = qobject_cast<OrvanViewVariableWatch *>(dock(window, QStringLiteral("Quick watch"))->widget());
        auto *watch = qobject_cast<OrvanViewVariableWatch *>(dock(window, QStringLiteral("Watch"))->widget());
        // One row in each tree, as the colour check would pass on an empty one.
        quick->setResult(QStringLiteral("a"), 1, 0, QString());
        watch->setStringResult(QStringLiteral("s"), QStringLiteral("AB"), 2, 2, 0);

        // Leaving the stop location turns every shown value obsolete, once the event loop runs.
        emit window.signalBasicInstructionPointerDeleted();
        QTRY_VERIFY_WITH_TIMEOUT(allItemsIn(*quick, Theme::disabledTextColor()), scaledTimeout(10000));
        QTRY_VERIFY_WITH_TIMEOUT(allItemsIn(*watch, Theme::disabledTextColor()), scaledTimeout(10000));

        window.setThemeName(QStringLiteral("Dark"));
        QVERIFY(Theme::isDark());
        // The rows were in the disabled colour a moment ago, so a theme change is expected to put
        // them back to the normal text colour. The expected colour is read after the switch and is
        // therefore the dark theme's. No waiting here: the window must recolour its views within
        // the call.
        QVERIFY(allItemsIn(*quick, Theme::textColor()));
        QVERIFY(allItemsIn(*watch, Theme::textColor()));
        QVERIFY(watch->styleSheet().contains(Theme::highlightColor().name()));
        auto *legend = dock(window, QStringLiteral("Flash sectors"))->findChild<QLabel *>(QStringLiteral("legendLabel"));
        QVERIFY(legend->text().contains(Theme::sectorErasedColor().name()));
        window.setThemeName(QStringLiteral("Light"));
        // Same label pointer, but the expected colour is looked up again under the light theme, so
        // the legend text has to be rewritten at each switch and the label itself kept.
        QVERIFY(legend->text().contains(Theme::sectorErasedColor().name()));
    }
};

QTEST_MAIN(TestOrvanIDEWatchDocks)
#include "tst_orvanidewatchdocks.moc"
