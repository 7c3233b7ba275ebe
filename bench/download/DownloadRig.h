#pragma once

#include "SimulatorProcess.h"
#include "module/OrvanDebugger.h"
#include "module/SerialConnection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A debugger with its link thread on a fresh simulator, for the download bench and soak.
class DownloadRig
{
public:
    ~DownloadRig();
    bool open(const QStringList &switches);
    bool close();
    SimulatorProcess &module() { return *m_module; }
    OrvanDebugger &debugger() { return *m_debugger; }
    bool readStatus(int msecs);

    enum class Outcome {
        Done,
        Failed,
        Hung
    };
    // Runs one download; the outcome is Hung when nothing is reported within msecs.
    Outcome download(const QString &programFile, int msecs);

    // A program file of the size, a data section at the start of program flash; the generation
    // is the compiler's numbering (5 for a fourth-generation module).
    static bool writeProgram(const QString &path, int generation, quint32 size, quint32 sectorSize);

    // Runs the event loop until the condition holds or msecs have passed; the condition's state.
    static bool runUntil(const std::function<bool()> &condition, int msecs);

private:
    std::unique_ptr<SimulatorProcess> m_module;
    std::unique_ptr<SerialConnection> m_serial;
    std::unique_ptr<OrvanDebugger> m_debugger;
};
