// 200 downloads chosen from the environment's window through the simulator, each with fault
// switches chosen at random. Counts downloads the window reported good whose flash differs from
// the program (must be 0), downloads without a report within the longest wait (must be 0),
// windows that did not take requests again after a download (must be 0), clean downloads that
// failed (must be 0), and how the faulted ones ended. The module's waits are divided by 5 and
// the ping runs every 100 ms, as in the debugger's own soak, so that the runs end in minutes.
#include "DownloadRig.h"
#include "ExpectedFlash.h"
#include "IdeDownloadRig.h"
#include "RandomLineFaults.h"
#include "mainwindow/modulecontrol/ModuleConnection.h"
#include "module/StateMachine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int WaitDivisor = 5;
constexpr int LongestWaitMs = 700000 / WaitDivisor;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    QTemporaryDir home;
    IdeDownloadRig rig(home.path());
    StateMachine::setWaitScale(1.0 / WaitDivisor);
    ModuleConnection::setPingInterval(100);
    const QString program = QDir(home.path()).filePath("soak.ovr");
    if (!DownloadRig::writeProgram(program, 5, 30000, 0x20000))
        return 1;
    QRandomGenerator random(20261215);
    bool fresh = true;
    int good = 0, failed = 0, refused = 0, wrongFlash = 0, hangs = 0, stuck = 0, cleanFailed = 0, linesGone = 0;
    int faultsInjected = 0;
    QMap<QString, int> reports;
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < runs; ++run) {
        if (fresh) {
            QElapsedTimer openClock;
            openClock.start();
            if (!rig.open({"profile G", "runfile " + program}, LongestWaitMs)) {
                std::fprintf(stderr, "run %d: the window did not connect to a fresh simulator\n", run);
                return 1;
            }
            fresh = false;
            if (qEnvironmentVariableIsSet("SOAK_VERBOSE"))
                std::fprintf(stderr, "run %d: window connected after %lld ms\n", run, openClock.elapsed());
        }
        // A fault armed for a command the last run never reached must not strike this one.
        rig.module().control("clear");
        // A second argument names the faults of every run ("at !J nak 1;at !FT garbage"), to look
        // at one case again.
        const QStringList faults = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                            : randomLineFaults(random, WaitDivisor);
        faultsInjected += faults.size();
        for (const QString &line : faults)
            rig.module().control(line);
        const int flashLinesBefore = rig.module().linesStartingWith("flash ").size();
        const int endsBefore = rig.module().linesStartingWith("download ").size();
        QElapsedTimer runClock;
        runClock.start();
        const IdeDownloadRig::Outcome outcome = rig.download(program, LongestWaitMs);
        if (qEnvironmentVariableIsSet("SOAK_VERBOSE"))
            std::fprintf(stderr, "run %d: %s after %lld ms (%s)\n", run, qPrintable(rig.lastReport()), runClock.elapsed(),
                         qPrintable(faults.join(", ")));
        ++reports[rig.lastReport().isEmpty() ? QStringLiteral("(none)") : rig.lastReport()];
        if (outcome == IdeDownloadRig::Outcome::Hung) {
            ++hangs;
            std::fprintf(stderr, "run %d hung with %s\n", run, qPrintable(faults.join(", ")));
            fresh = true;
            continue;
        }
        if (outcome == IdeDownloadRig::Outcome::Done) {
            ++good;
            // The simulator reports its flash when the download's end reached it.
            DownloadRig::runUntil([&] { return rig.module().linesStartingWith("download ").size() > endsBefore; }, 10000);
            QStringList flash = rig.module().linesStartingWith("flash ").mid(flashLinesBefore);
            flash.sort();
            const QStringList want = ExpectedFlash::linesFor(program, rig.moduleInfo());
            if (flash != want) {
                ++wrongFlash;
                std::fprintf(stderr, "run %d: reported good, flash differs (%s)\n", run, qPrintable(faults.join(", ")));
            }
        } else if (outcome == IdeDownloadRig::Outcome::Refused) {
            ++refused;
            std::fprintf(stderr, "run %d: the request was not taken (%s): %s\n", run, qPrintable(faults.join(", ")),
                         qPrintable(rig.stateText()));
        } else {
            ++failed;
        }
        if (outcome != IdeDownloadRig::Outcome::Done && faults.isEmpty()) {
            ++cleanFailed;
            std::fprintf(stderr, "run %d failed without a fault: %s\n", run, qPrintable(rig.lastReport()));
        }
        bool lineGone = false;
        runClock.restart();
        const bool usable = rig.usable(LongestWaitMs, &lineGone);
        if (qEnvironmentVariableIsSet("SOAK_VERBOSE"))
            std::fprintf(stderr, "run %d: usable after %lld ms\n", run, runClock.elapsed());
        if (!usable) {
            ++stuck;
            std::fprintf(stderr, "run %d: the window took no request afterwards (%s): %s\n", run,
                         qPrintable(faults.join(", ")), qPrintable(rig.stateText()));
            fresh = true;
        } else if (lineGone) {
            ++linesGone;
            fresh = true;
        }
    }
    rig.close();
    std::printf("runs %d, faults injected %d: reported good %d, failed %d, refused %d (clean runs failed %d), "
                "good with differing flash %d, hangs %d, window stuck %d, line gone %d, elapsed %.1f s\n",
                runs, faultsInjected, good, failed, refused, cleanFailed, wrongFlash, hangs, stuck, linesGone,
                clock.elapsed() / 1000.0);
    for (auto it = reports.cbegin(); it != reports.cend(); ++it)
        std::printf("  %4d  %s\n", it.value(), qPrintable(it.key()));
    return wrongFlash == 0 && hangs == 0 && stuck == 0 && cleanFailed == 0 ? 0 : 1;
}
