/*
 * Fills two watch views and a sector panel inside one window, grabs that window once per theme and
 * looks for the theme's colours in the picture. The data function supplies the theme numbers; each
 * row sets its theme before building new widgets, so no results carry over between rows. The
 * results must be delivered before the window is grabbed, and the colour checks rely on which
 * sectors sectorGroups() marks as used or erased. One shot is finally cut into several pictures.
 */
#include "ScreenPictures.h"
#include "ScreenshotLanguage.h"
#include "app/theme/Theme.h"
#include "views/FlashSectorMap.h"
#include "views/OrvanViewFlashSectors.h"
#include "views/OrvanViewVariableWatch.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

// The quick watch, the watch and the flash-sector panel with results, in each theme, on a real X
// server; the pictures are kept as artefacts. With ORVAN_SCREENSHOT_LANGUAGE=de the views speak
// German (their texts are fixed by the first view built, so one language per run).
class TestWatchSectorsScreenshot : public QObject
{
    Q_OBJECT
private:
    // Wants the exact colour, unlike a check with a tolerance. The mask drops the alpha byte, so
    // 0xffcc0000 and 0x00cc0000 are equal. An empty image yields false.
    static bool hasColour(const QImage &image, QColor wanted)
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xffffff) == (wanted.rgb() & 0xffffff))
                    return true;
            }
        }
        return false;
    }

    // The states agree with the counts in the titles: sectors 0 to 4 of the first area are used, 5
    // to 27 erased and 28 to 31 unknown, and in the second area 1 and 4 are used. The pixel checks
    // depend on the first cell of each area: used in the first, erased in the second.
    static QVector<FlashSectorGroup> sectorGroups()
    {
        FlashSectorGroup program;
        program.title = QStringLiteral("Program flash:  5 of 32 sectors used");
        for (int j = 0; j < 32; ++j) {
            FlashSector sector;
            sector.number = j;
            sector.offset = quint32(j) * 0x8000;
            sector.size = 0x8000;
            sector.state = j < 5 ? FlashSector::NotErased : j < 28 ? FlashSector::Erased
                                                                   : FlashSector::Unknown;
            program.sectors << sector;
        }
        FlashSectorGroup data;
        data.title = QStringLiteral("Data flash:  2 of 8 sectors used");
        for (int j = 0; j < 8; ++j) {
            FlashSector sector;
            sector.number = j;
            sector.offset = quint32(j) * 0x1000;
            sector.size = 0x1000;
            sector.openable = true;
            sector.state = j == 1 || j == 4 ? FlashSector::NotErased : FlashSector::Erased;
            data.sectors << sector;
        }
        return {program, data};
    }

    ScreenshotLanguage m_language;

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_language.install());
    }

    void watchViewsAndSectorMap_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }

    void watchViewsAndSectorMap()
    {
        QFETCH(int, theme);
        // Comes before the widgets are built, so they start out with this theme's colours.
        Theme::setTheme(theme);
        Theme::apply();
        const QString themeName = Theme::nameOf(theme).toLower();

        QWidget window;
        auto *watches = new QVBoxLayout;
        auto *quick = new OrvanViewVariableWatch(&window, true);
        auto *watch = new OrvanViewVariableWatch(&window, false);
        watches->addWidget(new QLabel(QStringLiteral("Quick watch"), &window));
        watches->addWidget(quick, 2);
        watches->addWidget(new QLabel(QStringLiteral("Watch"), &window));
        watches->addWidget(watch, 3);
        auto *sectors = new OrvanViewFlashSectors(&window);
        // The window owns this layout and, through addLayout(), the nested one; all widgets are
        // its children too, so everything goes when the window leaves scope.
        auto *layout = new QHBoxLayout(&window);
        layout->addLayout(watches, 3);
        layout->addWidget(sectors, 2);

        quick->setStringResult(QStringLiteral("name$"), QStringLiteral("Orvan"), 5, 20, 0);
        // The same expression arrives twice with different values, 41 and then 42, which gives the
        // view a change to mark.
        watch->setResult(QStringLiteral("count"), 41, 2, QString());
        watch->setResult(QStringLiteral("count"), 42, 2, QString());
        watch->setResult(QStringLiteral("flags"), 255, 0, QString());
        watch->setRealResult(QStringLiteral("ratio"), 1.5);
        // The length 6 is needed because the data contains zero bytes; without it the array would
        // end after the first byte. Kind 6 is a fifo of words, so the little-endian pairs read 1,
        // 2, 3.
        watch->setFifoResult(QStringLiteral("queue"), QByteArray("\x01\x00\x02\x00\x03\x00", 6), 6);
        // Two failures: kind 14 is an undefined symbol, named by the last argument, and kind 12 an
        // index overflow.
        watch->setResult(QStringLiteral("speed"), 0, 14, QStringLiteral("speed"));
        watch->setResult(QStringLiteral("table(99)"), 0, 12, QString());
        // Index 3 is the fifo when both results for "count" share one row: count, flags, ratio,
        // queue.
        watch->topLevelItem(3)->setExpanded(true);
        watch->setResult(QStringLiteral("old"), 7, 1, QString());
        sectors->setSectorStates(sectorGroups(), QDateTime(QDate(2024, 5, 6), QTime(9, 41, 7)));

        window.resize(1100, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QImage shot;
        // A window that is exposed but not yet painted has few colours, so more than 20 of them
        // serve as the sign that the content has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(colourCount(shot = grabFromScreen(window)) > 20, 30000);

        // The changed value and the failures show in the error colour, the sectors in theirs.
        const QRect watchArea(watch->mapTo(&window, QPoint(0, 0)), watch->size());
        QVERIFY(hasColour(shot.copy(watchArea), Theme::errorColor()));
        FlashSectorMap *map = sectors->findChild<FlashSectorMap *>();
        // cellRect() answers in the map's coordinates while the picture starts at the window's
        // corner, hence the mapping. The centre keeps clear of the cell's outline.
        const QPoint used = map->mapTo(&window, map->cellRect(0, 0).center());
        const QPoint erased = map->mapTo(&window, map->cellRect(1, 0).center());
        QCOMPARE(shot.pixelColor(used).name(), Theme::sectorNotErasedColor().name());
        QCOMPARE(shot.pixelColor(erased).name(), Theme::sectorErasedColor().name());

        keepScreenshot(shot, QStringLiteral("watch-and-sectors-%1%2.png").arg(themeName, m_language.suffix()));
        // The views are direct children of the window, so their geometry fits the picture. The
        // union takes in the label between the two views but not the one above the first.
        const QRect watchesArea = quick->geometry().united(watch->geometry());
        keepScreenshot(shot.copy(watchesArea), QStringLiteral("watch-views-%1%2.png").arg(themeName, m_language.suffix()));
        keepScreenshot(shot.copy(sectors->geometry()), QStringLiteral("flash-sectors-%1%2.png").arg(themeName, m_language.suffix()));
    }

    // Runs once after both rows and puts theme 0 back.
    void cleanupTestCase()
    {
        Theme::setTheme(0);
        Theme::apply();
    }
};

QTEST_MAIN(TestWatchSectorsScreenshot)
#include "tst_watchsectorsscreenshot.moc"
