#include "mainwindow/OrvanIDE.h"

#include "mainwindow/CompileControl.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/MakefileWriter.h"

// The build, download and debug control reached from the frame. What is not built yet says so
// in the information log.

void OrvanIDE::resolveSystemPaths()
{
    m_makefiles->resolveSystemPaths();
}

void OrvanIDE::openComPort()
{
    logInfo(tr("Opening the COM port \"%1\" is not available yet.").arg(m_settings.comPort.toHtmlEscaped()), false, 1);
}

void OrvanIDE::requestOrvanInfo()
{
    // Without the module connection no status can be read: a compile for the connected module
    // ends here the way a failed status request ends it.
    logInfo(tr("Reading the module status is not available yet."), false, 1);
    const int reason = m_control.requestReason;
    m_control.requestReason = 0;
    if (reason == ControlState::compileRequest)
        emit signalCompileFailed();
}

// Until the module connection exists there is no ping to stop or to start again, and no debug
// session to stop.
void OrvanIDE::stopPing() { }

void OrvanIDE::startPing(bool immediately)
{
    Q_UNUSED(immediately)
}

void OrvanIDE::stopDebugSession() { }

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

void OrvanIDE::on_actionCompile_triggered()
{
    m_compile->compileForConnectedModule();
}

void OrvanIDE::on_actionCompile_without_module_triggered()
{
    m_compile->compileWithoutModule();
}

void OrvanIDE::on_actionAbort_compile_triggered()
{
    m_compile->abortCompile();
}

bool OrvanIDE::saveOpenedFiles()
{
    return m_compile->saveOpenedFiles();
}

QMessageBox::ButtonRole OrvanIDE::askSaveBeforeCompile(const QStringList &files)
{
    return CompileControl::askSaveBeforeCompile(this, files);
}

void OrvanIDE::Compile(bool forConnectedModule)
{
    m_compile->Compile(forConnectedModule);
}

void OrvanIDE::showCompileMarkers(OrvanEditor *editor)
{
    m_compile->showCompileMarkers(editor);
}

void OrvanIDE::slotCompileDoubleClick(const QString &filename, int lineNumber)
{
    m_compile->slotCompileDoubleClick(filename, lineNumber);
}
