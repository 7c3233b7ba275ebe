/*
 * Runs flash erase and program download as a chain of debugger signals, with each phase's slots
 * connected just while that phase lasts. A download goes from startEraseOrDownload through the
 * erase slots to slotEraseFlashReadyStartDownload, which swaps in the write slots; an erase alone
 * has its own set. The phases share signalFinalTimeout and signalWrongSecurityCode, so a set has
 * to be disconnected before the next one takes over. ControlState's activity flags keep a second
 * request from starting, and m_requestUnderWay tells whether the debugger still owes an ending.
 */
#include "mainwindow/modulecontrol/DownloadControl.h"

#include "app/settings/IdeSettings.h"
#include "app/settings/WorkspaceSettings.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/StatusIndicators.h"
#include "mainwindow/editing/FileDialogFolder.h"
#include "module/ErrorCodes.h"
#include "module/OrvanDebugger.h"
#include "module/SerialConnection.h"
#include "ui_OrvanIDE.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The filters are stored as marked but untranslated literals, because the static table is built
// before a translator can be installed; tr() translates them at each use.
struct GenerationFiles
{
    const char *runFilter;
    const char *downloadFilter;
    const char *extension;
};

// By module generation, 1 to 5.
const GenerationFiles generationFiles[5] = {
    {QT_TRANSLATE_NOOP("OrvanIDE", "Orvan1 (*.ovr)"), QT_TRANSLATE_NOOP("OrvanIDE", "Orvan1 (*.ovu)"), ".ovu"},
    {QT_TRANSLATE_NOOP("OrvanIDE", "Orvan2 (*.o2r)"), QT_TRANSLATE_NOOP("OrvanIDE", "Orvan2 (*.o2u)"), ".o2u"},
    {QT_TRANSLATE_NOOP("OrvanIDE", "OrvanSparo3V (*.o3r)"), QT_TRANSLATE_NOOP("OrvanIDE", "OrvanSparo3V (*.o3u)"), ".o3u"},
    {QT_TRANSLATE_NOOP("OrvanIDE", "Orvan4 (*.o4r)"), QT_TRANSLATE_NOOP("OrvanIDE", "Orvan4 (*.o4u)"), ".o4u"},
    {QT_TRANSLATE_NOOP("OrvanIDE", "OrvanPlus (*.opr)"), QT_TRANSLATE_NOOP("OrvanIDE", "OrvanPlus (*.opu)"), ".opu"},
};

// Each lookup in generationFiles passes this check first: the index is generation - 1, so 0 or 6
// would read outside the table.
bool knownGeneration(int generation)
{
    return generation >= 1 && generation <= 5;
}

// A module error code ("2DH") with what it means; a time-out's command name stays as it is.
QString withModuleErrorText(const QString &error)
{
    // Anchored at both ends: "2DH" matches, while "12DH" or a command name is handed back
    // untouched.
    static const QRegularExpression moduleCode(QStringLiteral("^[0-9A-Fa-f]{2}H$"));
    if (!moduleCode.match(error).hasMatch())
        return error;
    const QString text = ErrorCodes::moduleErrorText(error);
    // A lookup that returns its own input found no text; the code is then shown once instead of
    // twice.
    return text == error ? error : error + QStringLiteral(": ") + text;
}

} // namespace

DownloadControl::DownloadControl(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger, SerialConnection &serial,
                                 ControlState &control, StatusIndicators &status, const IdeSettings &settings,
                                 WorkspaceSettings &workspace)
    : m_window(window)
    , m_ui(ui)
    , m_debugger(debugger)
    , m_serial(serial)
    , m_control(control)
    , m_status(status)
    , m_settings(settings)
    , m_workspace(workspace)
{ }

QString DownloadControl::runFileFilters()
{
    // runFileFilter's result is one of these entries, so that it can be preselected in this list;
    // a change to an entry here needs the same change in generationFiles or in the fallback.
    return OrvanIDE::tr("Orvan1 (*.ovr);; Orvan2 (*.o2r);; OrvanSparo3V (*.o3r);; OrvanPlus (*.opr);; Orvan4 (*.o4r);; "
                        "Orvan files (*.ovr *.o2r *.opr *.o3r *.o4r);; All files (*.*)");
}

