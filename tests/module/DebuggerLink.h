#pragma once

#include "OpenLine.h"
#include "SimulatorProcess.h"
#include "TestTimeouts.h"
#include "module/OrvanDebugger.h"
#include "module/SerialConnection.h"
#include "module/StateMachine.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A debugger whose link thread talks to a fresh simulator over a pseudo-terminal.
struct Link
{
    std::unique_ptr<SimulatorProcess> process;
    SerialConnection serial;
    std::unique_ptr<OrvanDebugger> debugger;

    // beforeStart sees the debugger before its link thread connects to it, so that a test's own
    // direct connection to a signal runs before the link thread is handed the emission.
    bool open(const QStringList &switches, const std::function<void(OrvanDebugger &)> &beforeStart = {})
    {
        process = std::make_unique<SimulatorProcess>();
        if (!process->start(switches))
            return false;
        if (!openLine(serial, process->devicePath())) {
            qWarning("cannot open %s", qPrintable(process->devicePath()));
            return false;
        }
        debugger = std::make_unique<OrvanDebugger>(&serial);
        if (beforeStart)
            beforeStart(*debugger);
        debugger->startThread();
        return true;
    }

    // The link thread ends and cleans up; no thread is left running.
    bool close()
    {
        if (!debugger)
            return true;
        debugger->shutdown();
        const bool ended = debugger->wait(scaledTimeout(30000)) && debugger->isRunFinished();
        debugger.reset();
        serial.close();
        return ended;
    }

    SimulatorProcess &module() { return *process; }
    ~Link() { close(); }
};

template <typename Condition>
bool waitFor(Condition condition, int msecs = 60000)
{
    QDeadlineTimer deadline(scaledTimeout(msecs));
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

// The module's waits change when the debugger hands one of the named commands to the link
// thread: the steps before it keep the generous waits of answers, and the steps after it wait as
// given, until another named command comes, whatever the load. The link may have started the
// named command's own wait before the change: name the command before the one that must wait so.
inline std::function<void(OrvanDebugger &)> waitsFrom(const QList<QPair<QString, double>> &changes)
{
    return [changes](OrvanDebugger &debugger) {
        QObject::connect(
            &debugger, &OrvanDebugger::signalExternhandler, &debugger,
            [changes](QString name, QString, QVector<quint32>, QByteArray) {
                for (const auto &change : changes) {
                    if (name == change.first)
                        StateMachine::setWaitScale(change.second);
                }
            },
            Qt::DirectConnection);
    };
}

} // namespace
