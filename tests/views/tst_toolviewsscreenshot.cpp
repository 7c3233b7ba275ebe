/*
 * Puts real widgets on the X screen, grabs their pixels and measures colours inside chosen
 * rectangles. The language is installed before the first test, because the expected texts are
 * picked by m_language.german(). bothThemes() builds a new log and a new table for each theme and
 * stores shots and paper colours in arrays indexed by theme, so the two themes can be compared and
 * joined into one picture after the loop. eraseQuestion() needs nothing from that loop and runs
 * with the theme it leaves behind.
 */
#include "ScreenPictures.h"
#include "ScreenshotLanguage.h"
#include "app/theme/Theme.h"
#include "dialogs/EraseModeDialog.h"
#include "module/Breakpoint.h"
#include "views/OrvanViewBreakpoints.h"
#include "views/OrvanViewCompileLog.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

// The compile log with errors, the breakpoint table and the erase question as a person sees them,
// in the light and the dark theme, on a real X server; the pictures are kept as artefacts. With
// ORVAN_SCREENSHOT_LANGUAGE=de the views speak German and the pictures' names end in "-de".
class TestToolViewsScreenshot : public QObject
{
    Q_OBJECT
private:
    // The bounds are inclusive because QRect::bottom() and right() name the last pixel inside. The
    // limits accept any clear red, so one check serves both themes: (200, 60, 60) counts, an
    // orange such as (230, 140, 40) does not. An empty area yields false.
    static bool hasReddish(const QImage &image, const QRect &area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                    return true;
            }
        }
        return false;
    }

    // The order matters: the two messages of type 2 are the fourth and fifth, and bothThemes()
    // clicks rows 3 and 4 to select them. A message added before them moves the targets.
    static void fillCompileLog(OrvanViewCompileLog &log)
    {
        const QString source = QStringLiteral("/home/user/projects/blinky/blinky.orv");
        const QString include = QStringLiteral("/home/user/projects/blinky/ports.inc");
        log.addMessage(QStringLiteral("Compile started: 10:42:07"), -1, QString(), -1, 0);
        log.addMessage(QStringLiteral("blinky.orv"), -1, source, -1, 3);
        log.addMessage(QStringLiteral("NOTHING is not defined"), -1, source, 2, 1);
        log.addMessage(QStringLiteral("[10] Parameter probably missing in this instruction"), 6010, source, 5, 2);
        log.addMessage(QStringLiteral("[31] Variable not declared: blinks"), 6031, include, 17, 2);
        log.addMessage(QStringLiteral("Duration: 00:00.008"), -1, QString(), -1, 0);
        log.addMessage(QStringLiteral("Errors: 2 , Warnings: 1"), 0, QString(), -1, 3);
    }

    // The third breakpoint, row 2 of the table, has the pass count 5 that the tooltip check in
    // bothThemes() expects. The second is disabled, so the picture holds both states.
    static QList<Breakpoint> breakpoints()
    {
        Breakpoint first(QFileInfo(QStringLiteral("/home/user/projects/blinky/blinky.orv")), 6);
        first.setLineText(QStringLiteral("count = count + 1"));
        Breakpoint second(QFileInfo(QStringLiteral("/home/user/projects/blinky/blinky.orv")), 7);
        second.setLineText(QStringLiteral("WAIT_DURATION 250"));
        second.setEnabled(false);
        Breakpoint third(QFileInfo(QStringLiteral("/home/user/projects/blinky/ports.inc")), 16);
        third.setLineText(QStringLiteral("SetPortPin(2, 1)"));
        third.setPassCount(5);
        return {first, second, third};
    }

    // Installed once for the whole run; the tests take their expected texts from german() and the
    // ending of the picture names from suffix().
    ScreenshotLanguage m_language;