QString DownloadControl::downloadFileFilters()
{
    return OrvanIDE::tr("Orvan1 (*.ovu);; Orvan2 (*.o2u);; OrvanSparo3V (*.o3u);; OrvanPlus (*.opu);; Orvan4 (*.o4u);; "
                        "Orvan files (*.ovu *.o2u *.opu *.o3u *.o4u);; All files (*.*)");
}

QString DownloadControl::runFileFilter(int generation)
{
    return knownGeneration(generation) ? OrvanIDE::tr(generationFiles[generation - 1].runFilter)
                                       : OrvanIDE::tr("Orvan files (*.ovr *.o2r *.opr *.o3r *.o4r)");
}

QString DownloadControl::downloadFileFilter(int generation)
{
    return knownGeneration(generation) ? OrvanIDE::tr(generationFiles[generation - 1].downloadFilter)
                                       : OrvanIDE::tr("Orvan files (*.ovu *.o2u *.opu *.o3u *.o4u)");
}

QString DownloadControl::downloadFileExtension(int generation)
{
    // Empty for an unknown generation, which downloadOvu treats as a mismatch.
    return knownGeneration(generation) ? QLatin1String(generationFiles[generation - 1].extension) : QString();
}

void DownloadControl::downloadProgram()
{
    // Any activity, not just a download, blocks the request, and does so silently.
    if (m_control.activityFlags != 0)
        return;
    // The session ends before the file is asked for, so it is gone even when the dialog is
    // cancelled; downloadOvu ends it only after the file was accepted.
    m_window.stopDebugSession();
    const int generation = OrvanDebugger::deviceGeneration(m_control.moduleTypeChar);
    m_control.programFilePath =
        m_window.askDownloadFileName(fileDialogFolder(m_workspace.downloadFolder, m_window.currentFileName()),
                                     runFileFilters(), runFileFilter(generation));
    if (m_control.programFilePath.isEmpty())
        return;
    m_window.setLastDownloadDirectory(m_control.programFilePath);
    // The path and the folder are remembered without a module too; just the transfer needs one.
    if (!m_control.moduleConnected)
        return;
    speedWarning();
    startEraseOrDownload(false);
}

void DownloadControl::downloadOvu()
{
    if (m_control.activityFlags != 0)
        return;
    // Checked before the dialog here, since the file's extension is judged by the connected
    // module's generation.
    if (!m_control.moduleConnected) {
        m_window.logInfo(OrvanIDE::tr("No Orvan module detected. Please connect Orvan module."), true, 2);
        return;
    }
    const int generation = OrvanDebugger::deviceGeneration(m_control.moduleTypeChar);
    m_control.programFilePath =
        m_window.askDownloadFileName(fileDialogFolder(m_workspace.downloadFolder, m_window.currentFileName()),
                                     downloadFileFilters(), downloadFileFilter(generation));
    if (m_control.programFilePath.isEmpty())
        return;
    m_window.setLastDownloadDirectory(m_control.programFilePath);
    const QString extension = downloadFileExtension(generation);
    // Every name ends with an empty string, so an unknown generation needs its own test. For
    // generation 1 "MAIN.OVU" passes and "main.o2u" is refused.
    if (extension.isEmpty() || !m_control.programFilePath.endsWith(extension, Qt::CaseInsensitive)) {
        m_window.logInfo(
            OrvanIDE::tr("Selected file was not compiled for the connected Orvan module. Download aborted."), true, 2);
        return;
    }
    // The log takes HTML, so the file name is escaped: a "<" in it would otherwise be read as a
    // tag.
    const QStringList parts = m_control.programFilePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    m_window.logInfo(OrvanIDE::tr("Download <b>%1</b> started.").arg(parts.isEmpty() ? QString() : parts.last().toHtmlEscaped()),
                     false, 0);
    m_window.stopDebugSession();
    speedWarning();
    startEraseOrDownload(false);
}

// Warns without stopping the download. A speed setting of 1 is reported for generation 1 but not
// for 2 or 3, where the warning starts at 2; other generations get none.
void DownloadControl::speedWarning()
{
    const int generation = OrvanDebugger::deviceGeneration(m_control.moduleTypeChar);
    if (generation == 1 && m_settings.downloadSpeed > 0)
        m_window.logInfo(OrvanIDE::translatedText(13), true, 1);
    else if ((generation == 2 || generation == 3) && m_settings.downloadSpeed > 1)
        m_window.logInfo(OrvanIDE::translatedText(14), true, 1);
}

