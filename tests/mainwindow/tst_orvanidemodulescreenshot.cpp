/*
 * Drives a real window against a simulated module and reads the result back from the screen, so
 * the tests check painted pixels as well as widget state. Each test builds its own rig, shows the
 * window, waits for exposure and connection, and only then triggers actions. Before a picture is
 * kept, the area of interest must hold more than eight colours. The tests share the temporary home
 * and the language, both set up once before they run.
 */
#include "IsolatedHome.h"
#include "ModuleWindowRig.h"
#include "ScreenPictures.h"
#include "ScreenshotLanguage.h"
#include "views/OrvanViewFlashSectors.h"

#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace CompileTestFiles;

// The window connected to the module simulator as a person sees it on a real X server: the
// status bar with the module's name and the online icon, the status table in the information
// log, and the sector view after a download. The pictures are kept as artefacts.
class TestOrvanIDEModuleScreenshot : public QObject
{
    Q_OBJECT
private:
    // Removed when the test object is destroyed, so the directory outlasts both tests.
    QTemporaryDir m_home;
    ScreenshotLanguage m_language;

    // The status bar's field and icon, painted.
    static bool statusBarPainted(ModuleWindowRig &rig)
    {
        QStatusBar *bar = rig.window->statusBar();
        bar->repaint();
        // An area filled with one flat colour counts as 1 and is rejected.
        return colourCount(grabAreaFromScreen(*rig.window, *bar)) > 8;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so nothing is grabbed on another
        // platform.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        QVERIFY(m_language.install());
    }

    void connectedStatusBarAndStatusTable()
    {
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile P"}));
        rig.window->resize(1100, 760);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QVERIFY(rig.waitConnected(QStringLiteral("Orvan Plus")));
        // The macro evaluates the call again on each try, so every attempt repaints and grabs
        // anew.
        QTRY_VERIFY_WITH_TIMEOUT(statusBarPainted(rig), 30000);
        keepScreenshot(grabAreaFromScreen(*rig.window, *rig.window->statusBar()),
                       QStringLiteral("orvanide-module-connected-statusbar%1.png").arg(m_language.suffix()));

        rig.action("actionOrvan_status")->trigger();
        // The tags belong to the translation key, so they are stripped only after the lookup:
        // untranslated, the title becomes "Orvan status:".
        const QString statusTitle = QCoreApplication::translate("OrvanIDE", "<b><u>Orvan status:</u></b>")
                                        .remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        // Exactly one message must contain the title; a second would keep the condition false
        // until the wait gives up.
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.messages().filter(statusTitle).size() == 1; }));
        auto *log = rig.window->findChild<OrvanViewTextEdit *>();
        QVERIFY(log && log->isVisible());
        // The comma expression discards the repaint and tests the colour count; the outer
        // parentheses keep it one macro argument.
        QTRY_VERIFY_WITH_TIMEOUT((log->viewport()->repaint(), colourCount(grabAreaFromScreen(*rig.window, *log)) > 8),
                                 30000);
        keepScreenshot(grabFromScreen(*rig.window), QStringLiteral("orvanide-module-status-table%1.png").arg(m_language.suffix()));
    }

    void sectorViewAfterADownload()
    {
        QTemporaryDir dir;
        // Compiling a copy puts blinky.ovr in the temporary directory, where the later steps pick
        // it up.
        const QString source = write(dir.filePath(QStringLiteral("blinky.orv")),
                                     read(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv")));
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        rig.window->resize(1100, 760);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QVERIFY(rig.waitConnected());
        QVERIFY(rig.window->loadFile(source, 0));
        QVERIFY(rig.action("actionCompile")->isEnabled());
        QVERIFY(rig.compile());
        QVERIFY(rig.module->control("runfile " + dir.filePath(QStringLiteral("blinky.ovr"))));
        QVERIFY(rig.waitConnected());
        // The action carries no path, so the file is set before the trigger.
        rig.window->downloadFile = dir.filePath(QStringLiteral("blinky.ovr"));
        rig.action("actionDownload_program")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.logged(QCoreApplication::translate("OrvanIDE", "Download successfully finished") + QLatin1Char('.')); }, 120000));
        QVERIFY(rig.waitConnected());
        rig.window->showFlashSectorsView(true);
        auto *view = rig.window->findChild<OrvanViewFlashSectors *>();
        QVERIFY(view && view->isVisible());
        // The view says its states are outdated; its Refresh button reads them again.
        QVERIFY(QMetaObject::invokeMethod(view, "signalRefreshRequested"));
        // The new reading shows the sectors the program took.
        const QRegularExpression used(
            QRegularExpression::escape(QCoreApplication::translate("OrvanViewFlashSectors", "%1 sectors, %2 erased, %3 used"))
                .replace(QLatin1String("\\%1"), QLatin1String("\\d+"))
                .replace(QLatin1String("\\%2"), QLatin1String("\\d+"))
                .replace(QLatin1String("\\%3"), QLatin1String("[1-9]\\d*")));
        // With the English text, "12 sectors, 3 erased, 4 used" matches, while "12 sectors, 12
        // erased, 0 used" does not, because the last number must start with 1 to 9. Labels are
        // looked up on every poll, so ones created by the refresh are found too.
        const auto refreshed = [&] {
            for (QLabel *label : view->findChildren<QLabel *>()) {
                if (used.match(label->text()).hasMatch())
                    return true;
            }
            return false;
        };
        QVERIFY(ModuleWindowRig::waitFor(refreshed));
        QVERIFY(rig.waitConnected());
        QTRY_VERIFY_WITH_TIMEOUT((view->repaint(), colourCount(grabAreaFromScreen(*rig.window, *view)) > 8), 30000);
        keepScreenshot(grabFromScreen(*rig.window), QStringLiteral("orvanide-module-sectors-after-download%1.png").arg(m_language.suffix()));
    }
};

// The class with Q_OBJECT sits in a .cpp file, so its moc output is included below it.
QTEST_MAIN(TestOrvanIDEModuleScreenshot)
#include "tst_orvanidemodulescreenshot.moc"
