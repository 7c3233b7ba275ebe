#include "ScreenPictures.h"
#include "ScreenshotLanguage.h"
#include "app/theme/Theme.h"
#include "views/OrvanViewCodeNavigator.h"
#include "views/OrvanViewProject.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTreeView>
#include <QtTest>

// The project view over the example project, as tree and as sorted list, and the code navigator
// over one of its sources, as a person sees them in the light and the dark theme on a real X
// server; the pictures are kept as artefacts. With ORVAN_SCREENSHOT_LANGUAGE=de the views speak
// German and the pictures' names end in "-de".
class TestProjectViewsScreenshot : public QObject
{
    Q_OBJECT
private:
    const QString example = QStringLiteral(ORVAN_SOURCE_DIR "/examples/project/");

    // The picture on the screen once it shows what the widget holds now: a view that has just
    // swapped its model may not have been repainted yet.
    static bool settled(QWidget &widget, QImage &shot)
    {
        shot = grabFromScreen(widget);
        return shot == widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The share in percent of the area's pixels that have the colour.
    QString themeName(int theme) const
    {
        return (theme == 1 ? QStringLiteral("dark") : QStringLiteral("light")) + m_language.suffix();
    }

    ScreenshotLanguage m_language;

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_language.install());
    }

    void projectViewBothStyles()
    {
        for (int theme = 0; theme < 2; ++theme) {
            Theme::setTheme(theme);
            Theme::apply();
            OrvanViewProject view({}, QString(), QString());
            view.resize(320, 300);
            view.move(20, 20);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            auto *styleBox = view.findChild<QComboBox *>();
            auto *tree = view.findChild<QTreeView *>();
            view.slotUpdateOrAddFilesToView({example + "project.orv", example + "unfinished.orv"});
            QTRY_VERIFY_WITH_TIMEOUT(styleBox->isEnabled() && tree->model()->rowCount() == 2, 30000);

            // The tree's background is the theme's, and the nodes are drawn on it.
            const QRect area(tree->mapTo(&view, QPoint(0, 0)), tree->size());
            QImage shot;
            QTRY_VERIFY_WITH_TIMEOUT(settled(view, shot)
                                         && colourShare(shot, area.adjusted(0, area.height() / 2, 0, 0), Theme::baseColor()) > 50
                                         && colourCount(shot) > 20,
                                     20000);
            keepScreenshot(shot, QStringLiteral("project-view-tree-%1.png").arg(themeName(theme)));

            styleBox->setCurrentIndex(1);
            emit styleBox->activated(1);
            QTRY_VERIFY_WITH_TIMEOUT(styleBox->isEnabled(), 30000);
            QCOMPARE(tree->model()->rowCount(tree->model()->index(0, 0)), 2);
            QImage listShot;
            QTRY_VERIFY_WITH_TIMEOUT(settled(view, listShot) && listShot != shot && colourCount(listShot) > 20, 20000);
            keepScreenshot(listShot, QStringLiteral("project-view-list-%1.png").arg(themeName(theme)));
        }
        Theme::setTheme(0);
        Theme::apply();
    }

    void codeNavigatorOutline()
    {
        QFile source(example + "project.orv");
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(source.readAll())
                             + QStringLiteral("SUB Report\r\n  STRING line$\r\n  BYTE i\r\nEND SUB\r\n"
                                              "#DEFINE REPORTS 3\r\nLONG total\r\nWORD counts(10)\r\n");
        for (int theme = 0; theme < 2; ++theme) {
            Theme::setTheme(theme);
            Theme::apply();
            OrvanViewCodeNavigator navigator;
            navigator.resize(320, 300);
            navigator.move(20, 20);
            navigator.show();
            QVERIFY(QTest::qWaitForWindowExposed(&navigator));
            navigator.slotAddToCodeNavigator(example + "project.orv", text);
            navigator.slotAddToCodeNavigator(example + "motor.inc", QStringLiteral("#INCLUDE \"pins.inc\"\r\n#DEFINE MOTOR_START 100\r\n"));
            navigator.expandAll();
            QCOMPARE(navigator.topLevelItem(0)->childCount(), 3);
            QImage shot;
            QTRY_VERIFY_WITH_TIMEOUT(settled(navigator, shot) && colourCount(shot) > 20
                                         && colourShare(shot, QRect(navigator.width() - 60, navigator.height() - 40, 40, 20), Theme::baseColor()) > 80,
                                     20000);
            keepScreenshot(shot, QStringLiteral("code-navigator-%1.png").arg(themeName(theme)));
        }
        Theme::setTheme(0);
        Theme::apply();
    }
};

QTEST_MAIN(TestProjectViewsScreenshot)
#include "tst_projectviewsscreenshot.moc"