// Sends the request that covers both erase and write. forDebugSession decides what follows
// success: the session start goes on, or the ping resumes.
void DownloadControl::startEraseOrDownload(bool forDebugSession)
{
    m_downloadForDebugSession = forDebugSession;
    m_eraseOnly = false;
    m_window.stopPing();
    m_status.hideProgressBar();
    // Connected before the request is sent, so that a signal arriving early finds its slot; a
    // refusal takes the connections down again.
    connectErasePhase();
    m_debugger.setSecurityCode(m_settings.securityCode);
    const int result = m_debugger.download(m_control.programFilePath, m_settings.downloadSpeed);
    if (result != 0) {
        disconnectErasePhase();
        m_window.logInfo(ErrorCodes::errorText(result), true, 2);
        // The session start fails along with its download, so all activity flags are cleared. The
        // download's own bit has not been set yet at this point.
        if (forDebugSession) {
            m_control.activityFlags = 0;
            m_downloadForDebugSession = false;
        }
        m_window.startPing(true);
        return;
    }
    // Set once the request has been accepted: abortDownload goes by downloadRunning,
    // endRunningRequest by m_requestUnderWay and the flags.
    m_control.downloadRunning = true;
    m_requestUnderWay = true;
    m_ui.actionAbort_download->setEnabled(true);
    m_control.activityFlags |= ControlState::downloadActivity;
}

// The unique connections keep a slot from running twice for one signal if the set is connected
// again while still in place.
void DownloadControl::connectErasePhase()
{
    connect(&m_debugger, &OrvanDebugger::signalEraseFlashStart, this, &DownloadControl::slotEraseFlashStart,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DownloadControl::slotEraseFlashTimeoutDownload,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalEraseFlashReady, this,
            &DownloadControl::slotEraseFlashReadyStartDownload, Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalWrongSecurityCode, this, &DownloadControl::slotEraseWrongSecurityCode,
            Qt::UniqueConnection);
}

// Has to name the same pairs as connectErasePhase: a time-out slot left behind would report a
// write failure as an erase failure. m_requestUnderWay is left alone, because after the erase the
// same request goes on to the write.
void DownloadControl::disconnectErasePhase()
{
    disconnect(&m_debugger, &OrvanDebugger::signalEraseFlashStart, this, &DownloadControl::slotEraseFlashStart);
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DownloadControl::slotEraseFlashTimeoutDownload);
    disconnect(&m_debugger, &OrvanDebugger::signalEraseFlashReady, this,
               &DownloadControl::slotEraseFlashReadyStartDownload);
    disconnect(&m_debugger, &OrvanDebugger::signalWrongSecurityCode, this, &DownloadControl::slotEraseWrongSecurityCode);
}

// Takes over signalFinalTimeout and signalWrongSecurityCode from the erase phase, and adds the
// percentage, which the erase does not listen for.
void DownloadControl::connectWritePhase()
{
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DownloadControl::slotDownloadTimeout,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalDownloadEndReady, this, &DownloadControl::slotDownloadFinish,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalUpdateProgressBar, this, &DownloadControl::slotDownloadProgress,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalWrongSecurityCode, this, &DownloadControl::slotDownloadWrongSecurityCode,
            Qt::UniqueConnection);
}

void DownloadControl::disconnectWritePhase()
{
    // Writing is the last phase, so leaving it also ends the request.
    m_requestUnderWay = false;
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DownloadControl::slotDownloadTimeout);
    disconnect(&m_debugger, &OrvanDebugger::signalDownloadEndReady, this, &DownloadControl::slotDownloadFinish);
    disconnect(&m_debugger, &OrvanDebugger::signalUpdateProgressBar, this, &DownloadControl::slotDownloadProgress);
    disconnect(&m_debugger, &OrvanDebugger::signalWrongSecurityCode, this,
               &DownloadControl::slotDownloadWrongSecurityCode);
}

