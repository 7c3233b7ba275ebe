#include "ScreenPictures.h"
#include "ScreenshotLanguage.h"
#include "app/theme/Theme.h"
#include "compiler/driver/OrvanCompiler.h"
#include "compiler/sysfiles/OrvanSystemInformation.h"
#include "dialogs/AboutDialogIde.h"
#include "platform/VersionResource.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThreadPool>
#include <QtTest>

// Every tab of the about box as a person sees it, in the light and the dark theme, on a real X
// server, with the texts of the program folder and a real system-information report; the pictures
// are kept as artefacts. With ORVAN_SCREENSHOT_LANGUAGE=de the box speaks German, as with the
// language setting "Deutsch", and the pictures' names end in "-de".
class TestAboutDialogScreenshot : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    ScreenshotLanguage m_language;

    void showEveryTab(const QString &variant)
    {
        AboutDialogIde dialog(nullptr, QPixmap(QStringLiteral(":/dunvik_logo.png")), QStringLiteral("OrvanIDE"),
                              QStringLiteral("6.2.0"), m_language.german());
        // The rows the about action adds.
        dialog.addVersion(OrvanCompiler::name(), OrvanCompiler::version());
        VersionResource help;
        QVERIFY(help.read(QStringLiteral(ORVAN_PROGRAM_DIR "/help/OrvanHelp")));
        dialog.addVersion(help.productName, help.productVersion);
        auto *job = new OrvanSystemInformation({QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")},
                                               {QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")},
                                               m_dir.filePath(QStringLiteral("OSysInfo.txt")));
        connect(job, &OrvanSystemInformation::signalFinished, &dialog, &AboutDialogIde::slotOrvanSystemInformationReady,
                Qt::QueuedConnection);
        QThreadPool::globalInstance()->start(job);

        // First at the size it opens with: every tab title shows whole.
        dialog.move(20, 20);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY_WITH_TIMEOUT(colourCount(grabFromScreen(dialog)) > 20, 20000);
        keepScreenshot(grabFromScreen(dialog), QStringLiteral("about-default-size-%1%2.png").arg(variant, m_language.suffix()));
        dialog.resize(560, 420);
        auto *system = dialog.findChild<QTextBrowser *>(QStringLiteral("systemTextBrowser"));
        QTRY_VERIFY_WITH_TIMEOUT(system->toPlainText().size() > 100, 30000);

        auto *tabs = dialog.findChild<QTabWidget *>();
        QImage previous;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QImage shot;
            // Each tab shows something of its own once painted.
            QTRY_VERIFY_WITH_TIMEOUT(colourCount(shot = grabFromScreen(dialog)) > 20 && shot != previous, 20000);
            previous = shot;
            const QString tab = tabs->widget(i)->objectName().remove(QStringLiteral("TextBrowser")).remove(QStringLiteral("Table"));
            keepScreenshot(shot, QStringLiteral("about-%1-%2%3.png").arg(tab, variant, m_language.suffix()));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_dir.isValid());
        // The dialog's text files lie in the program folder, its current folder.
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        Q_INIT_RESOURCE(orvanide);
        QCoreApplication::setApplicationName(QStringLiteral("OrvanIDE"));
        QVERIFY(m_language.install());
    }

    void everyTabInBothThemes()
    {
        for (int theme = 0; theme < 2; ++theme) {
            Theme::setTheme(theme);
            Theme::apply();
            showEveryTab(theme == 1 ? QStringLiteral("dark") : QStringLiteral("light"));
        }
        Theme::setTheme(0);
        Theme::apply();
    }
};

QTEST_MAIN(TestAboutDialogScreenshot)
#include "tst_aboutdialogscreenshot.moc"
