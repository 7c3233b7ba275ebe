/*
 * Builds FlashSectorMap widgets, alone or inside an OrvanViewFlashSectors panel, and compares cell
 * positions, hits, texts and painted pixels with values worked out by hand. Most tests come in
 * pairs: a _data function fills a table and the function of the same name fetches one row per run.
 * Much of it runs on the sample from twoAreas(), which a panel takes through setSectorStates() and
 * a bare map through setSectorGroups(). The theme is shared by the whole process, so the colour
 * test, which changes it, sets it back at its end.
 */
#include "app/theme/Theme.h"
#include "views/FlashSectorMap.h"
#include "views/OrvanViewFlashSectors.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

// A test column stores its values in a QVariant, which needs the type declared here. With
// FlashSectorGroup declared, Qt accepts QVector<FlashSectorGroup> as a column too.
Q_DECLARE_METATYPE(FlashSector)
Q_DECLARE_METATYPE(FlashSectorGroup)

// The sector map's grid, hits, tool tips and colours, and the panel's status line around it.
class TestOrvanViewFlashSectors : public QObject
{
    Q_OBJECT
private:
    // The rows below fix what the state numbers mean: 0 is unknown, 1 erased and 2 not erased
    // (used), while 7 reads as unknown again.
    static FlashSector sector(int number, quint32 offset, quint32 size, bool openable, int state)
    {
        FlashSector made;
        made.number = number;
        made.offset = offset;
        made.size = size;
        made.openable = openable;
        made.state = state;
        return made;
    }

    // 16 program-flash sectors of 64 KByte (3 used, 9 erased, 4 unknown) and 4 data-flash
    // sectors of 4 KByte (erased, used, erased, unknown).
    static QVector<FlashSectorGroup> twoAreas()
    {
        FlashSectorGroup program;
        program.title = QStringLiteral("Program flash:  3 of 16 sectors used");
        // The states lie in runs: sectors 0 to 2 get 2, sectors 3 to 11 get 1 and sectors 12 to 15
        // get 0. The colour test relies on this when it picks cells 0, 5 and 14.
        for (int j = 0; j < 16; ++j)
            program.sectors << sector(j, j * 0x10000u, 0x10000, false, j < 3 ? 2 : j < 12 ? 1
                                                                                          : 0);
        // These sectors are openable and the program sectors are not, so clicks and the hand
        // cursor can be checked against the group number alone.
        FlashSectorGroup data;
        data.title = QStringLiteral("Data flash:  1 of 4 sectors used");
        const int states[] = {1, 2, 1, 0};
        for (int j = 0; j < 4; ++j)
            data.sectors << sector(j, j * 0x1000u, 0x1000, true, states[j]);
        return {program, data};
    }

    // Expected height of an area's title line. It is taken from the widget's own font, so the
    // positions hold whatever font the machine uses.
    static int headerHeight(const QWidget &widget) { return widget.fontMetrics().height() + 4; }

    // Delivers the event straight to the map, without the window system, so the map need not be on
    // screen. A move without a button reaches a widget only when it has mouse tracking on, so the
    // cursor check depends on that as well.
    static void sendMouse(FlashSectorMap &map, QEvent::Type type, QPoint point, Qt::MouseButton button)
    {
        QMouseEvent event(type, point, map.mapToGlobal(point), button, button, Qt::NoModifier);
        QApplication::sendEvent(&map, &event);
    }

    // Compares the 8-bit red, green and blue values. QColor's own == also compares the colour spec
    // and 16-bit channels, which may differ between a grabbed pixel and a theme colour that look
    // the same.
    static bool same(QColor a, QColor b) { return a.rgb() == b.rgb(); }

private slots:
    void initTestCase() { Theme::setTheme(0); }

