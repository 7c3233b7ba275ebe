// Downloads a 512 KB program through the simulator, whose line holds every byte for ten bit
// times at 115,200 baud, nine times, and sets the median time against the payload's own time
// on that line. The payload's share of the bytes on the line is the most a download can reach
// (frames, the module's acknowledges and status answers and the commands around the blocks
// take the rest); the line-bound share shows how much of the time the line was busy at all.
#include "DownloadRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr quint32 ProgramSize = 512 * 1024;
constexpr int Baud = 115200;

struct Figures
{
    qint64 lineIn = 0;
    qint64 lineOut = 0;
    qint64 elapsedMs = -1;
};

Figures run(const QString &program, int baud)
{
    Figures figures;
    DownloadRig rig;
    if (!rig.open({"profile G", "runfile " + program}) || !rig.readStatus(60000)) {
        std::fprintf(stderr, "no module status\n");
        return figures;
    }
    rig.module().control(QStringLiteral("baud %1").arg(baud));
    rig.module().control("linecount");
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&rig.debugger(), &OrvanDebugger::signalErrorCode, [](int code) { std::fprintf(stderr, "error %d\n", code); });
    QObject::connect(&rig.debugger(), &OrvanDebugger::signalFinalTimeout,
                     [](const QString &command) { std::fprintf(stderr, "failed: %s\n", qPrintable(command)); });
    if (rig.download(program, 600000) != DownloadRig::Outcome::Done)
        return figures;
    figures.elapsedMs = clock.elapsed();
    rig.module().control("linecount");
    const QStringList counts = rig.module().linesStartingWith("line ");
    const QStringList last = counts.isEmpty() ? QStringList() : counts.last().split(' ');
    if (last.size() == 3) {
        figures.lineIn = last.at(1).toLongLong();
        figures.lineOut = last.at(2).toLongLong();
    }
    return figures;
}

void print(const char *label, const Figures &f, int baud)
{
    if (f.elapsedMs < 0) {
        std::printf("%-34s failed\n", label);
        return;
    }
    const double payloadSeconds = double(ProgramSize) * 10 / Baud;
    const double lineSeconds = double(f.lineIn + f.lineOut) * 10 / Baud;
    std::printf("%-34s line %8lld B (in %lld, out %lld)  payload %u B  elapsed %7.2f s  "
                "efficiency %5.1f %%  line-bound share %5.1f %%  payload share of the line %5.1f %%%s\n",
                label, f.lineIn + f.lineOut, f.lineIn, f.lineOut, ProgramSize, f.elapsedMs / 1000.0,
                100.0 * payloadSeconds / (f.elapsedMs / 1000.0), 100.0 * lineSeconds / (f.elapsedMs / 1000.0),
                f.lineIn + f.lineOut > 0 ? 100.0 * ProgramSize / double(f.lineIn + f.lineOut) : 0.0,
                baud == 0 ? "  (pty speed, no line model)" : "");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString program = dir.filePath("big.ovr");
    if (!DownloadRig::writeProgram(program, 5, ProgramSize, 0x20000)) {
        std::fprintf(stderr, "cannot write the program file\n");
        return 1;
    }
    std::printf("reference: payload alone at %d baud, 10 bits a byte: %.2f s\n", Baud, double(ProgramSize) * 10 / Baud);
    // Nine downloads (or BENCH_RUNS, at least one) over the modelled line; the median counts.
    // With BENCH_RUNS set the download over the unthrottled line is left out, so that runs of
    // two builds can be alternated one download at a time.
    const bool counted = qEnvironmentVariableIsSet("BENCH_RUNS");
    const int runs = counted ? std::max(1, qEnvironmentVariableIntValue("BENCH_RUNS")) : 9;
    std::vector<Figures> modelled;
    for (int i = 0; i < runs; ++i) {
        modelled.push_back(run(program, Baud));
        print(qPrintable(QStringLiteral("download %1, line modelled at %2").arg(i + 1).arg(Baud)), modelled.back(), Baud);
        std::fflush(stdout);
        if (modelled.back().elapsedMs < 0)
            return 1;
    }
    std::sort(modelled.begin(), modelled.end(), [](const Figures &a, const Figures &b) { return a.elapsedMs < b.elapsedMs; });
    print("median download, line modelled", modelled[modelled.size() / 2], Baud);
    if (!counted)
        print("download, unthrottled pty", run(program, 0), 0);
    return 0;
}
