#include "ScreenPictures.h"
#include "ScreenshotLanguage.h"
#include "editor/GoToWindow.h"
#include "editor/OrvanViewSearchResults.h"
#include "editor/SearchWindow.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QtTest>

// Shows the find window, the go-to window and a filled results view on a real X server and
// keeps one picture of the three, and one of the find window's replace tab; in German too.
class TestSearchScreenshot : public QObject
{
    Q_OBJECT
    ScreenshotLanguage m_language;
private slots:
    void windows()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_language.install());
        SearchOptions options;
        options.findWords = QStringList{"SetPortPin", "count"};
        options.findText = "SetPortPin";
        SearchWindow find(nullptr, options);
        find.setFindAllRunning(true, 12);
        find.showFindAllProgress(42);
        GoToWindow goTo;
        goTo.setCurrentLine(9);
        goTo.setLineCount(200);
        OrvanViewSearchResults results;
        results.resize(500, 200);
        SearchResultSet set;
        set.expression = "SetPortPin";
        set.startTime = QDateTime(QDate(2024, 5, 6), QTime(13, 4, 5));
        SearchFileResult file;
        file.path = "/home/user/blink.bas";
        file.hits = {{3, 2, 10, "SetPortPin(2, 1)"}, {9, 2, 10, "SetPortPin(2, 0)"}};
        file.hitCount = 2;
        set.files = {file, SearchFileResult()};
        results.addSearchRun(set);

        QList<QImage> shots;
        for (QWidget *window : {static_cast<QWidget *>(&find), static_cast<QWidget *>(&goTo),
                                static_cast<QWidget *>(&results)}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window, 30000));
            QImage shot;
            QTRY_VERIFY_WITH_TIMEOUT((shot = grabFromScreen(*window), colourCount(shot) > 4), 30000);
            shots << shot;
        }
        // The replace tab is drawn by the window itself: the other windows lie over it on the screen.
        find.showReplaceTab();
        QImage replace;
        QTRY_VERIFY_WITH_TIMEOUT((replace = find.grab().toImage(), colourCount(replace) > 4), 30000);
        shots << replace;
        keepScreenshot(sideBySide(shots), QStringLiteral("search-windows%1.png").arg(m_language.suffix()));
    }
};

QTEST_MAIN(TestSearchScreenshot)
#include "tst_searchscreenshot.moc"