private slots:
    void initTestCase()
    {
        // The checks read pixels back from the screen, so another platform plugin stops the run
        // here instead of failing later in a colour check.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_language.install());
    }

    void bothThemes()
    {
        QImage logShots[2];
        QImage breakpointShots[2];
        QColor papers[2];
        for (int theme = 0; theme < 2; ++theme) {
            // Set before the views are built, so that they are constructed under the theme being
            // pictured.
            Theme::setTheme(theme);
            OrvanViewCompileLog log;
            fillCompileLog(log);
            log.resize(620, 180);
            log.move(20, 20);
            log.show();
            QVERIFY(QTest::qWaitForWindowExposed(&log));
            // Has to agree with the row height the log uses, since the click positions are
            // computed from it. With a font height of 15 a row is 20 pixels, and the clicks at y =
            // 64 and y = 84 land 4 pixels inside rows 3 and 4.
            const int rowHeight = QFontMetrics(log.font()).height() + 5;
            // The error rows selected, as after a click and a Ctrl-click.
            const QPoint inViewport = log.viewport()->mapTo(&log, QPoint(0, 0));
            QTest::mouseClick(log.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 3 * rowHeight + 4));
            QTest::mouseClick(log.viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(40, 4 * rowHeight + 4));
            // Proves that both clicks hit the intended rows before any pixel of the selection is
            // judged.
            QCOMPARE(log.selectedRows(), QList<int>({3, 4}));
            // A factor below 100 makes lighter() darken: the expected band is slightly darker than
            // the highlight colour in theme 1 and slightly lighter in theme 0.
            const QColor band = Theme::highlightColor().lighter(theme == 1 ? 90 : 105);
            const QColor base = papers[theme] = log.viewport()->palette().color(QPalette::Base);
            // A strip near the right edge that crosses all rows. With 20-pixel rows and a strip
            // 176 pixels high, the two selected rows cover 40 pixels, about 23 in a hundred, which
            // is above the 15 asked for, and the paper keeps well over 40.
            const QRect right(inViewport.x() + log.viewport()->width() - 40, inViewport.y() + 2, 30,
                              log.viewport()->height() - 4);
            const QRect icons(inViewport.x(), inViewport.y(), rowHeight + 4, log.viewport()->height());
            // The macro repeats the whole expression until it holds or the time is up, so each try
            // grabs a new picture. The first operand stores it and && runs from left to right, so
            // the other two judge that same picture.
            QTRY_VERIFY_WITH_TIMEOUT(colourShare(logShots[theme] = grabFromScreen(log), right, band) > 15
                                         && colourShare(logShots[theme], right, base) > 40
                                         && hasReddish(logShots[theme], icons),
                                     30000);
            QVERIFY(hasColourNear(logShots[theme], QRect(inViewport, log.viewport()->size()),
                                  log.viewport()->palette().color(QPalette::WindowText), 40));

            OrvanViewBreakpoints table;
            table.setBreakpoints(breakpoints());
            QStringList headers;
            // Column 0 is left out, so the text of a column is found at headers.at(column - 1).
            for (int column = 1; column < table.columnCount(); ++column)
                headers << table.horizontalHeaderItem(column)->text();
            QCOMPARE(headers, m_language.german() ? QStringList({"Position", "Quelltext", "Durchläufe"})
                                                  : QStringList({"Location", "Source", "Pass count"}));
            // Row 2 is the breakpoint with pass count 5, and column 3 is the pass count column.
            QCOMPARE(table.item(2, 3)->toolTip(),
                     m_language.german() ? QStringLiteral("Das Programm hält bei jedem 5. Durchlauf dieser Zeile an.")
                                         : QStringLiteral("The program stops every 5 times this line is passed."));
            // Every header text fits its column as the table opens.
            for (int column = 1; column < table.columnCount(); ++column) {
                QVERIFY2(QFontMetrics(table.horizontalHeader()->font()).horizontalAdvance(headers.at(column - 1))
                             < table.columnWidth(column) - 6,
                         qPrintable(headers.at(column - 1)));
            }
            table.resize(720, 150);
            // The log is still open and ends at about y = 200; the table starts below it, so
            // neither covers the other when the screen is grabbed.
            table.move(20, 240);
            table.show();
            QVERIFY(QTest::qWaitForWindowExposed(&table));
            table.selectRow(2);
            const QPoint tableViewport = table.viewport()->mapTo(&table, QPoint(0, 0));
            // Lies near the bottom of the viewport, below the three rows, where hardly anything
            // but the paper colour may appear.
            const QRect empty(tableViewport.x() + 10, tableViewport.y() + table.viewport()->height() - 30, 300, 20);
            QTRY_VERIFY_WITH_TIMEOUT(colourShare(breakpointShots[theme] = grabFromScreen(table), empty,
                                                 table.viewport()->palette().color(QPalette::Base))
                                         > 90,
                                     30000);
        }
        // The test functions run in the order of their declaration, so eraseQuestion() starts with
        // theme 0.
        Theme::setTheme(0);
        // Each theme's paper is absent from the other's picture.
        QVERIFY(papers[0] != papers[1]);
        // One rectangle serves both shots because each log was resized to 620 by 180. Each picture
        // already had to show its own paper, so the zero shares below can only hold when the two
        // papers differ.
        const QRect whole(0, 0, logShots[0].width(), logShots[0].height());
        QCOMPARE(colourShare(logShots[0], whole, papers[1]), 0);
        QCOMPARE(colourShare(logShots[1], whole, papers[0]), 0);
        keepScreenshot(sideBySide({logShots[0], logShots[1]}), QStringLiteral("compile-log-themes%1.png").arg(m_language.suffix()));
        keepScreenshot(sideBySide({breakpointShots[0], breakpointShots[1]}), QStringLiteral("breakpoints-themes%1.png").arg(m_language.suffix()));
    }

    // Every text of the erase question fits its place.
    void eraseQuestion()
    {
        EraseModeDialog dialog(nullptr);
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("sectorsButton"))->text(),
                 m_language.german() ? QStringLiteral("Benutzte Sektoren") : QStringLiteral("Used sectors"));
        dialog.move(20, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The form's layout places its parts once the dialog is shown.
        for (QWidget *part : dialog.findChildren<QWidget *>()) {
            // Stays empty for children that are neither button nor label; an empty text is 0
            // pixels wide, so these pass as soon as they have any width.
            QString text;
            if (auto *button = qobject_cast<QPushButton *>(part))
                text = button->text();
            else if (auto *label = qobject_cast<QLabel *>(part))
                text = label->text();
            QVERIFY2(QFontMetrics(part->font()).horizontalAdvance(text) < part->width(), qPrintable(text));
        }
        QImage shot;
        // geometry() counts from the label's parent, so it matches the grabbed picture as long as
        // the label sits directly in the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(hasColourNear(shot = grabFromScreen(dialog), dialog.findChild<QLabel *>()->geometry(),
                                               dialog.palette().color(QPalette::WindowText), 60),
                                 30000);
        keepScreenshot(shot, QStringLiteral("erase-mode-dialog%1.png").arg(m_language.suffix()));
    }
};

QTEST_MAIN(TestToolViewsScreenshot)
#include "tst_toolviewsscreenshot.moc"