// Shares the start and wrong-code slots with a download's erase phase. Ready and time-out have
// their own, since no write follows.
void DownloadControl::connectEraseOnly()
{
    connect(&m_debugger, &OrvanDebugger::signalEraseFlashStart, this, &DownloadControl::slotEraseFlashStart,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DownloadControl::slotEraseFlashTimeout,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalEraseFlashReady, this, &DownloadControl::slotEraseFlashReady,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalWrongSecurityCode, this, &DownloadControl::slotEraseWrongSecurityCode,
            Qt::UniqueConnection);
}

void DownloadControl::disconnectEraseOnly()
{
    // The erase is the whole request here, so its end clears the mark, unlike in
    // disconnectErasePhase.
    m_requestUnderWay = false;
    disconnect(&m_debugger, &OrvanDebugger::signalEraseFlashStart, this, &DownloadControl::slotEraseFlashStart);
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &DownloadControl::slotEraseFlashTimeout);
    disconnect(&m_debugger, &OrvanDebugger::signalEraseFlashReady, this, &DownloadControl::slotEraseFlashReady);
    disconnect(&m_debugger, &OrvanDebugger::signalWrongSecurityCode, this, &DownloadControl::slotEraseWrongSecurityCode);
}

// Leaves the closing text and value on the bar and lets the user's next input hide it.
void DownloadControl::showEnd(const QString &format, int value)
{
    m_status.setProgressFormat(format);
    m_status.setProgressValue(value);
    m_control.hideProgressOnInput = true;
}

void DownloadControl::slotEraseFlashStart(const QString &text)
{
    // Wanted once per request; a repeat would log the erase again and restart the bar.
    disconnect(&m_debugger, &OrvanDebugger::signalEraseFlashStart, this, &DownloadControl::slotEraseFlashStart);
    // Kept for eraseEndText and slotEraseFlashReady, which word the ending by it, so this signal
    // has to come before the ready signal.
    m_flashAlreadyErased = text == OrvanDebugger::flashAlreadyErasedText();
    // Nothing to erase: the ready signal follows at once, with nothing to sweep for.
    if (m_flashAlreadyErased)
        return;
    m_window.logInfo(OrvanIDE::tr("Erasing flash..."), false, 0);
    m_control.hideProgressOnInput = false;
    m_status.stopProgressHideTimer();
    m_status.setProgressFormat(OrvanIDE::tr("Erasing flash"));
    // No percentage is connected for the erase, so the bar sweeps until an ending slot turns it
    // off.
    m_window.setEraseBarRunning(true);
}

QString DownloadControl::eraseEndText() const
{
    return m_flashAlreadyErased ? OrvanIDE::tr("Flash is already erased.") : OrvanIDE::translatedText(19);
}

// Ends the whole download, as there is no write without a finished erase. The error is a module
// code or a command name; withModuleErrorText adds the meaning to a code.
void DownloadControl::slotEraseFlashTimeoutDownload(const QString &error)
{
    disconnectErasePhase();
    // disconnectErasePhase does not clear this, so an erase that ends the download has to do it
    // itself.
    m_requestUnderWay = false;
    m_window.setEraseBarRunning(false);
    m_window.logInfo(OrvanIDE::translatedText(18).arg(withModuleErrorText(error)), true, 2);
    showEnd(OrvanIDE::tr("Error: Timeout during erase"), 0);
    m_control.activityFlags = 0;
    m_window.startPing(true);
}

// Serves both a download's erase phase and an erase alone, so both sets are disconnected. The
// second call also clears m_requestUnderWay for either case.
void DownloadControl::slotEraseWrongSecurityCode()
{
    disconnectErasePhase();
    disconnectEraseOnly();
    m_window.setEraseBarRunning(false);
    m_window.logInfo(OrvanIDE::translatedText(15), true, 2);
    showEnd(OrvanIDE::translatedText(15), 0);
    m_control.activityFlags = 0;
    m_window.startPing(true);
}

void DownloadControl::slotEraseFlashReadyStartDownload()
{
    m_window.setEraseBarRunning(false);
    m_window.logInfo(eraseEndText(), false, 0);
    m_window.logInfo(OrvanIDE::tr("Downloading file..."), false, 0);
    m_control.hideProgressOnInput = false;
    m_status.stopProgressHideTimer();
    m_status.setProgressValue(0);
    // QProgressBar replaces %p with the percentage; it is appended outside tr() so that a
    // translation cannot lose it.
    m_status.setProgressFormat(OrvanIDE::tr("Downloading file...") + QStringLiteral(" %p%"));
    // The handover: from here on a time-out or a wrong code belongs to the write and reaches the
    // download slots.
    disconnectErasePhase();
    connectWritePhase();
}

