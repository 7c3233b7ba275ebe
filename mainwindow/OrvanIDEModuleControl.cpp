#include "mainwindow/OrvanIDE.h"

// The build, download and debug control reached from the frame. Until it is built, what the
// window does at its start says in the information log that it is not available yet.

void OrvanIDE::resolveSystemPaths()
{
    logInfo(tr("Resolving the system-file folders is not available yet."), false, 1);
}

void OrvanIDE::openComPort()
{
    logInfo(tr("Opening the COM port \"%1\" is not available yet.").arg(m_settings.comPort.toHtmlEscaped()), false, 1);
}

void OrvanIDE::slotAllowInterruptsWhileDebuggingToggled(bool on)
{
    m_settings.allowInterrupts = on;
}

void OrvanIDE::slotStepTakesLong()
{
    logInfo(tr("The step watchdog is not available yet."), false, 1);
}

void OrvanIDE::slotStartOrvanStatusCompilerOptions()
{
    // Until the module status can be read the request is refused at once, which ends the
    // dialog's wait and tells the user why.
    const QString refusal = tr("Reading the module status is not available yet.");
    logInfo(refusal, false, 1);
    emit signalSetCompilerOptionsAutoError(refusal);
}
