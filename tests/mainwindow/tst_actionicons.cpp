/*
 * Builds a new OrvanIDE window in each test and counts which of its menu and tool bar actions
 * carry an icon. Before the window is shown the count has to be 19; once a menu or the debug tool
 * bar has been shown it has to be 53. A count would not notice a wrong picture, so samples are
 * also compared with the PNG resources by verifyIcon. The home folder is prepared in initTestCase,
 * before the first window is built.
 */
#include "IsolatedHome.h"
#include "TestTimeouts.h"
#include "mainwindow/OrvanIDE.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

QImage iconImage(const QAction *action, int size)
{
    // QImage compares the format as well as the pixels, so both helpers convert to the same one;
    // otherwise equal pictures could count as different.
    return action->icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const QString &name, int size)
{
    // The first arg fills both places of %1: size 16 and name openFile give
    // :icons/16x16/openFile.png.
    return QImage(QStringLiteral(":icons/%1x%1/%2.png").arg(size).arg(name)).convertToFormat(QImage::Format_ARGB32);
}

// The actions that a menu of the menu bar or a tool bar shows with an icon.
int actionsWithIcon(OrvanIDE &window)
{
    QList<QAction *> actions;
    for (QMenu *menu : window.menuBar()->findChildren<QMenu *>())
        actions += menu->actions();
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        actions += bar->actions();
    // A set, because an action that sits in a menu and also on a tool bar has to count once.
    QSet<QAction *> withIcon;
    for (QAction *action : actions) {
        if (!action->icon().isNull())
            withIcon.insert(action);
    }
    return withIcon.size();
}

} // namespace

// The icons of the window's actions: the main tool bar has them in the first frame, every
// other action once a menu or the debug tool bar is first about to show.
class TestActionIcons : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

    static void verifyIcon(QAction *action, const QString &name)
    {
        // A failed check returns from this helper only, so the calling test goes on with its next
        // sample.
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(iconImage(action, 16), resourceImage(name, 16));
        QCOMPARE(iconImage(action, 24), resourceImage(name, 24));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
    }

    void mainToolBarHasItsIconsAtTheStart()
    {
        OrvanIDE window{QString()};
        auto *bar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QVERIFY(bar);
        int withIcon = 0;
        for (QAction *action : bar->actions()) {
            if (action->isSeparator())
                continue;
            // Asked of the icon itself, since pixmap() would answer a request for 24 pixels with a
            // smaller picture.
            QVERIFY2(action->icon().availableSizes().contains(QSize(16, 16)), qPrintable(action->objectName()));
            QVERIFY2(action->icon().availableSizes().contains(QSize(24, 24)), qPrintable(action->objectName()));
            ++withIcon;
        }
        QCOMPARE(withIcon, 19);
        // The same 19 over the whole window: no action outside the main tool bar has an icon yet.
        QCOMPARE(actionsWithIcon(window), 19);
        verifyIcon(window.findChild<QAction *>(QStringLiteral("actionOpen_file")), QStringLiteral("openFile"));
        verifyIcon(window.findChild<QAction *>(QStringLiteral("actionStart_debug_session")),
                   QStringLiteral("startDebugSession"));
    }

    void firstShowGivesEveryActionItsIcon_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::newRow("file menu") << "menuFile";
        QTest::newRow("tab menu") << "tab menu";
        QTest::newRow("debug tool bar") << "debugToolBar";
    }

    void firstShowGivesEveryActionItsIcon()
    {
        QFETCH(QString, shown);
        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (shown == QLatin1String("debugToolBar")) {
            window.findChild<QToolBar *>(shown)->show();
        } else {
            // The tab menu is found by its place below the editors' tab widget, as its row name is
            // no object name.
            QMenu *menu = shown == QLatin1String("menuFile")
                              ? window.findChild<QMenu *>(shown)
                              : window.findChild<QWidget *>(QStringLiteral("editorsTabWidget"))->findChild<QMenu *>();
            QVERIFY(menu);
            // popup() returns at once, where exec() would block the test until the menu closes.
            menu->popup(window.mapToGlobal(QPoint(40, 40)));
            QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), scaledTimeout(5000));
            menu->hide();
        }
        // The same total for each row: whichever part is shown first, the actions of the others
        // get their icons too.
        QCOMPARE(actionsWithIcon(window), 53);
        const std::pair<const char *, const char *> samples[] = {
            {"actionQuit", "exit"},
            {"actionClose_file", "closeFile"},
            {"actionRun", "run"},
            {"actionStep", "stepEverywhere"},
            {"actionFlashMemory_view", "evaluateFlash"},
            {"actionDisable_all_breakpoints", "disableAllBreakpoints"},
            {"actionAbort_compile", "abortCompile"},
        };
        for (const auto &[action, name] : samples)
            verifyIcon(window.findChild<QAction *>(QLatin1String(action)), QLatin1String(name));
    }
};

QTEST_MAIN(TestActionIcons)
#include "tst_actionicons.moc"
