#pragma once

#include "SimulatorProcess.h"
#include "module/ModuleInfo.h"

#include <QString>
#include <QStringList>
#include <memory>

class ChoosingIDE;
class QAction;

// The environment's main window with its COM port on a fresh simulator: downloads chosen from
// its menu as a user chooses them, their outcome as the window reports it.
class IdeDownloadRig
{
public:
    // The window's settings live below home, away from the user's.
    explicit IdeDownloadRig(const QString &home);
    ~IdeDownloadRig();

    // A new simulator with the switches and a new window on it, connected within msecs.
    bool open(const QStringList &switches, int msecs);
    void close();
    SimulatorProcess &module() { return *m_module; }
    // The module's record as the window's debugger read it last.
    ModuleInfo moduleInfo() const;

    enum class Outcome {
        Done,    // the window reported the download good
        Failed,  // the window reported a failure
        Refused, // the request was not taken
        Hung     // no outcome within the wait
    };
    // Chooses "Download program" with the file and waits for the window's report.
    Outcome download(const QString &programFile, int msecs);
    // What the progress bar read at the end of the last download.
    QString lastReport() const { return m_lastReport; }
    // The window takes requests again within msecs: connected with the download action enabled,
    // or, when the line is gone, showing so with the compile without module enabled.
    bool usable(int msecs, bool *lineGone);
    // The link's field, the module actions' states and the progress bar's text, for a report.
    QString stateText() const;

private:
    QAction *action(const char *name) const;

    QString m_home;
    std::unique_ptr<SimulatorProcess> m_module;
    std::unique_ptr<ChoosingIDE> m_window;
    QString m_lastReport;
};
