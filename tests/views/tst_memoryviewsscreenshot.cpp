/*
 * Builds two views at a fixed size, fills them with known data, grabs them from the screen once
 * the expected colours show, and saves the pictures. flashView and stringView return a null QImage
 * when anything differs, because QVERIFY returns without a value and so cannot stand in a function
 * that gives back a picture; bothThemes turns the null into a failure. The language must be
 * installed before the first view is built, and the theme applied before the views of each round.
 */
#include "ScreenPictures.h"
#include "ScreenshotLanguage.h"
#include "ViewerGeometry.h"
#include "app/theme/Theme.h"
#include "views/OrvanViewMemory.h"
#include "views/OrvanViewString.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

// The flash memory view and the string view on a real X server in both themes; the pictures are
// kept as artefacts for a person to look at. With ORVAN_SCREENSHOT_LANGUAGE=de they speak German.
class TestMemoryViewsScreenshot : public QObject
{
    Q_OBJECT
private:
    // Gives the part's place in window coordinates, the system of the grabbed picture. The window
    // must be an ancestor of the part, as mapTo requires.
    static QRect areaOf(QWidget &window, QWidget &part)
    {
        return QRect(part.mapTo(&window, QPoint(0, 0)), part.size());
    }

    static void drag(MemoryViewer &viewer, QPoint from, QPoint to)
    {
        QTest::mousePress(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // The move is built by hand: no button caused it, but the left one is held. Without the
        // held button it would be a hover and select nothing.
        QMouseEvent move(QEvent::MouseMove, to, viewer.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewer.viewport(), &move);
        QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }

    static QByteArray flashBytes()
    {
        // The array's length is used instead of strlen, since the text has zero bytes inside; the
        // 1 taken off is the closing zero. The head is 34 bytes, so the loop adds 566 to reach
        // 600, the length that flashView puts in its length field.
        static const char head[] = "ORVAN\x01\x05\x00program: weather station\x00\x00";
        QByteArray bytes(head, int(sizeof head - 1));
        // 37 and 256 share no factor, so the filler runs through all 256 byte values before it
        // repeats: 0, 37, 74 and so on, with 259 wrapping to 3 at i = 7.
        for (int i = 0; bytes.size() < 600; ++i)
            bytes += static_cast<char>((i * 37) % 256);
        return bytes;
    }

    // The flash memory view with bytes read and some selected; checks the viewer's paper, the
    // selection's highlight and the button's text.
    QImage flashView(const QString &readText)
    {
        FlashViewState state;
        state.addressHistory = QStringList{QStringLiteral("4096"), QStringLiteral("0")};
        state.addressText = QStringLiteral("4096");
        state.lengthHistory = QStringList{QStringLiteral("600")};
        state.lengthText = QStringLiteral("600");
        OrvanViewMemory view(state, true);
        view.resize(660, 300);
        view.move(20, 20);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return QImage();
        view.setMemoryData(4096, flashBytes());
        auto *viewer = view.findChild<MemoryViewer *>();
        const ViewerGeometry g(*viewer);
        drag(*viewer, g.hexCell(0, 8), g.hexCell(1, 12));
        const QRect viewerArea = areaOf(view, *viewer->viewport());
        QImage shot;
        // Painting reaches the X server some time after the calls that cause it, so the grab is
        // repeated until both colours are found or 30 seconds have passed. shot is assigned
        // outside the lambda and keeps the grab that passed. Moving the top edge down by half the
        // height looks for the paper in the lower half only, below the selected lines.
        const bool painted = QTest::qWaitFor(
            [&] {
                shot = grabFromScreen(view);
                return hasColourNear(shot, viewerArea, Theme::highlightColor(), 2)
                       && hasColourNear(shot, viewerArea.adjusted(0, viewerArea.height() / 2, 0, 0),
                                        viewer->viewport()->palette().color(QPalette::Base), 0);
            },
            30000);
        if (!painted)
            return QImage();
        if (view.findChild<QPushButton *>(QStringLiteral("readButton"))->text() != readText)
            return QImage();
        return shot;
    }

    // The string view with a part of a string read, or with a failure in its error line.
    QImage stringView(bool failed, const QString &readText)
    {
        StringViewState state;
        state.nameHistory = QStringList{QStringLiteral("report$")};
        state.nameText = QStringLiteral("report$");
        state.startText = QStringLiteral("10");
        state.lengthText = QStringLiteral("40");
        OrvanViewString view(state, true);
        view.setInputsEnabled(true);
        view.resize(660, 300);
        view.move(20, 20);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return QImage();
        // The failure names reprot$ while the name field holds report$, so the error text checked
        // below can only have come from the result.
        if (failed)
            view.setResult(QStringLiteral("reprot$"), 0, 14, QStringLiteral("reprot$"));
        else
            view.setStringResult(QStringLiteral("report$"),
                                 QStringLiteral("temperature 21.5 \u00b0C, humidity 48 %, wind 3 m/s\r\n"), 72, 80, 10);
        auto *error = view.findChild<QLineEdit *>(QStringLiteral("errorLineEdit"));
        auto *viewer = view.findChild<MemoryViewer *>();
        const ViewerGeometry g(*viewer);
        // The hex cells of the first line, drawn in the current text colour once the result is in.
        const QRect firstLine = areaOf(view, *viewer->viewport()).adjusted(g.hexX(0), 0, 0, 0);
        const QRect cells(firstLine.topLeft(), QSize(48 * g.cw, g.lh));
        const QColor text = viewer->viewport()->palette().color(QPalette::Active, QPalette::WindowText);
        QImage shot;
        const bool painted = QTest::qWaitFor(
            [&] {
                shot = grabFromScreen(view);
                // Antialiased letters blend with the paper and may hold no pixel of the pure text
                // colour, hence 40 here against 2 and 0 for the plain areas in flashView.
                return failed ? hasColourNear(shot, areaOf(view, *error), Theme::errorColor(), 40)
                              : hasColourNear(shot, cells, text, 40);
            },
            30000);
        // The error line must be visible exactly when the read failed, so a good result with a
        // leftover error is refused too.
        if (!painted || error->isVisible() != failed)
            return QImage();
        // Uses the view's own context and source text, so the comparison holds in whichever
        // language is installed.
        const QString failure = QCoreApplication::translate("OrvanViewString", "<undefined symbol %1>").arg(QStringLiteral("reprot$"));
        if (failed && error->text() != failure)
            return QImage();
        if (view.findChild<QPushButton *>(QStringLiteral("readButton"))->text() != readText)
            return QImage();
        return shot;
    }

    // A member, so that the language installed in initTestCase is still there when bothThemes
    // builds its views.
    ScreenshotLanguage m_language{"de", {QStringLiteral("qt_de"), QStringLiteral("de")}};

private slots:
    // The views' tables of texts are made by the first view built, so one language per run.
    void initTestCase()
    {
        // A failure here ends the run before bothThemes, as Qt Test skips the other tests when
        // initTestCase fails.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_language.install());
    }

    void bothThemes()
    {
        const QString readText = QCoreApplication::translate("OrvanViewMemory", "Read");
        const QString readStringText = QCoreApplication::translate("OrvanViewString", "Read");
        const QString undefined = QCoreApplication::translate("OrvanViewString", "<undefined symbol %1>");
        // translate gives back the source text when it finds no translation. The views would then
        // show the same English words and every comparison would pass, so a catalogue lacking
        // these entries has to be caught here.
        if (m_language.german())
            QVERIFY2(readText != QLatin1String("Read") && readStringText != QLatin1String("Read")
                         && undefined != QLatin1String("<undefined symbol %1>"),
                     "the German catalogue names the read buttons and the failures");
        QList<QImage> flash;
        QList<QImage> strings;
        QList<QImage> failures;
        for (int theme = 0; theme < 2; ++theme) {
            Theme::setTheme(theme);
            Theme::apply();
            flash << flashView(readText);
            strings << stringView(false, readStringText);
            failures << stringView(true, readStringText);
            // The checks wait until all three pictures of the round are taken; each looks at the
            // one just added.
            QVERIFY2(!flash.last().isNull(), "flash memory view painted");
            QVERIFY2(!strings.last().isNull(), "string view painted");
            QVERIFY2(!failures.last().isNull(), "string view with its error painted");
        }
        // The light picture's paper is absent from the dark one.
        QVERIFY(flash.at(0) != flash.at(1));
        // Reached only after both rounds have passed, so a failed check saves no pictures.
        keepScreenshot(sideBySide(flash), QStringLiteral("flash-memory-view%1.png").arg(m_language.suffix()));
        // The good results form the upper row and the failures the lower, with theme 0 before
        // theme 1 in each.
        keepScreenshot(oneUnderAnother({sideBySide(strings), sideBySide(failures)}), QStringLiteral("string-view%1.png").arg(m_language.suffix()));
        Theme::setTheme(0);
        Theme::apply();
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file and not in
// a header.
QTEST_MAIN(TestMemoryViewsScreenshot)
#include "tst_memoryviewsscreenshot.moc"
