// Styles a 100,000-line source page by page from top to bottom, then types at its end and
// times each restyle of the visible page. The top-to-bottom figure is the reference: it is what
// every keystroke would cost if styling were not limited to the lines on screen.
// Run with QT_QPA_PLATFORM=offscreen.
#include "BestOf.h"
#include "app/theme/Theme.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanLexer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

namespace {

const int kLines = 100000;

// TASK MAIN, 99,998 body lines and END make kLines lines. The newline after END leaves one more,
// empty line in the editor, and the typing starts there.
QString source()
{
    // The lines repeat in a cycle of nine, three of them a #CM block. The last index used is
    // 99,998, and 99,998 % 9 = 8, so the cycle ends complete. A different kLines can stop inside
    // the block and leave it open ahead of the typed text.
    const char *const body[] = {
        "  count = ABS(-12) + 0fh + 101b + 17o + 1.5 ' numbers of every form",
        "  PRINT \"Gr\u00fc\u00dfe & \", count; text$",
        "  IF count > 10 THEN",
        "    text$ = \"a\\\"b\" + \"c\"",
        "  ENDIF",
        "#CM",
        "  commented out",
        "#ENDCM",
        "  x = 1.2.3 + y(2) * 3k",
    };
    QString text;
    QTextStream out(&text);
    out << "TASK MAIN\n";
    for (int i = 1; i < kLines - 1; ++i)
        out << QString::fromUtf8(body[i % (sizeof(body) / sizeof(body[0]))]) << '\n';
    out << "END\n";
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool removeBlanks = true;
    OrvanEditor editor(nullptr, QFont(QStringLiteral("Monospace"), 10), true, true, Theme::defaultSyntaxStyles(0),
                       QStringLiteral("#00ff00"), removeBlanks, false);
    editor.setInstructionKeywords({QStringLiteral("PRINT"), QStringLiteral("IF"), QStringLiteral("THEN"),
                                   QStringLiteral("ENDIF"), QStringLiteral("TASK"), QStringLiteral("END")});
    editor.setFunctionKeywords({QStringLiteral("ABS")});
    editor.resize(1000, 800);
    editor.show();
    editor.setText(source());
    editor.enableLexerTracking();
    editor.rebuildCommentBlocks();
    // The page is also the step of the loop below, so it must be above zero for the loop to end.
    const int page = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));

    const qint64 topToBottom = bestOf(3, [&] {
        QElapsedTimer timer;
        timer.start();
        // With a page of 40 lines, 100,001 lines take 2,501 steps. Scrolling is inside the timed
        // span here, unlike in the typing part.
        for (int first = 0; first < editor.lines(); first += page) {
            editor.setFirstVisibleLine(first);
            editor.restyle();
        }
        return timer.nsecsElapsed();
    });

    // Typing at the end: one character, then the restyle the editor asks for on screen.
    editor.setCursorPosition(editor.lines() - 1, 0);
    editor.ensureCursorVisible();
    std::vector<qint64> perKey;
    const QString typed = QStringLiteral("  PRINT \"typed & more\" ' at the end");
    for (int round = 0; round < 10; ++round) {
        for (const QChar c : typed) {
            editor.insert(QString(c));
            // Inserting leaves the caret in front of the new character, so without this move the
            // text would go in backwards. Both steps come before the timer starts, which leaves
            // the restyle alone in the figure.
            editor.setCursorPosition(editor.lines() - 1, editor.text(editor.lines() - 1).size());
            QElapsedTimer timer;
            timer.start();
            editor.restyle();
            perKey.push_back(timer.nsecsElapsed());
        }
        editor.insert(QStringLiteral("\n"));
        // The newline has added a line, so lines() is read again to put the caret on the new,
        // empty last line.
        editor.setCursorPosition(editor.lines() - 1, 0);
    }
    std::sort(perKey.begin(), perKey.end());
    // Ten rounds of 35 characters give 350 samples: index 175 is the upper of the two middle
    // values, and 350 * 95 / 100 = 332 the 95th percentile. Multiplying first matters, as 95 / 100
    // alone is 0 in integers.
    const qint64 median = perKey[perKey.size() / 2];
    const qint64 p95 = perKey[perKey.size() * 95 / 100];
    const qint64 worst = perKey.back();

    QTextStream(stdout) << "lines " << kLines << ", " << page << " lines a page\n"
                        << "reference, whole document styled top to bottom page by page: " << topToBottom / 1000000.0 << " ms ("
                        << double(topToBottom) / 1000.0 / (editor.lines() / page + 1) << " us a page)\n"
                        << "typing at the end, restyle of the visible page: median " << median / 1000.0
                        << " us, 95th percentile " << p95 / 1000.0 << " us, worst " << worst / 1000.0 << " us ("
                        << perKey.size() << " keys)\n";
    return 0;
}
