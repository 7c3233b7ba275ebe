/*
 * Connects the parts that talk to the module and passes the window's build, download and
 * connection actions to them. connectModuleControl sends the events of m_connection to
 * m_statusReport and m_download and repeats some signals as the window's own, so that receivers
 * need to know just the window. The other methods hand over to m_connection, m_statusReport,
 * m_download, m_compile or m_makefiles. The ask methods work the other way: they show a dialog
 * over the window and return the answer.
 */
#include "mainwindow/OrvanIDE.h"

#include "dialogs/EraseModeDialog.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/compile/CompileControl.h"
#include "mainwindow/compile/MakefileWriter.h"
#include "mainwindow/modulecontrol/DownloadControl.h"
#include "mainwindow/modulecontrol/ModuleConnection.h"
#include "mainwindow/modulecontrol/ModuleStatusReport.h"

#include <QFileDialog>

// The build and download control reached from the frame.

void OrvanIDE::connectModuleControl()
{
    // The connection, status report and download objects must exist before this runs, as connect
    // takes their pointers as they are now. Slots of one signal run in the order they were
    // connected, so the status report hears of an error before the download does.
    connect(m_connection.get(), &ModuleConnection::signalCommunicationError, m_statusReport.get(),
            &ModuleStatusReport::slotCommunicationError);
    connect(m_connection.get(), &ModuleConnection::signalCommunicationError, m_download.get(),
            &DownloadControl::slotCommunicationError);
    connect(m_connection.get(), &ModuleConnection::signalPortClosed, m_statusReport.get(),
            &ModuleStatusReport::slotPortClosed);
    // Same order as for errors: the status report learns of the closed port first, then the
    // download.
    connect(m_connection.get(), &ModuleConnection::signalPortClosed, m_download.get(), &DownloadControl::slotPortClosed);
    connect(m_connection.get(), &ModuleConnection::signalOnlineStatusSet, m_statusReport.get(),
            &ModuleStatusReport::slotOnlineStatusSet);
    // Every status read says so, also the one a download or an erase begins with.
    connect(&m_debugger, &OrvanDebugger::signalFlashSectorsRefused, m_statusReport.get(),
            &ModuleStatusReport::slotFlashSectorsRefused);
    // Signal to signal: the window emits its own signal with the same arguments, and no slot in
    // between is needed.
    connect(m_connection.get(), &ModuleConnection::signalDbgErrorCode, this, &OrvanIDE::signalDbgErrorCode);
    connect(m_connection.get(), &ModuleConnection::signalSetComPortInSettings, this,
            &OrvanIDE::signalSetComPortInSettings);
    connect(m_statusReport.get(), &ModuleStatusReport::signalSetCompilerOptionsAutoValues, this,
            &OrvanIDE::signalSetCompilerOptionsAutoValues);
    connect(m_statusReport.get(), &ModuleStatusReport::signalSetCompilerOptionsAutoError, this,
            &OrvanIDE::signalSetCompilerOptionsAutoError);
    connect(m_statusReport.get(), &ModuleStatusReport::signalCompileFailed, this, &OrvanIDE::signalCompileFailed);
}

void OrvanIDE::resolveSystemPaths()
{
    m_makefiles->resolveSystemPaths();
}

// False means the port is not open, so callers have to test the result before they talk to the
// module.
bool OrvanIDE::openComPort()
{
    return m_connection->openComPort();
}

void OrvanIDE::on_actionConnect_triggered()
{
    m_connection->connectOrDisconnect();
}

void OrvanIDE::slotDisconnectComPort()
{
    m_connection->slotDisconnectComPort();
}

void OrvanIDE::setOnlineStatus(int status, const QString &text)
{
    m_connection->setOnlineStatus(status, text);
}

void OrvanIDE::stopPing()
{
    m_connection->stopPing();
}

void OrvanIDE::startPing(bool detectNow)
{
    m_connection->startPing(detectNow);
}

int OrvanIDE::requestOrvanInfo()
{
    return m_statusReport->requestOrvanInfo();
}

void OrvanIDE::on_actionOrvan_status_triggered()
{
    m_statusReport->showStatusRequested();
}

// The status report is told whether the port is open at this moment, so the state is read here for
// each request and not remembered.
void OrvanIDE::slotStartOrvanStatusCompilerOptions()
{
    m_statusReport->compilerOptionsRequested(m_serialConnection.isOpen());
}

void OrvanIDE::slotFlashSectorsRefresh()
{
    m_statusReport->slotFlashSectorsRefresh();
}

void OrvanIDE::updateFlashSectorView()
{
    m_statusReport->updateFlashSectorView();
}

void OrvanIDE::markSectorStatesOutdated()
{
    m_statusReport->markSectorStatesOutdated();
}

void OrvanIDE::on_actionDownload_program_triggered()
{
    m_download->downloadProgram();
}

void OrvanIDE::on_actionDownload_OVU_triggered()
{
    m_download->downloadOvu();
}

void OrvanIDE::on_actionErase_flash_triggered()
{
    m_download->eraseFlash();
}

void OrvanIDE::on_actionAbort_download_triggered()
{
    m_download->abortDownload();
}

QString OrvanIDE::askDownloadFileName(const QString &folder, const QString &filters, const QString &selectedFilter)
{
    // A copy, since the file dialog writes the filter the user picked back into it. The caller's
    // filter stays unchanged, and a cancelled dialog returns an empty name.
    QString selected = selectedFilter;
    return QFileDialog::getOpenFileName(this, tr("Open file"), folder, filters, &selected);
}

int OrvanIDE::askEraseMode()
{
    EraseModeDialog dialog(this);
    // Clears one flag and keeps the others, which removes the question mark button from the title
    // bar.
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The dialog's result code is itself the answer, so the codes that EraseModeDialog ends with
    // must match what the callers of askEraseMode expect.
    return dialog.exec();
}

// Shared by plain downloads and debug sessions; the flag tells m_download which of the two it is
// working for.
void OrvanIDE::startEraseOrDownload(bool forDebugSession)
{
    m_download->startEraseOrDownload(forDebugSession);
}

void OrvanIDE::slotCompileActionFailed()
{
    m_compile->slotCompileActionFailed();
}

// This action compiles for the connected module, while the next one does without a module. Both
// leave the work to m_compile.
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

// The question is a static function of CompileControl and gets this window as its parent. The
// answer is a button role, not a standard button as in askUser.
QMessageBox::ButtonRole OrvanIDE::askSaveBeforeCompile(const QStringList &files)
{
    return CompileControl::askSaveBeforeCompile(this, files);
}

void OrvanIDE::Compile(bool forConnectedModule)
{
    m_compile->Compile(forConnectedModule);
}

// createEditor calls this for each new tab, so m_compile must exist before the first file is
// opened.
void OrvanIDE::showCompileMarkers(OrvanEditor *editor)
{
    m_compile->showCompileMarkers(editor);
}

void OrvanIDE::slotCompileDoubleClick(const QString &filename, int lineNumber)
{
    m_compile->slotCompileDoubleClick(filename, lineNumber);
}
