#include "mainwindow/OrvanIDE.h"

// The build, download and debug control reached from the frame. Until it is built, each entry
// says in the information log that it is not available yet.

void OrvanIDE::notAvailableYet(const QString &what)
{
    logInfo(tr("%1 is not available yet.").arg(what.toHtmlEscaped()), false, 1);
}

void OrvanIDE::resolveSystemPaths()
{
    notAvailableYet(QStringLiteral("Resolving the system-file folders"));
}

void OrvanIDE::openComPort()
{
    notAvailableYet(QStringLiteral("Opening the COM port \"%1\"").arg(m_settings.comPort));
}

void OrvanIDE::slotAllowInterruptsWhileDebuggingToggled(bool on)
{
    m_settings.allowInterrupts = on;
}

void OrvanIDE::slotStepTakesLong()
{
    notAvailableYet(QStringLiteral("The step watchdog"));
}

void OrvanIDE::slotStartOrvanStatusCompilerOptions()
{
    // Until the module status can be read the request is refused at once, which ends the
    // dialog's wait and tells the user why.
    const QString refusal = tr("Reading the module status is not available yet.");
    logInfo(refusal, false, 1);
    emit signalSetCompilerOptionsAutoError(refusal);
}
