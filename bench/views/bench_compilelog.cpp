// 10,000 compile messages reach the compile log in one compile. Three figures, each for the log
// as built (column widths kept as rows arrive) and for the reference, the same log measuring the
// texts of all rows on every paint, run in turn and given as medians:
// - adding the rows with a paint after every 100 of them, as an event loop busy with queued
//   messages paints now and then;
// - one paint of the full log, which is what every scroll, hover and resize costs;
// - the rows sent by a thread through a queued connection, as the compile job sends them: the
//   time until the last one is shown, and the longest time the GUI thread gave no turn to a timer.
// Run with QT_QPA_PLATFORM=offscreen.
#include "views/OrvanViewCompileLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

const int kRows = 10000;

// The log as built; it counts its paints, so that both logs are seen to paint as often.
class KeptWidths : public OrvanViewCompileLog
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        OrvanViewCompileLog::paintEvent(event);
    }
};

// What a log without kept widths does on every paint: measure every row's three texts.
class MeasuringEveryPaint : public OrvanViewCompileLog
{
public:
    int paints = 0;
    int widest = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        const QFontMetrics metrics(font());
        int line = 0;
        int file = 0;
        int text = 0;
        for (const CompileMessage &row : messages()) {
            line = qMax(line, metrics.horizontalAdvance(QString::number(row.line)));
            file = qMax(file, metrics.horizontalAdvance(QFileInfo(row.file).fileName()));
            text = qMax(text, metrics.horizontalAdvance(row.message));
        }
        widest = line + file + text;
        OrvanViewCompileLog::paintEvent(event);
    }
};

struct Message
{
    QString text;
    QString file;
    int line;
    int type;
};

// Warnings and errors of a large program spread over a few files, worded like the compiler's.
std::vector<Message> messages()
{
    const char *const files[] = {"/home/user/project/main.orv", "/home/user/project/lib/ports.inc",
                                 "/home/user/project/lib/display.inc", "/home/user/project/tasks/measure.inc"};
    const char *const texts[] = {"[31] Variable not declared: %1", "Variable %1 is declared but never used",
                                 "[10] Parameter probably missing in this instruction: %1",
                                 "[54] Type mismatch in assignment to %1"};
    std::vector<Message> result;
    for (int i = 0; i < kRows; ++i) {
        Message m;
        m.text = QString::fromLatin1(texts[i % 4]).arg(QStringLiteral("counter_%1").arg(i * 7919 % 100000));
        m.file = QString::fromLatin1(files[i % 4]);
        m.line = 1 + i * 3;
        m.type = 1 + i % 2;
        result.push_back(m);
    }
    return result;
}

class Sender : public QObject
{
    Q_OBJECT
public:
    void sendAll(const std::vector<Message> &rows)
    {
        for (const Message &m : rows)
            emit signalCompileMessage(m.text, -1, m.file, m.line, m.type);
    }
signals:
    void signalCompileMessage(QString msg, int errNo, QString file, int line, int type);
};

// Shows the log and waits until its window can be painted: before, a repaint does nothing.
void showExposed(QWidget &view)
{
    view.resize(900, 400);
    view.show();
    while (!view.windowHandle() || !view.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Timed
{
    qint64 time;
    int paints;
};

template <typename View>
Timed addWithPaints(const std::vector<Message> &rows)
{
    View view;
    showExposed(view);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRows; ++i) {
        const Message &m = rows[i];
        view.slotCompileMessage(m.text, -1, m.file, m.line, m.type);
        if (i % 100 == 99)
            view.viewport()->repaint();
    }
    return {timer.nsecsElapsed(), view.paints};
}

template <typename View>
qint64 onePaint(View &view)
{
    QElapsedTimer timer;
    timer.start();
    view.viewport()->repaint();
    return timer.nsecsElapsed();
}

struct Queued
{
    qint64 total;
    qint64 longestStall;
    int paints;
};

template <typename View>
Queued queuedFromThread(const std::vector<Message> &rows)
{
    View view;
    showExposed(view);
    QThread thread;
    Sender sender;
    sender.moveToThread(&thread);
    QObject::connect(&sender, &Sender::signalCompileMessage, &view, &OrvanViewCompileLog::slotCompileMessage,
                     Qt::QueuedConnection);
    thread.start();
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - lastTick);
        lastTick = now;
    });
    ticker.start(1);
    clock.start();
    QMetaObject::invokeMethod(&sender, [&] { sender.sendAll(rows); });
    while (view.messages().size() < kRows)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    view.viewport()->repaint();
    const qint64 total = clock.nsecsElapsed();
    longest = qMax(longest, total - lastTick);
    thread.quit();
    thread.wait();
    return {total, longest, view.paints};
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ms(qint64 ns)
{
    return ns / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::vector<Message> rows = messages();
    const int rounds = 5;

    std::vector<qint64> keptAdd, refAdd;
    int keptAddPaints = 0;
    int refAddPaints = 0;
    for (int round = 0; round < rounds; ++round) {
        const Timed kept = addWithPaints<KeptWidths>(rows);
        const Timed reference = addWithPaints<MeasuringEveryPaint>(rows);
        keptAdd.push_back(kept.time);
        refAdd.push_back(reference.time);
        keptAddPaints = kept.paints;
        refAddPaints = reference.paints;
    }

    std::vector<qint64> keptPaint, refPaint;
    {
        KeptWidths kept;
        MeasuringEveryPaint reference;
        for (auto *view : {static_cast<OrvanViewCompileLog *>(&kept), static_cast<OrvanViewCompileLog *>(&reference)}) {
            showExposed(*view);
            for (const Message &m : rows)
                view->addMessage(m.text, -1, m.file, m.line, m.type);
        }
        for (int round = 0; round < 21; ++round) {
            keptPaint.push_back(onePaint(kept));
            refPaint.push_back(onePaint(reference));
        }
    }

    std::vector<qint64> keptQueued, refQueued, keptStall, refStall, keptQueuedPaints, refQueuedPaints;
    for (int round = 0; round < rounds; ++round) {
        const Queued kept = queuedFromThread<KeptWidths>(rows);
        const Queued reference = queuedFromThread<MeasuringEveryPaint>(rows);
        keptQueued.push_back(kept.total);
        keptStall.push_back(kept.longestStall);
        keptQueuedPaints.push_back(kept.paints);
        refQueued.push_back(reference.total);
        refStall.push_back(reference.longestStall);
        refQueuedPaints.push_back(reference.paints);
    }

    QTextStream out(stdout);
    out << kRows << " messages, medians of " << rounds << " runs (one paint: of 21)\n"
        << "adding with a paint every 100 rows: kept widths " << ms(median(keptAdd)) << " ms (" << keptAddPaints
        << " paints), reference " << ms(median(refAdd)) << " ms (" << refAddPaints << " paints)\n"
        << "one paint of the full log: kept widths " << ms(median(keptPaint)) << " ms, reference "
        << ms(median(refPaint)) << " ms\n"
        << "queued from a thread until shown: kept widths " << ms(median(keptQueued)) << " ms (longest stall "
        << ms(median(keptStall)) << " ms, " << median(keptQueuedPaints) << " paints), reference "
        << ms(median(refQueued)) << " ms (longest stall " << ms(median(refStall)) << " ms, "
        << median(refQueuedPaints) << " paints)\n";
    return 0;
}

#include "bench_compilelog.moc"
