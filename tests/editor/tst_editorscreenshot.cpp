/*
 * Renders the same sample source once per theme and judges the result by pixel colours. Each round
 * sets the theme, builds and fills an editor, then grabs the screen until first the paper and then
 * the comment colour shows. The last grab of each round is kept for the final comparison between
 * the themes and for the joined picture. The arrays are indexed by theme number, 0 for light and 1
 * for dark.
 */
#include "ScreenPictures.h"
#include "app/theme/Theme.h"
#include "editor/OrvanEditor.h"

#include "TestTimeouts.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QWindow>
#include <QtTest>

// Shows a styled editor in each theme on a real X server and keeps the picture of both.
class TestEditorScreenshot : public QObject
{
    Q_OBJECT
private:
    // The share of pixels in the text area's right half, beyond the text, that are the paper colour.
    static double paperShare(const QImage &image, const QRect &area, QRgb paper)
    {
        int hits = 0;
        int total = 0;
        // Every third pixel in both directions is enough for a share and costs about a ninth of
        // the work.
        for (int y = area.top(); y <= area.bottom(); y += 3) {
            for (int x = area.left(); x <= area.right(); x += 3) {
                ++total;
                // The mask drops the alpha byte, so only red, green and blue are compared.
                hits += (image.pixel(x, y) & 0xffffff) == (paper & 0xffffff);
            }
        }
        // An area without pixels gives 0 and avoids a division by zero.
        return total ? double(hits) / total : 0;
    }

private slots:
    void bothThemes()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        // Begins with a comment block, because the comment colour is looked for in the topmost 40
        // pixels.
        const QString sample = QStringLiteral(
            "#CM Sample for the screenshot\n  a comment block\n#ENDCM\n#define LIMIT 10 ' upper bound\n"
            "TASK MAIN\n  LONG count\n  STRING text$\n  count = ABS(-12) + 0fh + 101b + 17o + 1.5\n"
            "  text$ = \"Gr\u00fc\u00dfe & \n  weiter\" ' a string across lines\n  PRINT text$; count\n"
            "  x = 1.2.3 ' invalid number\nEND\n");
        QImage shots[2];
        const QRgb papers[2] = {qRgb(0xff, 0xff, 0xff), qRgb(0x1e, 0x1e, 0x1e)};
        const QColor comments[2] = {QColor(0x00, 0x00, 0xff), QColor(0x7f, 0x9f, 0xd4)};
        for (int theme = 0; theme < 2; ++theme) {
            // Must precede the editor's set-up: editorColors() is given no theme number, unlike
            // the syntax styles and the word marker colour.
            Theme::setTheme(theme);
            const bool removeBlanks = true;
            OrvanEditor editor(nullptr, QFont(QStringLiteral("Monospace"), 12), true, true,
                               Theme::defaultSyntaxStyles(theme), Theme::wordMarkerColorName(theme), removeBlanks,
                               false);
            editor.setColors(Theme::editorColors());
            editor.setInstructionKeywords({QStringLiteral("PRINT"), QStringLiteral("TASK"), QStringLiteral("END"),
                                           QStringLiteral("LONG"), QStringLiteral("STRING")});
            editor.setFunctionKeywords({QStringLiteral("ABS")});
            editor.setText(sample);
            editor.enableLexerTracking();
            editor.rebuildCommentBlocks();
            editor.addMarker(10, 2, 0);
            editor.resize(640, 360);
            editor.move(20, 20);
            editor.show();
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            // The last quarter of the width, less a strip at the right and bottom edges: an editor
            // 640 wide and 360 high gives x from 480, 135 wide and 330 high.
            const QRect paperArea(editor.width() * 3 / 4, 5, editor.width() / 4 - 25, editor.height() - 30);
            QTRY_VERIFY_WITH_TIMEOUT(paperShare(shots[theme] = grabFromScreen(editor), paperArea, papers[theme]) > 0.9, scaledTimeout(60000));
            // Starts right of the first two margins, so that their colours cannot pass for comment
            // text.
            const QRect textArea(editor.marginWidth(0) + editor.marginWidth(1), 0, editor.width() / 2, 40);
            // Smoothed glyph edges blend into the paper, so thin strokes may miss the exact
            // colour; the tolerance of 40 allows for that.
            QTRY_VERIFY_WITH_TIMEOUT(hasColourNear(shots[theme] = grabFromScreen(editor), textArea, comments[theme], 40), scaledTimeout(60000));
        }
        // The light paper is absent from the dark picture's text area and the other way round.
        const QRect area(shots[0].width() * 3 / 4, 5, shots[0].width() / 4 - 25, shots[0].height() - 30);
        QVERIFY(paperShare(shots[1], area, papers[0]) < 0.01);
        QVERIFY(paperShare(shots[0], area, papers[1]) < 0.01);

        keepScreenshot(sideBySide({shots[0], shots[1]}), QStringLiteral("editor-themes.png"));
    }
};

QTEST_MAIN(TestEditorScreenshot)
#include "tst_editorscreenshot.moc"
