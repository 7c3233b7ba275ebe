/*
 * Combines the pending operation, the debugger's queue and, on request, an unfinished step into
 * one refusal that logs its reason.
 */
#include "mainwindow/debug/DebugBusyCheck.h"

#include "mainwindow/ControlState.h"
#include "mainwindow/OrvanIDE.h"
#include "module/OrvanDebugger.h"

bool DebugBusyCheck::refused(OrvanIDE &window, const ControlState &control, const OrvanDebugger &debugger,
                             bool stepCounts)
{
    // Without an active session nothing is refused, even with commands queued.
    if (!debugger.isDebugInfoValid())
        return false;
    const bool busy = control.pendingDebugOperation != DebugOperation::None || debugger.hasPendingCommands()
                      || (stepCounts && control.stepping);
    if (busy)
        window.logInfo(OrvanIDE::translatedText(12), true, 1);
    return busy;
}
