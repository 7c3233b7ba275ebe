// Scrolls the memory viewer from the first line of a 1 MB block to the last, page by page and
// by wheel steps of three lines, and times each step: the scroll, the conversion of the lines
// on screen and the paint. The reference is the same walk over a block of 4 KB, alternated with
// it in one run; equal figures show the cost of a page does not grow with the block.
// Run with QT_QPA_PLATFORM=offscreen.
#include "views/MemoryViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

QByteArray block(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 0x2545f491u;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

// One walk from top to bottom in steps of the given lines (0: a page), with a fresh block;
// the time of every step in nanoseconds.
std::vector<qint64> walk(MemoryViewer &viewer, const QByteArray &bytes, int lines, bool allSelected)
{
    viewer.setData(bytes, 0x80000000u);
    if (allSelected)
        viewer.slotSelectAll();
    QScrollBar *bar = viewer.verticalScrollBar();
    bar->setValue(0);
    const int step = lines ? lines : bar->pageStep();
    std::vector<qint64> times;
    QElapsedTimer timer;
    for (int value = 0; value <= bar->maximum(); value += step) {
        timer.start();
        bar->setValue(value);
        viewer.viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
    }
    return times;
}

struct Figures
{
    std::vector<qint64> all;
    void add(const std::vector<qint64> &times) { all.insert(all.end(), times.begin(), times.end()); }
    qint64 at(int percent)
    {
        std::sort(all.begin(), all.end());
        return all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * percent / 100)];
    }
};

QString us(qint64 ns)
{
    return QString::number(ns / 1000.0, 'f', 1) + QStringLiteral(" us");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MemoryViewer viewer;
    viewer.resize(760, 520);
    viewer.show();
    QCoreApplication::processEvents();

    const QByteArray large = block(1024 * 1024);
    const QByteArray small = block(4096);
    const int rounds = 5;
    Figures largePages, smallPages, largeWheel, smallWheel, largeSelected;
    qint64 wholeLargeWalk = 0;
    for (int round = 0; round < rounds; ++round) {
        // Alternated so that a busy moment of the machine falls on both alike.
        QElapsedTimer whole;
        whole.start();
        largePages.add(walk(viewer, large, 0, false));
        wholeLargeWalk = round == 0 ? whole.nsecsElapsed() : std::min(wholeLargeWalk, whole.nsecsElapsed());
        for (int i = 0; i < 64; ++i)
            smallPages.add(walk(viewer, small, 0, false));
        largeWheel.add(walk(viewer, large, 3, false));
        for (int i = 0; i < 32; ++i)
            smallWheel.add(walk(viewer, small, 3, false));
        largeSelected.add(walk(viewer, large, 0, true));
    }

    const int pageLines = viewer.verticalScrollBar()->pageStep();
    QTextStream(stdout) << "viewport " << viewer.viewport()->width() << " x " << viewer.viewport()->height() << ", "
                        << pageLines << " lines a page, " << rounds << " rounds alternated\n"
                        << "1 MB by pages (" << largePages.all.size() / rounds << " pages, best walk "
                        << wholeLargeWalk / 1000000.0 << " ms): median " << us(largePages.at(50)) << ", 95th "
                        << us(largePages.at(95)) << ", worst " << us(largePages.at(100)) << " a page\n"
                        << "4 KB by pages (reference):   median " << us(smallPages.at(50)) << ", 95th "
                        << us(smallPages.at(95)) << ", worst " << us(smallPages.at(100)) << " a page\n"
                        << "1 MB by wheel steps of 3 lines: median " << us(largeWheel.at(50)) << ", 95th "
                        << us(largeWheel.at(95)) << ", worst " << us(largeWheel.at(100)) << " a step\n"
                        << "4 KB by wheel steps (reference): median " << us(smallWheel.at(50)) << ", 95th "
                        << us(smallWheel.at(95)) << ", worst " << us(smallWheel.at(100)) << " a step\n"
                        << "1 MB by pages, all selected: median " << us(largeSelected.at(50)) << ", 95th "
                        << us(largeSelected.at(95)) << ", worst " << us(largeSelected.at(100)) << " a page\n";
    return 0;
}