void DownloadControl::slotDownloadProgress(int percent)
{
    m_status.setProgressValue(percent);
}

void DownloadControl::slotDownloadFinish()
{
    // Just the download's bit goes; other activity bits have to survive for a debug session start
    // that continues below.
    m_control.activityFlags &= ~ControlState::downloadActivity;
    disconnectWritePhase();
    m_window.logInfo(OrvanIDE::tr("Download successfully finished") + QStringLiteral("."), false, 0);
    m_control.downloadRunning = false;
    // The flash has new contents, so sector states read earlier no longer hold.
    m_window.markSectorStatesOutdated();
    m_status.setProgressFormat(OrvanIDE::tr("Download successfully finished"));
    m_control.hideProgressOnInput = true;
    // Cleared before the call, so that a later download does not continue a session by mistake.
    // The ping is not restarted on this path: the session start goes on from here.
    if (m_downloadForDebugSession) {
        m_downloadForDebugSession = false;
        m_window.continueDebugSessionStart();
        return;
    }
    m_window.startPing(true);
}

// Replaces the bar's text but leaves its fill where the write stopped, while the erase endings set
// it to 0 through showEnd.
void DownloadControl::slotDownloadTimeout(const QString &error)
{
    disconnectWritePhase();
    m_window.logInfo(QStringLiteral("%1 (%2)").arg(OrvanIDE::translatedText(16), withModuleErrorText(error)), true, 2);
    m_status.setProgressFormat(OrvanIDE::translatedText(16));
    m_control.hideProgressOnInput = true;
    m_control.activityFlags = 0;
    m_window.startPing(true);
}

// The write phase's counterpart to slotEraseWrongSecurityCode: just the write connections are in
// place by now, and the bar keeps its fill.
void DownloadControl::slotDownloadWrongSecurityCode()
{
    disconnectWritePhase();
    m_window.logInfo(OrvanIDE::translatedText(15), true, 2);
    m_status.setProgressFormat(OrvanIDE::translatedText(15));
    m_control.hideProgressOnInput = true;
    m_control.activityFlags = 0;
    m_window.startPing(true);
}

void DownloadControl::abortDownload()
{
    // eraseFlash does not set downloadRunning, so an erase on its own is not aborted here.
    if (!m_serial.isOpen() || !m_control.downloadRunning)
        return;
    m_ui.actionAbort_download->setEnabled(false);
    // Cleared before the reset is confirmed, so a second abort returns at once. m_requestUnderWay
    // stays set until slotAbortDownloadReady, so a port lost in between still counts as a running
    // request.
    m_control.downloadRunning = false;
    m_control.activityFlags = 0;
    connect(&m_debugger, &OrvanDebugger::signalAbortResetReady, this, &DownloadControl::slotAbortDownloadReady,
            Qt::UniqueConnection);
    m_debugger.abortWithReset();
}

void DownloadControl::slotAbortDownloadReady()
{
    // Serves one abort; left connected, it would report a later reset as an aborted download.
    disconnect(&m_debugger, &OrvanDebugger::signalAbortResetReady, this, &DownloadControl::slotAbortDownloadReady);
    // The reset ends the download: its phase has nothing more to wait for.
    disconnectErasePhase();
    // The abort may have come in either phase, so both sets go; this one also clears
    // m_requestUnderWay.
    disconnectWritePhase();
    m_window.logInfo(OrvanIDE::tr("Download aborted."), false, 0);
    m_window.setEraseBarRunning(false);
    // The bar says so, rather than the percentage the download had reached.
    m_status.setProgressFormat(OrvanIDE::tr("Download aborted."));
    m_control.hideProgressOnInput = true;
    m_window.startPing(true);
}