    // The rows fit cells of 14 pixels with gaps of 3 between margins of 6: n columns need 9 + 17 *
    // n pixels. That is 26 for one, 43 for two and 162 for nine, so 42 and 161 fall one pixel
    // short. Narrower maps still get one column.
    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("150") << 150 << 8;
        QTest::newRow("20") << 20 << 1;
        QTest::newRow("narrower than the margins") << 5 << 1;
        QTest::newRow("one column just fits") << 26 << 1;
        QTest::newRow("one pixel short of two") << 42 << 1;
        QTest::newRow("two") << 43 << 2;
        QTest::newRow("161") << 161 << 8;
        QTest::newRow("162") << 162 << 9;
    }

    // Checks column count, wrapping and minimum height on a map without a panel, so that no layout
    // has a say in its width.
    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        FlashSectorMap map;
        map.setMinimumWidth(0); // the map's own minimum keeps it at 8 columns or more
        map.setSectorGroups(twoAreas());
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        // The window system may carry out the resize later, so the next line waits for the width
        // before anything is measured.
        map.resize(width, 100);
        QTRY_COMPARE(map.width(), width);
        QCOMPARE(map.columnCount(), columns);
        // The first cell of the second row starts at the left margin again.
        QCOMPARE(map.cellRect(0, columns).topLeft(), QPoint(6, map.cellRect(0, 0).top() + 17));
        // Rounds up per area, because each area starts on a new row. With 8 columns that is 2 rows
        // for the 16 sectors and 1 for the 4, so 3; with one column it is 20.
        const int rows = (16 + columns - 1) / columns + (4 + columns - 1) / columns;
        // Top margin 6, two title lines, 17 pixels per row, and 26 more: as much as 10 after each
        // area and a bottom margin of 6. With 8 columns the sum is 83 plus the two title lines.
        QCOMPARE(map.minimumHeight(), 6 + 2 * headerHeight(map) + rows * 17 + 10 + 16);
    }

    // group and index name a cell, and fromCorner is the distance of the tested point from its top
    // left pixel. hitGroup and hitIndex are the cell expected there, or -1 for none.
    void hitTestAndClicks_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("fromCorner");
        QTest::addColumn<int>("hitGroup");
        QTest::addColumn<int>("hitIndex");
        QTest::newRow("first cell, top left pixel") << 0 << 0 << QPoint(0, 0) << 0 << 0;
        QTest::newRow("first cell, bottom right pixel") << 0 << 0 << QPoint(13, 13) << 0 << 0;
        // A cell covers the distances 0 to 13, the gap 14 to 16, and the next cell starts at 17.
        // The rows test both ends of each range, to the right and downwards.
        QTest::newRow("gap right of a cell") << 0 << 0 << QPoint(14, 5) << -1 << -1;
        QTest::newRow("gap right of a cell, last pixel") << 0 << 0 << QPoint(16, 5) << -1 << -1;
        QTest::newRow("next cell to the right") << 0 << 0 << QPoint(17, 5) << 0 << 1;
        QTest::newRow("gap below a cell") << 0 << 0 << QPoint(5, 14) << -1 << -1;
        QTest::newRow("gap below a cell, last pixel") << 0 << 0 << QPoint(5, 16) << -1 << -1;
        // One row down is 8 sectors further, because the test gives the map 8 columns.
        QTest::newRow("cell below") << 0 << 0 << QPoint(5, 17) << 0 << 8;
        QTest::newRow("left margin") << 0 << 0 << QPoint(-1, 5) << -1 << -1;
        // This point lies at x = 6 + 8 * 17 = 142, still inside the 150 pixels but in a ninth
        // column that does not exist. It must not count as the first sector of the next row.
        QTest::newRow("right of the last column") << 0 << 7 << QPoint(17, 5) << -1 << -1;
        QTest::newRow("last program sector") << 0 << 15 << QPoint(7, 7) << 0 << 15;
        QTest::newRow("title line of the data flash") << 1 << 0 << QPoint(7, -5) << -1 << -1;
        QTest::newRow("data sector") << 1 << 2 << QPoint(7, 7) << 1 << 2;
        // 24 pixels right of sector 3 is the middle of a fifth place. The grid has room for it but
        // the area has only four sectors.
        QTest::newRow("place after the last data sector") << 1 << 3 << QPoint(24, 7) << -1 << -1;
        QTest::newRow("below the last area") << 1 << 0 << QPoint(7, 30) << -1 << -1;
    }

    // Takes one point through the whole chain: cellRect() gives the position, hitTest() must find
    // the cell again, and a mouse press there must come out as the panel's signal.
    void hitTestAndClicks()
    {
        QFETCH(int, group);
        QFETCH(int, index);
        QFETCH(QPoint, fromCorner);
        QFETCH(int, hitGroup);
        QFETCH(int, hitIndex);
        OrvanViewFlashSectors panel;
        FlashSectorMap *map = panel.findChild<FlashSectorMap *>();
        QVERIFY(map);
        panel.setSectorStates(twoAreas(), QDateTime());
        // The panel is not shown, so the map gets its size directly. A width of 150 gives the 8
        // columns that the rectangles below and the table rows count on.
        map->resize(150, 300);
        const int header = headerHeight(*map);
        QCOMPARE(map->cellRect(0, 0), QRect(6, 6 + header, 14, 14));
        // Sector 2 of the second area is in column 2, so x is 6 + 34 = 40. Its y adds the first
        // title line, two rows of program sectors, the 10 pixels between the areas and the second
        // title line.
        QCOMPARE(map->cellRect(1, 2), QRect(6 + 2 * 17, 6 + header + 2 * 17 + 10 + header, 14, 14));
        // Indexes past the end and negative ones, for the group as well as the sector, give a null
        // rectangle, which is what a default QRect is.
        for (const QPoint &missing : {QPoint(1, 4), QPoint(2, 0), QPoint(-1, 0), QPoint(0, -1)})
            QCOMPARE(map->cellRect(missing.x(), missing.y()), QRect(QPoint(0, 0), QPoint(-1, -1)));

        const QPoint point = map->cellRect(group, index).topLeft() + fromCorner;
        int foundGroup = -1;
        int foundIndex = -1;
        QCOMPARE(map->hitTest(point, &foundGroup, &foundIndex), hitGroup >= 0);
        if (hitGroup >= 0) {
            QCOMPARE(foundGroup, hitGroup);
            QCOMPARE(foundIndex, hitIndex);
        }

        // Only the data flash's sectors can be opened; the pointer shows where.
        const bool openable = hitGroup == 1;
        // The spy listens to the panel, not the map, so the count also proves that the panel
        // passes the map's click on.
        QSignalSpy clicks(&panel, &OrvanViewFlashSectors::signalSectorClicked);
        sendMouse(*map, QEvent::MouseMove, point, Qt::NoButton);
        // Qt sets this attribute while a widget has a cursor of its own. Without it the map shows
        // its parent's cursor, as it must over gaps and program sectors.
        QCOMPARE(map->testAttribute(Qt::WA_SetCursor), openable);
        if (openable)
            QCOMPARE(map->cursor().shape(), Qt::PointingHandCursor);
        sendMouse(*map, QEvent::MouseButtonPress, point, Qt::RightButton);
        QCOMPARE(clicks.size(), 0);
        // The signal is expected on the press itself; no release is sent.
        sendMouse(*map, QEvent::MouseButtonPress, point, Qt::LeftButton);
        QCOMPARE(clicks.size(), openable ? 1 : 0);
        if (openable) {
            // The signal carries offset and size in bytes. For data sector 2 that is 0x2000 and
            // 0x1000.
            QCOMPARE(clicks.at(0).at(0).toUInt(), uint(hitIndex * 0x1000));
            QCOMPARE(clicks.at(0).at(1).toUInt(), 0x1000u);
        }
    }

    // The expected text has the title up to its first colon, trimmed, then the sector number, the
    // size and the state. An openable sector also gets its offset range and the hint about
    // clicking.
    void toolTips_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<FlashSector>("sector");
        QTest::addColumn<QString>("text");
        const QString click = QStringLiteral("\n\nClick shows this sector in the flash memory view");
        // The range ends at the last byte of the sector: 0x10000 + 0x10000 - 1 = 0x1ffff.
        QTest::newRow("data sector of 64 KByte")
            << "Data flash:  1 of 4 sectors used" << sector(1, 0x10000, 0x10000, true, 1)
            << "Data flash, sector 1\nOffset 0x00010000 - 0x0001ffff\n64 KByte\nerased" + click;
        // The sector starts at 1536, but it cannot be opened, so its offset stays out of the text.
        QTest::newRow("program sector of 512 Byte") << "Program flash:  3 of 16 sectors used"
                                                    << sector(3, 1536, 512, false, 2)
                                                    << "Program flash, sector 3\n512 Byte\nnot erased";
        // 1024 is where the unit changes: 1023 is still given in Byte, 1024 is 1 KByte.
        QTest::newRow("1023 bytes") << "Flash: x" << sector(0, 0, 1023, false, 0) << "Flash, sector 0\n1023 Byte\nunknown";
        QTest::newRow("1024 bytes") << "Flash: x" << sector(0, 0, 1024, false, 1) << "Flash, sector 0\n1 KByte\nerased";
        QTest::newRow("state beyond the known ones")
            << "Flash: x" << sector(0, 0, 1024, false, 7) << "Flash, sector 0\n1 KByte\nunknown";
        QTest::newRow("title without a colon") << "  Flash  " << sector(4, 0, 2048, false, 1)
                                               << "Flash, sector 4\n2 KByte\nerased";
        // The title has to come through literally. If the text were put together by arg() calls
        // with the title already in it, a later call would fill the title's own %1.
        QTest::newRow("title with a placeholder") << "Data %1 flash: %2 of %3" << sector(0, 0, 2048, false, 1)
                                                  << "Data %1 flash, sector 0\n2 KByte\nerased";
        // Offset plus size minus 1 would wrap round to 0xffffffff here, so an empty sector ends
        // where it starts.
        QTest::newRow("empty sector at the start") << "Data flash: x" << sector(0, 0, 0, true, 0)
                                                   << "Data flash, sector 0\nOffset 0x00000000 - 0x00000000\n0 Byte\nunknown"
                                                          + click;
        QTest::newRow("empty sector further on") << "Data flash: x" << sector(2, 0x2000, 0, true, 1)
                                                 << "Data flash, sector 2\nOffset 0x00002000 - 0x00002000\n0 Byte\nerased"
                                                        + click;
        // Offset plus size is 2^32 and wraps to 0 in 32 bits; the last byte must still come out as
        // 0xffffffff.
        QTest::newRow("sector at the end of the address space")
            << "Data flash: x" << sector(9, 0xffff0000u, 0x10000, true, 2)
            << "Data flash, sector 9\nOffset 0xffff0000 - 0xffffffff\n64 KByte\nnot erased" + click;
    }

    void toolTips()
    {
        QFETCH(QString, title);
        QFETCH(FlashSector, sector);
        QFETCH(QString, text);
        FlashSectorGroup group;
        group.title = title;
        group.sectors << sector;
        FlashSectorMap map;
        map.setSectorGroups({group});
        map.resize(150, 100);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const QPoint inside = map.cellRect(0, 0).center();
        // The help event is sent by hand, because a real one comes only after the pointer has
        // rested on the widget for a while.
        QHelpEvent onCell(QEvent::ToolTip, inside, map.mapToGlobal(inside));
        QVERIFY(QApplication::sendEvent(&map, &onCell));
        QCOMPARE(QToolTip::text(), text);

        // topRight() is the cell's pixel 13, so this point is at 15, in the middle of the gap.
        const QPoint gap = map.cellRect(0, 0).topRight() + QPoint(2, 2);
        QHelpEvent onGap(QEvent::ToolTip, gap, map.mapToGlobal(gap));
        QVERIFY(QApplication::sendEvent(&map, &onGap));
        // QToolTip takes a text away after a short delay, so this check has to wait.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // The line counts over the groups together: 16 + 4 = 20 sectors, 9 + 2 = 11 erased and 3 + 1 =
    // 4 used. The 5 unknown ones show up only in the total.
    void statusLine_data()
    {
        QTest::addColumn<QVector<FlashSectorGroup>>("groups");
        QTest::addColumn<QDateTime>("readTime");
        QTest::addColumn<QString>("text");
        const QDateTime read(QDate(2024, 5, 6), QTime(13, 5, 9));
        QTest::newRow("no groups") << QVector<FlashSectorGroup>() << QDateTime() << "0 sectors, 0 erased, 0 used";
        QTest::newRow("two areas, read at a time")
            << twoAreas() << read << "20 sectors, 11 erased, 4 used  -  sector size 64 KByte  -  status of 13:05:09";
        QTest::newRow("two areas, no reading time")
            << twoAreas() << QDateTime() << "20 sectors, 11 erased, 4 used  -  sector size 64 KByte";
        FlashSectorGroup sizes;
        sizes.title = QStringLiteral("Flash: x");
        // The sector with size 0 is passed over and the third sector's 4 KByte plays no part, so
        // the line names 2 KByte.
        sizes.sectors << sector(0, 0, 0, false, 2) << sector(1, 0, 2048, false, 1) << sector(2, 0, 4096, false, 0);
        QTest::newRow("the first sector with a size") << QVector<FlashSectorGroup>{sizes} << QDateTime()
                                                      << "3 sectors, 1 erased, 1 used  -  sector size 2 KByte";
    }

    // Checks the text twice, once from summaryText() without a panel and once as the label shows
    // it, after making sure of the label's text before the first states arrive.
    void statusLine()
    {
        QFETCH(QVector<FlashSectorGroup>, groups);
        QFETCH(QDateTime, readTime);
        QFETCH(QString, text);
        QCOMPARE(OrvanViewFlashSectors::summaryText(groups, readTime), text);
        OrvanViewFlashSectors panel;
        auto *status = panel.findChild<QLabel *>(QStringLiteral("statusLabel"));
        QVERIFY(status);
        QCOMPARE(status->text(), QStringLiteral("No flash information available."));
        panel.setSectorStates(groups, readTime);
        QCOMPARE(status->text(), text);
    }

    // After clear() the map must give up its height, its groups and its hits, while the label
    // takes over the text passed in.
    void clearShrinksTheMap()
    {
        OrvanViewFlashSectors panel;
        panel.resize(200, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        FlashSectorMap *map = panel.findChild<FlashSectorMap *>();
        // An empty map keeps just its margins, 6 above and 6 below.
        QCOMPARE(map->minimumHeight(), 12);
        panel.setSectorStates(twoAreas(), QDateTime::currentDateTime());
        QVERIFY(map->minimumHeight() > 12 + 2 * headerHeight(*map));
        panel.clear(QStringLiteral("Sector states are outdated, please refresh."));
        QCOMPARE(map->minimumHeight(), 12);
        QVERIFY(map->sectorGroups().isEmpty());
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("statusLabel"))->text(),
                 QStringLiteral("Sector states are outdated, please refresh."));
        int group = 0;
        int index = 0;
        // This point was inside the first cell before clear(), two pixels in from its top left
        // corner.
        QVERIFY(!map->hitTest(QPoint(8, 6 + headerHeight(*map) + 2), &group, &index));
    }

    void refreshButton()
    {
        OrvanViewFlashSectors panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *button = panel.findChild<QPushButton *>(QStringLiteral("refreshButton"));
        QSignalSpy refreshes(&panel, &OrvanViewFlashSectors::signalRefreshRequested);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(refreshes.size(), 1);
        // A disabled button ignores the click, so the count stays at 1.
        panel.setRefreshEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(refreshes.size(), 1);
    }

    void coloursInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }

    // Renders the map and reads single pixels of it: centre, corners and the gap beside a cell. It
    // then checks that the legend names the same colours and follows a change of theme.
    void coloursInBothThemes()
    {
        QFETCH(int, theme);
        // The theme is in place before the panel is built, so the panel is created and painted
        // with it from the start.
        Theme::setTheme(theme);
        Theme::apply();
        OrvanViewFlashSectors panel;
        panel.resize(300, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setSectorStates(twoAreas(), QDateTime());
        FlashSectorMap *map = panel.findChild<FlashSectorMap *>();
        const QImage image = map->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // The grabbed image is in device pixels and the cell rectangles are in logical ones. On a
        // screen with ratio 2, the point (13, 13) is read at (26, 26).
        const auto pixel = [&image, ratio](QPoint point) { return image.pixelColor(point * ratio); };
        struct Expected
        {
            int group;
            int index;
            QColor fill;
        };
        // One cell of each state from both areas, by the runs and the list in twoAreas().
        const Expected cells[] = {{0, 0, Theme::sectorNotErasedColor()},
                                  {0, 5, Theme::sectorErasedColor()},
                                  {0, 14, Theme::sectorUnknownColor()},
                                  {1, 1, Theme::sectorNotErasedColor()},
                                  {1, 2, Theme::sectorErasedColor()},
                                  {1, 3, Theme::sectorUnknownColor()}};
        for (const Expected &cell : cells) {
            const QRect rect = map->cellRect(cell.group, cell.index);
            const QString where = QStringLiteral("cell %1/%2").arg(cell.group).arg(cell.index);
            QVERIFY2(same(pixel(rect.center()), cell.fill), qPrintable(where + " " + pixel(rect.center()).name()));
            // The corner pixels belong to a border in the theme's light colour, so the fill colour
            // must not reach them.
            QVERIFY2(same(pixel(rect.topLeft()), Theme::lightColor()), qPrintable(where));
            QVERIFY2(same(pixel(rect.bottomRight()), Theme::lightColor()), qPrintable(where));
            const QColor gap = pixel(rect.topRight() + QPoint(2, 7));
            for (const QColor &sectorColour :
                 {Theme::sectorErasedColor(), Theme::sectorNotErasedColor(), Theme::sectorUnknownColor(),
                  Theme::lightColor()})
                QVERIFY2(!same(gap, sectorColour), qPrintable(where + " gap"));
        }

        auto *legend = panel.findChild<QLabel *>(QStringLiteral("legendLabel"));
        // The other theme's erased colour is written out as numbers, because Theme answers for the
        // current theme alone.
        const QString otherErased = (theme ? QColor(0x6a, 0xa8, 0x4f) : QColor(0x7f, 0xbf, 0x62)).name();
        QVERIFY(legend->text().contains(Theme::sectorErasedColor().name()));
        QVERIFY(legend->text().contains(Theme::sectorNotErasedColor().name()));
        QVERIFY(legend->text().contains(Theme::sectorUnknownColor().name()));
        Theme::setTheme(1 - theme);
        // Called for its effect on the label: the text is read from the label on the next line,
        // and it must now hold the other theme's colour.
        panel.legendText();
        QVERIFY(legend->text().contains(otherErased));
        Theme::setTheme(0);
        Theme::apply();
    }
};

// Creates the QApplication that the widgets need and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOrvanViewFlashSectors)
#include "tst_orvanviewflashsectors.moc"
