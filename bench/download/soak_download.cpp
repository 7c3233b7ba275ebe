// 1,000 downloads through the simulator, each with fault switches chosen at random. Counts
// downloads reported good whose flash differs from the program (must be 0), runs with no
// outcome within the longest wait (must be 0), and failed runs after which the link
// answered again (recoveries), and runs without a fault that failed (must be 0). The state
// machine's waits are divided by 5 so that the runs end in minutes: its shortest wait of a
// download stays at 100 ms, far above a loaded machine's latency, and the delay fault is
// divided alike, so that faults and their order are what real waits would see.
#include "DownloadRig.h"
#include "ExpectedFlash.h"
#include "RandomLineFaults.h"
#include "module/StateMachine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int WaitDivisor = 5;
// The longest wait of a download's commands (an erase of the whole flash), scaled, with room.
constexpr int LongestWaitMs = 700000 / WaitDivisor;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    StateMachine::setWaitScale(1.0 / WaitDivisor);
    QTemporaryDir dir;
    const QString program = dir.filePath("soak.ovr");
    if (!DownloadRig::writeProgram(program, 5, 30000, 0x20000))
        return 1;
    QRandomGenerator random(20240307);

    DownloadRig rig;
    QStringList expected;
    int good = 0, failed = 0, wrongFlash = 0, hangs = 0, recoveries = 0, unrecovered = 0, cleanFailed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < runs; ++run) {
        if (expected.isEmpty() || !rig.module().control("ping")) {
            if (!rig.open({"profile G", "runfile " + program})) {
                std::fprintf(stderr, "run %d: the simulator did not start\n", run);
                return 1;
            }
            if (!rig.readStatus(LongestWaitMs)) {
                std::fprintf(stderr, "run %d: a fresh simulator gave no status\n", run);
                return 1;
            }
            expected = ExpectedFlash::linesFor(program, rig.debugger().moduleInfo());
        }
        // A fault armed for a command the last run never reached must not strike this one.
        rig.module().control("clear");
        const QStringList faults = randomLineFaults(random, WaitDivisor);
        for (const QString &line : faults)
            rig.module().control(line);
        const int flashLinesBefore = rig.module().linesStartingWith("flash ").size();
        const DownloadRig::Outcome outcome = rig.download(program, LongestWaitMs);
        if (outcome == DownloadRig::Outcome::Hung) {
            ++hangs;
            std::fprintf(stderr, "run %d hung with %s\n", run, qPrintable(faults.join(", ")));
            expected.clear();
            continue;
        }
        if (outcome == DownloadRig::Outcome::Done) {
            ++good;
            QStringList flash = rig.module().linesStartingWith("flash ").mid(flashLinesBefore);
            flash.sort();
            if (flash != expected) {
                ++wrongFlash;
                std::fprintf(stderr, "run %d: reported good, flash differs (%s)\n", run, qPrintable(faults.join(", ")));
            }
            continue;
        }
        ++failed;
        if (faults.isEmpty()) {
            ++cleanFailed;
            std::fprintf(stderr, "run %d failed without a fault\n", run);
        }
        // The fault is spent; the queue must take the next request on the same link.
        rig.module().control("clear");
        if (rig.readStatus(LongestWaitMs)) {
            ++recoveries;
        } else {
            ++unrecovered; // the line itself is gone (cut, vanish): a new simulator follows
            expected.clear();
        }
    }
    const bool clean = rig.close();
    std::printf("runs %d: good %d, failed %d (without a fault %d), good with differing flash %d, hangs %d, "
                "recoveries %d, line gone %d, link thread ended %s, elapsed %.1f s\n",
                runs, good, failed, cleanFailed, wrongFlash, hangs, recoveries, unrecovered, clean ? "yes" : "no",
                clock.elapsed() / 1000.0);
    return wrongFlash == 0 && hangs == 0 && cleanFailed == 0 && clean ? 0 : 1;
}
