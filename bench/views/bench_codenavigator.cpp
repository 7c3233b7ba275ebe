// Types into a 10,000-line source and times what each keystroke costs the code navigator: the
// outline rebuilt from the whole text, then laid out and painted. The reference, timed in turn
// with it, is what the keystroke costs before the navigator sees it: the editor's insert and the
// copy of its whole text that the main window hands over. Target: a rebuild under 16 ms, one
// frame. Times are the thread's processor time. Run with QT_QPA_PLATFORM=offscreen; an argument
// sets the number of lines.
#include "app/theme/Theme.h"
#include "editor/OrvanEditor.h"
#include "views/OrvanViewCodeNavigator.h"

#include <QApplication>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// A program as people write them: defines and globals at the top, then tasks and subroutines
// of 20 to 40 lines with their own variables and statements.
QString source(int lines)
{
    QString text;
    QTextStream out(&text);
    int written = 0;
    auto line = [&](const QString &l) {
        out << l << "\r\n";
        ++written;
    };
    for (int i = 0; i < 40; ++i)
        line(QStringLiteral("#DEFINE LIMIT_%1 %2   ' limit of channel %1").arg(i).arg(i * 16));
    const char *const types[] = {"BYTE", "WORD", "LONG", "REAL", "STRING"};
    for (int i = 0; i < 150; ++i)
        line(QStringLiteral("%1 global%2").arg(QLatin1String(types[i % 5])).arg(i));
    for (int routine = 0; written < lines - 1; ++routine) {
        line(QStringLiteral("%1 routine%2").arg(routine % 7 == 0 ? "TASK" : "SUB").arg(routine));
        for (int i = 0; i < 3; ++i)
            line(QStringLiteral("  %1 local%2").arg(QLatin1String(types[(routine + i) % 5])).arg(i));
        const int body = 16 + routine % 21;
        for (int i = 0; i < body && written < lines - 2; ++i) {
            switch (i % 6) {
            case 0: line(QStringLiteral("  IF local0 > LIMIT_%1 THEN").arg(i % 40)); break;
            case 1: line(QStringLiteral("    local1 = local1 + global%1 * 3").arg(i % 150)); break;
            case 2: line(QStringLiteral("  ENDIF")); break;
            case 3: line(QStringLiteral("  PRINT #1, \"value \"; local1   ' trace")); break;
            case 4: line(QStringLiteral("  WAIT_DURATION 10")); break;
            default: line(QString()); break;
            }
        }
        line(QStringLiteral("END"));
    }
    return text;
}

// Processor time of this thread: on a machine that other work keeps busy, waiting for a core
// would otherwise count as work.
qint64 threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class Stopwatch
{
public:
    void start() { m_start = threadNanoseconds(); }
    qint64 nsecsElapsed() const { return threadNanoseconds() - m_start; }

private:
    qint64 m_start = 0;
};

struct Figures
{
    qint64 median;
    qint64 p95;
    qint64 worst;
};

Figures figuresOf(std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 95 / 100], times.back()};
}

QString ms(qint64 nsecs)
{
    return QString::number(nsecs / 1e6, 'f', 2) + QStringLiteral(" ms");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString file = QStringLiteral("/bench/program.orv");

    // The editor keeps a reference to this setting.
    const bool removeBlanks = false;
    OrvanEditor editor(nullptr, QFont(QStringLiteral("Monospace"), 10), true, true, Theme::defaultSyntaxStyles(0),
                       QStringLiteral("#00ff00"), removeBlanks, false);
    editor.setText(source(lines));
    OrvanViewCodeNavigator navigator;
    navigator.resize(300, 800);
    navigator.show();
    navigator.slotAddToCodeNavigator(file, editor.text());
    // The user has the file, its groups and a few subroutines open.
    QTreeWidgetItem *fileNode = navigator.topLevelItem(0);
    fileNode->setExpanded(true);
    for (int i = 0; i < fileNode->childCount(); ++i)
        fileNode->child(i)->setExpanded(true);
    navigator.slotUpdateCodeNavigator(file, editor.text());
    app.processEvents();

    // Typing a line in the middle of the program, one key at a time.
    const QString typed = QStringLiteral("  local2 = local2 + 1 ' typed");
    editor.setCursorPosition(editor.lines() / 2, 0);
    std::vector<qint64> reference;
    std::vector<qint64> rebuild;
    std::vector<qint64> rebuildAndPaint;
    int items = 0;
    for (int round = 0; round < 8; ++round) {
        for (const QChar c : typed) {
            Stopwatch timer;
            timer.start();
            editor.insert(QString(c));
            int line = 0;
            int index = 0;
            editor.getCursorPosition(&line, &index);
            editor.setCursorPosition(line, index + 1);
            const QString text = editor.text();
            reference.push_back(timer.nsecsElapsed());

            timer.start();
            navigator.slotUpdateCodeNavigator(file, text);
            rebuild.push_back(timer.nsecsElapsed());
            navigator.viewport()->repaint();
            rebuildAndPaint.push_back(timer.nsecsElapsed());
        }
        editor.insert(QStringLiteral("\r\n"));
        int line = 0;
        int index = 0;
        editor.getCursorPosition(&line, &index);
        editor.setCursorPosition(line + 1, 0);
    }
    std::function<void(QTreeWidgetItem *)> count = [&](QTreeWidgetItem *item) {
        items += item->childCount();
        for (int i = 0; i < item->childCount(); ++i)
            count(item->child(i));
    };
    count(navigator.topLevelItem(0));

    const Figures ref = figuresOf(reference);
    const Figures outline = figuresOf(rebuild);
    const Figures painted = figuresOf(rebuildAndPaint);
    QTextStream(stdout) << "lines " << editor.lines() << ", outline items " << items << ", " << rebuild.size()
                        << " keys\n"
                        << "reference, editor insert and whole-text copy: median " << ms(ref.median) << ", 95th percentile "
                        << ms(ref.p95) << ", worst " << ms(ref.worst) << "\n"
                        << "outline rebuild: median " << ms(outline.median) << ", 95th percentile " << ms(outline.p95)
                        << ", worst " << ms(outline.worst) << "\n"
                        << "outline rebuild, layout and paint: median " << ms(painted.median) << ", 95th percentile "
                        << ms(painted.p95) << ", worst " << ms(painted.worst) << "\n";
    return 0;
}
