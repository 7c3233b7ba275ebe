// Times the refresh of a watch of 100 expressions after a step: from the step's stop until the
// watch shows every new value, with the module simulated at 115,200 baud. Beside it, in turn,
// the reference: the debugger alone asks for the same 100 addresses and reads the same bytes,
// one after the other, which is what the line needs at the least. Medians of the rounds.
//   bench_watchrefresh [rounds]
#include "ConsoleCompilerProcess.h"
#include "DebugSessionRig.h"
#include "IsolatedHome.h"
#include "Median.h"
#include "views/OrvanViewVariableWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr int variableCount = 100;
constexpr int breakLine = variableCount + 4;

QByteArray program()
{
    QByteArray source = "TASK MAIN\r\n";
    for (int i = 0; i < variableCount; ++i)
        source += "  LONG v" + QByteArray::number(i) + "\r\n";
    source += "  LONG count\r\n  count = 0\r\n  LOOP 1000\r\n    count = count + 1\r\n    WAIT_DURATION 250\r\n"
              "  ENDLOOP\r\nEND\r\n";
    return source;
}

bool fail(const char *what)
{
    std::fprintf(stderr, "failed: %s\n", what);
    return false;
}

struct Bench
{
    DebugSessionRig rig;
    QString runFile;
    QString source;
    QVector<QString> expressions;
    QVector<quint32> addresses;
    OrvanViewVariableWatch *watch = nullptr;

    // The program downloaded, a breakpoint set on the loop's body, a session started and run to
    // it, each with the window's action; then the watch of the 100 variables.
    bool open()
    {
        if (!rig.open({"profile T", "runfile " + runFile}) || !rig.waitConnected())
            return fail("connect");
        rig.window->downloadFile = runFile;
        rig.action("actionDownload_program")->trigger();
        if (!ModuleWindowRig::waitFor([&] { return rig.logged(QStringLiteral("Download successfully finished.")); }, 120000))
            return fail("download");
        if (!rig.waitAtRest() || !rig.window->loadFile(source, 0))
            return fail("source");
        rig.window->currentEditor()->setCursorPosition(breakLine, 0);
        rig.action("actionToggle_breakpoint")->trigger();
        if (!rig.start() || !rig.logged(QStringLiteral("Debug session started.")) || !rig.waitAtRest())
            return fail("session");
        rig.action("actionRun")->trigger();
        if (!ModuleWindowRig::waitFor([&] { return rig.pointerLine() == breakLine && rig.atRest(); })
            || !rig.debuggerIdle())
            return fail("breakpoint");
        for (int i = 0; i < variableCount; ++i) {
            expressions << QStringLiteral("v%1").arg(i);
            addresses << rig.variableAddress(expressions.last(), breakLine, source);
            if (addresses.last() == 0)
                return fail("address");
        }
        rig.window->showWatchView(true);
        for (auto *view : rig.window->findChildren<OrvanViewVariableWatch *>()) {
            if (!view->isQuickWatch())
                watch = view;
        }
        poke(0);
        rig.window->refreshWatch(expressions, watch);
        return shows(0) || fail("first watch");
    }

    void poke(int round)
    {
        // One switch line for all: the variables lie one after the other.
        QByteArray bytes;
        for (int i = 0; i < variableCount; ++i) {
            QByteArray value(4, '\0');
            qToLittleEndian<quint32>(quint32(round * 1000 + i), value.data());
            bytes += value;
        }
        rig.poke(addresses.first(), bytes);
    }

    bool shows(int round)
    {
        return ModuleWindowRig::waitFor([&] {
            if (watch->entries().size() < variableCount)
                return false;
            for (int i = 0; i < variableCount; ++i) {
                if (watch->entries().at(i).value != round * 1000 + i)
                    return false;
            }
            return true;
        });
    }

    // A step with the window's action, until the module's stop is shown and the window at rest.
    bool step()
    {
        const int reports = rig.reportCount();
        rig.action("actionStep")->trigger();
        return ModuleWindowRig::waitFor([&] { return rig.reportCount() > reports && rig.atRest(); })
               && rig.debuggerIdle();
    }

    // Milliseconds from the refresh until the watch shows the round's values; -1 on failure.
    qint64 windowRound(int round)
    {
        poke(round);
        if (!step())
            return -1;
        QElapsedTimer timer;
        timer.start();
        watch->slotRefresh();
        if (!shows(round))
            return -1;
        return timer.elapsed();
    }

    // The same addresses and bytes asked of the debugger alone, each request made as soon as the
    // answer before it came.
    qint64 debuggerRound(int round)
    {
        poke(round);
        if (!step())
            return -1;
        OrvanDebugger &debugger = rig.debugger();
        const QString file = nativeFilePath(QFileInfo(source));
        QEventLoop loop;
        int next = 0;
        bool good = true;
        const auto ask = [&] {
            if (next == variableCount || !good)
                loop.quit();
            else if (debugger.requestVariableAddress(expressions.at(next), breakLine, file, 0) != 0)
                good = false, loop.quit();
        };
        QMetaObject::Connection address = QObject::connect(
            &debugger, &OrvanDebugger::signalVariableAddr, &loop,
            [&](uint addr, int, uint) {
                if (debugger.readVariable(addr, 4) != 0)
                    good = false, loop.quit();
            },
            Qt::QueuedConnection);
        QMetaObject::Connection data = QObject::connect(&debugger, &OrvanDebugger::signalEvaluateVariableData, &loop,
                                                        [&](const QByteArray &bytes) {
                                                            if (bytes.size() != 4
                                                                || qFromLittleEndian<quint32>(bytes.constData())
                                                                       != quint32(round * 1000 + next))
                                                                good = false;
                                                            ++next;
                                                            ask();
                                                        });
        QTimer::singleShot(scaledTimeout(120000), &loop, [&] { good = false, loop.quit(); });
        QElapsedTimer timer;
        timer.start();
        ask();
        loop.exec();
        const qint64 elapsed = timer.elapsed();
        QObject::disconnect(address);
        QObject::disconnect(data);
        return good && next == variableCount ? elapsed : -1;
    }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    useIsolatedHome(home);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const ConsoleCompilerProcess::Result example = ConsoleCompilerProcess::compileExample("blinky", dir.path());
    QFile source(dir.filePath("blinky.orv"));
    if (!example.output.contains("Total number of errors: 0") || !source.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail("compile"), 1;
    source.write(program());
    source.close();
    if (!ConsoleCompilerProcess::run(dir.path(), {"blinky.omf"}).output.contains("Total number of errors: 0"))
        return fail("compile"), 1;

    Bench bench;
    bench.runFile = dir.filePath("blinky.ovr");
    bench.source = dir.filePath("blinky.orv");
    if (!bench.open())
        return 1;
    // From here on the line takes the time a real one takes at 115,200 baud.
    bench.rig.module->control(QStringLiteral("baud 115200"));
    std::vector<qint64> window;
    std::vector<qint64> alone;
    for (int round = 1; round <= rounds; ++round) {
        const qint64 w = bench.windowRound(2 * round);
        const qint64 d = bench.debuggerRound(2 * round + 1);
        if (w < 0 || d < 0)
            return fail("round"), 1;
        window.push_back(w);
        alone.push_back(d);
        std::printf("round %d: window %lld ms, debugger alone %lld ms\n", round, static_cast<long long>(w),
                    static_cast<long long>(d));
    }
    std::printf("%d watch expressions after a step at 115200 baud, medians of %d rounds: window %lld ms, "
                "debugger alone %lld ms\n",
                variableCount, rounds, static_cast<long long>(median(window)), static_cast<long long>(median(alone)));
    return 0;
}
