#pragma once

#include "OpenLine.h"
#include "OrvanDebugger.h"
#include "SerialConnection.h"
#include "SimulatorProcess.h"
#include "TestTimeouts.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <memory>

namespace {

// A debugger whose link thread talks to a fresh simulator over a pseudo-terminal.
struct Link
{
    std::unique_ptr<SimulatorProcess> process;
    SerialConnection serial;
    std::unique_ptr<OrvanDebugger> debugger;

    bool open(const QStringList &switches)
    {
        process = std::make_unique<SimulatorProcess>();
        if (!process->start())
            return false;
        for (const QString &line : switches) {
            if (!process->control(line)) {
                qWarning("switch not taken: %s", qPrintable(line));
                return false;
            }
        }
        if (!openLine(serial, process->devicePath())) {
            qWarning("cannot open %s", qPrintable(process->devicePath()));
            return false;
        }
        debugger = std::make_unique<OrvanDebugger>(&serial);
        debugger->startThread();
        return true;
    }

    // The link thread ends and cleans up; no thread is left running.
    bool close()
    {
        if (!debugger)
            return true;
        debugger->shutdown();
        const bool ended = debugger->wait(30000) && debugger->isRunFinished();
        debugger.reset();
        serial.close();
        return ended;
    }

    SimulatorProcess &module() { return *process; }
    ~Link() { close(); }
};

template<typename Condition>
bool waitFor(Condition condition, int msecs = 60000)
{
    QDeadlineTimer deadline(scaledTimeout(msecs));
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(10);
    return condition();
}

} // namespace
