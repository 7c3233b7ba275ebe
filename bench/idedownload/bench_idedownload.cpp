// A 512 KB program downloaded at 115,200 baud (the simulator holds every byte for ten bit
// times), chosen from the environment's window, and the same download by the debugger alone,
// alternated, five times each (or BENCH_RUNS); the medians set against the payload's own time
// on the line. The window adds its requests, progress bar and log to the debugger's work; the
// difference of the two medians is what it costs.
#include "DownloadRig.h"
#include "IdeDownloadRig.h"
#include "module/StateMachine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// At 115,200 baud and ten bits a byte these 524,288 bytes need 45.51 s on the line, the time the
// efficiency in print() is measured against.
constexpr quint32 ProgramSize = 512 * 1024;
constexpr int Baud = 115200;
constexpr int LongestWaitMs = 600000;

// A run that failed keeps elapsedMs at -1, which print() and main test for; zero line counts alone
// do not mark a failure.
struct Figures
{
    qint64 lineIn = 0;
    qint64 lineOut = 0;
    qint64 elapsedMs = -1;
};

Figures lineCounts(SimulatorProcess &module, qint64 elapsedMs)
{
    Figures figures;
    figures.elapsedMs = elapsedMs;
    module.control("linecount");
    const QStringList counts = module.linesStartingWith("line ");
    const QStringList last = counts.isEmpty() ? QStringList() : counts.last().split(' ');
    if (last.size() == 3) {
        figures.lineIn = last.at(1).toLongLong();
        figures.lineOut = last.at(2).toLongLong();
    }
    return figures;
}

Figures fromWindow(IdeDownloadRig &rig, const QString &program)
{
    if (!rig.open({"profile G", "runfile " + program}, 60000)) {
        std::fprintf(stderr, "the window did not connect\n");
        return Figures();
    }
    rig.module().control(QStringLiteral("baud %1").arg(Baud));
    // lineCounts later takes the last report as it stands and subtracts nothing, so the count has
    // to start anew with this request.
    rig.module().control("linecount");
    QElapsedTimer clock;
    clock.start();
    if (rig.download(program, LongestWaitMs) != IdeDownloadRig::Outcome::Done) {
        std::fprintf(stderr, "window download failed: %s\n", qPrintable(rig.lastReport()));
        return Figures();
    }
    // The clock is read before lineCounts sends its own request, so that exchange is not timed.
    const qint64 elapsed = clock.elapsed();
    // The ping comes back after the download; it is not part of it.
    const Figures figures = lineCounts(rig.module(), elapsed);
    rig.close();
    return figures;
}

Figures debuggerAlone(const QString &program)
{
    DownloadRig rig;
    if (!rig.open({"profile G", "runfile " + program}) || !rig.readStatus(60000)) {
        std::fprintf(stderr, "no module status\n");
        return Figures();
    }
    rig.module().control(QStringLiteral("baud %1").arg(Baud));
    rig.module().control("linecount");
    QElapsedTimer clock;
    clock.start();
    if (rig.download(program, LongestWaitMs) != DownloadRig::Outcome::Done)
        return Figures();
    return lineCounts(rig.module(), clock.elapsed());
}

void print(const char *label, const Figures &f)
{
    if (f.elapsedMs < 0) {
        std::printf("%-28s failed\n", label);
        return;
    }
    // Example: 529,920 bytes in both directions take 46.0 s. In a run of 50 s that is an
    // efficiency of 91.0 % (45.51 / 50), a line-bound share of 92.0 % and 4.00 s of idle line. In
    // and out are added as if they took turns on the line.
    const double payloadSeconds = double(ProgramSize) * 10 / Baud;
    const double lineSeconds = double(f.lineIn + f.lineOut) * 10 / Baud;
    std::printf("%-28s line %8lld B (in %lld, out %lld)  elapsed %7.2f s  efficiency %5.1f %%  "
                "line-bound share %5.1f %%  idle line %6.2f s\n",
                label, f.lineIn + f.lineOut, f.lineIn, f.lineOut, f.elapsedMs / 1000.0,
                100.0 * payloadSeconds / (f.elapsedMs / 1000.0), 100.0 * lineSeconds / (f.elapsedMs / 1000.0),
                f.elapsedMs / 1000.0 - lineSeconds);
}

// Takes a copy, so the caller's order of runs stays. Five runs give the third fastest; an even
// number gives the slower of the middle two. The list must not be empty.
Figures median(std::vector<Figures> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Figures &a, const Figures &b) { return a.elapsedMs < b.elapsedMs; });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Declared after home, the rig is destroyed before the folder with its settings is removed.
    IdeDownloadRig rig(home.path());
    StateMachine::setWaitScale(1.0);
    const QString program = QDir(home.path()).filePath("big.ovr");
    if (!DownloadRig::writeProgram(program, 5, ProgramSize, 0x20000)) {
        std::fprintf(stderr, "cannot write the program file\n");
        return 1;
    }
    std::printf("reference: payload alone at %d baud, 10 bits a byte: %.2f s\n", Baud, double(ProgramSize) * 10 / Baud);
    // A BENCH_RUNS that is not a number reads as 0 and is raised to one run, so median() has at
    // least one entry.
    const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? std::max(1, qEnvironmentVariableIntValue("BENCH_RUNS")) : 5;
    std::vector<Figures> window;
    std::vector<Figures> alone;
    for (int i = 0; i < runs; ++i) {
        window.push_back(fromWindow(rig, program));
        print(qPrintable(QStringLiteral("window, run %1").arg(i + 1)), window.back());
        alone.push_back(debuggerAlone(program));
        print(qPrintable(QStringLiteral("debugger alone, run %1").arg(i + 1)), alone.back());
        std::fflush(stdout);
        // One failed run ends the benchmark before the medians, where its -1 would sort as the
        // fastest.
        if (window.back().elapsedMs < 0 || alone.back().elapsedMs < 0)
            return 1;
    }
    print("median, window", median(window));
    print("median, debugger alone", median(alone));
    return 0;
}