void DownloadControl::eraseFlash()
{
    if (m_control.activityFlags != 0)
        return;
    const int mode = m_window.askEraseMode();
    // A result below 1 leaves the session, the bar and the flags untouched.
    if (mode < 1)
        return;
    m_window.stopDebugSession();
    m_status.hideProgressBar();
    m_window.logInfo(OrvanIDE::translatedText(21), false, 0);
    // Set before the request is sent, unlike the download's bit, so a refusal has to take it back
    // below.
    m_control.activityFlags |= ControlState::eraseActivity;
    m_window.stopPing();
    connectEraseOnly();
    m_debugger.setSecurityCode(m_settings.securityCode);
    const int result = m_debugger.eraseFlash(quint8(mode));
    m_requestUnderWay = result == 0;
    // Picks the wording in slotPortClosed; startEraseOrDownload sets it back to false.
    m_eraseOnly = true;
    if (result != 0) {
        disconnectEraseOnly();
        m_control.activityFlags &= ~ControlState::eraseActivity;
        m_window.logInfo(ErrorCodes::errorText(result), true, 2);
        m_window.startPing(true);
    }
}

void DownloadControl::slotEraseFlashReady()
{
    m_control.activityFlags &= ~ControlState::eraseActivity;
    m_window.startPing(true);
    disconnectEraseOnly();
    m_window.setEraseBarRunning(false);
    m_window.logInfo(eraseEndText(), false, 0);
    // The bar is filled to 100 even when there was nothing to erase, since the request has reached
    // its end.
    showEnd(m_flashAlreadyErased ? OrvanIDE::tr("Flash is already erased") : OrvanIDE::tr("Erase flash finished"), 100);
    m_window.markSectorStatesOutdated();
}

// Ends an erase alone. The flag tells the two failures apart: a time-out's text is logged as it
// came, while a module code gets its meaning appended when the lookup knows one.
void DownloadControl::slotEraseFlashTimeout(const QString &error, bool timeout)
{
    m_control.activityFlags &= ~ControlState::eraseActivity;
    m_window.startPing(true);
    m_window.setEraseBarRunning(false);
    QString shown = error;
    if (!timeout) {
        const QString text = ErrorCodes::moduleErrorText(error);
        if (text != error)
            shown = error + QStringLiteral(": ") + text;
    }
    m_window.logInfo(OrvanIDE::translatedText(18).arg(shown), true, 2);
    disconnectEraseOnly();
    showEnd(OrvanIDE::tr("Error: Timeout during erase"), 0);
}

// Ends whatever erase or download is going on when the link fails, and returns whether there was
// one. Calling it with nothing running does no harm, as disconnecting an absent connection has no
// effect.
bool DownloadControl::endRunningRequest(const QString &why)
{
    // Has to be worked out before the disconnects, because two of them clear m_requestUnderWay.
    // That mark also covers an abort still waiting for its reset, when the flags are already 0.
    const bool running = m_requestUnderWay
                         || (m_control.activityFlags & (ControlState::downloadActivity | ControlState::eraseActivity)) != 0;
    disconnectErasePhase();
    disconnectWritePhase();
    disconnectEraseOnly();
    disconnect(&m_debugger, &OrvanDebugger::signalAbortResetReady, this, &DownloadControl::slotAbortDownloadReady);
    if (!running)
        return false;
    // Bits of other activities stay set; they are not this class's to end.
    m_control.activityFlags &= ~(ControlState::downloadActivity | ControlState::eraseActivity);
    m_control.downloadRunning = false;
    m_window.setEraseBarRunning(false);
    showEnd(why, 0);
    return true;
}

// Shows the error on the bar if a request was running and otherwise leaves the bar alone; nothing
// is logged here.
void DownloadControl::slotCommunicationError(int error)
{
    endRunningRequest(ErrorCodes::errorText(error));
}

void DownloadControl::slotPortClosed(const QString &portText)
{
    // What the bar said of an earlier request is no longer so once the port has gone.
    if (!endRunningRequest(portText)) {
        m_status.hideProgressBar();
        return;
    }
    // The log's last line told of the request going on; it must not stay the last word.
    const QString failed = m_eraseOnly ? OrvanIDE::tr("Erase flash failed. (%1)") : OrvanIDE::tr("Download failed. (%1)");
    // The port text is escaped because the log takes HTML.
    m_window.logInfo(failed.arg(portText.toHtmlEscaped()), true, 2);
}
