/*
 * Takes pictures of the main window's status bar from the screen after two requests have ended.
 * initTestCase() has to succeed first: it isolates the home folder, changes into the program
 * folder, installs the language and compiles blinky, whose run file the download test sends. Both
 * tests then open a rig of their own, wait until it is connected, bring about their ending, check
 * the bar's text and only then call keepStatusBar(). Expected texts pass through text(), so the
 * checks follow the language of the run.
 */
#include "IsolatedHome.h"
#include "ModuleWindowRig.h"
#include "ScreenPictures.h"
#include "ScreenshotLanguage.h"

#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace CompileTestFiles;

// How a request's end reads in the status bar on a real X server, in the language of the run:
// the erase of a flash that holds nothing, and a download whose port went away under it. The
// pictures are kept as artefacts.
class TestOrvanIDELinkEndScreenshot : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_programs;
    QString m_runFile;
    ScreenshotLanguage m_language;

    // Looks the source string up in the context "OrvanIDE"; translate() hands back the source
    // itself when no translation is installed, so the same call serves an English run.
    static QString text(const char *source) { return QCoreApplication::translate("OrvanIDE", source); }

    static bool showConnected(ModuleWindowRig &rig)
    {
        rig.window->resize(1100, 760);
        rig.window->show();
        if (!QTest::qWaitForWindowExposed(rig.window.get()))
            return false;
        // Waits for the erase action as well as for the label, because a test triggers an action
        // as soon as this returns.
        return ModuleWindowRig::waitFor([&] {
            return rig.portLabel() == text("Connected: ") + QStringLiteral("Orvan")
                   && rig.action("actionErase_flash")->isEnabled();
        });
    }

    void keepStatusBar(ModuleWindowRig &rig, const char *name)
    {
        QStatusBar *bar = rig.window->statusBar();
        // The comma expression repaints the bar before each grab, so every retry judges a fresh
        // picture. A bar that is not drawn yet is a plain area of few colours; more than 8 are
        // taken as proof of real content.
        QTRY_VERIFY_WITH_TIMEOUT((bar->repaint(), colourCount(grabAreaFromScreen(*rig.window, *bar)) > 8), 30000);
        keepScreenshot(grabAreaFromScreen(*rig.window, *bar),
                       QStringLiteral("orvanide-%1-statusbar%2.png").arg(QLatin1String(name), m_language.suffix()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_home.isValid() && m_programs.isValid());
        useIsolatedHome(m_home);
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        QVERIFY(m_language.install());
        write(m_programs.filePath(QStringLiteral("blinky.orv")), read(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv")));
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(showConnected(rig));
        QVERIFY(rig.window->loadFile(m_programs.filePath(QStringLiteral("blinky.orv")), 0));
        QVERIFY(rig.compile());
        m_runFile = m_programs.filePath(QStringLiteral("blinky.ovr"));
        QVERIFY(QFileInfo(m_runFile).size() > 0);
    }

    void erasedFlashSaysSo()
    {
        ModuleWindowRig rig;
        QVERIFY(rig.open({"profile T"}));
        QVERIFY(showConnected(rig));
        rig.window->eraseMode = 2;
        rig.action("actionErase_flash")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.logged(text("Flash is already erased.")); }));
        QCOMPARE(rig.progressBar()->format(), text("Flash is already erased"));
        QVERIFY(rig.progressBar()->isVisible());
        keepStatusBar(rig, "flash-already-erased");
    }

    void downloadEndedByTheLostPort()
    {
        ModuleWindowRig rig;
        // Set before open(), so that the port gets a path which the test can delete further down.
        rig.linkDir = std::make_unique<QTemporaryDir>();
        QVERIFY(rig.open({"profile T", "at !DA hold"}));
        QVERIFY(showConnected(rig));
        rig.window->downloadFile = m_runFile;
        rig.action("actionDownload_program")->trigger();
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.progressBar()->format().startsWith(text("Downloading file...")); }));
        QVERIFY(rig.module->control(QStringLiteral("vanish")));
        QVERIFY(QFile::remove(rig.portPath()));
        const QString portText = text("No ") + rig.portPath() + QStringLiteral("!");
        QVERIFY(ModuleWindowRig::waitFor([&] { return rig.progressBar()->format() == portText && rig.portLabel() == portText; }, 10000));
        QVERIFY(rig.progressBar()->isVisible());
        keepStatusBar(rig, "download-port-gone");
    }
};

QTEST_MAIN(TestOrvanIDELinkEndScreenshot)
#include "tst_orvanidelinkendscreenshot.moc"
