#pragma once

#include <QObject>
#include <QString>

struct ControlState;
struct IdeSettings;
struct WorkspaceSettings;
class OrvanDebugger;
class OrvanIDE;
class SerialConnection;
class StatusIndicators;
namespace Ui {
class OrvanIDE;
}

// Loading a program into the module's flash and erasing the flash. A download is one request to
// the debugger that erases and then writes; it is followed in two phases, each with its own
// result connections, with the busy sweep while the flash is erased and the percentage while the
// program is written. An erase on its own is a second, shorter request. A running download can
// be aborted.
class DownloadControl : public QObject
{
    Q_OBJECT
public:
    DownloadControl(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger, SerialConnection &serial,
                    ControlState &control, StatusIndicators &status, const IdeSettings &settings,
                    WorkspaceSettings &workspace);

    void downloadProgram();
    void downloadOvu();
    void eraseFlash();
    void abortDownload();
    // The common start of a download of the control state's program file; for a debug session
    // its end continues the session's start.
    void startEraseOrDownload(bool forDebugSession);

    // The file dialogs' filter lists, and the filter and download-file extension of a module
    // generation (1 to 5; 0 has the filter of all program files and no extension).
    static QString runFileFilters();
    static QString downloadFileFilters();
    static QString runFileFilter(int generation);
    static QString downloadFileFilter(int generation);
    static QString downloadFileExtension(int generation);

public slots:
    void slotEraseFlashStart(const QString &text);
    void slotEraseFlashTimeoutDownload(const QString &error);
    void slotEraseFlashReadyStartDownload();
    void slotEraseWrongSecurityCode();
    void slotDownloadProgress(int percent);
    void slotDownloadFinish();
    void slotDownloadTimeout(const QString &error);
    void slotDownloadWrongSecurityCode();
    void slotEraseFlashReady();
    void slotEraseFlashTimeout(const QString &error, bool timeout);
    void slotAbortDownloadReady();
    // The debugger dropped its queue or the port closed: a running request ends. The debugger's
    // error is logged by the connection; a closed port is logged here.
    void slotCommunicationError(int error);
    void slotPortClosed(const QString &portText);

private:
    void speedWarning();
    void connectErasePhase();
    void disconnectErasePhase();
    void connectWritePhase();
    void disconnectWritePhase();
    void connectEraseOnly();
    void disconnectEraseOnly();
    // The bar after a request's end: its text and value, hidden after the user's next input.
    void showEnd(const QString &format, int value);
    // False when nothing was under way.
    bool endRunningRequest(const QString &why);
    // The log line of an erase's end: whether it erased or found the flash erased already.
    QString eraseEndText() const;

    OrvanIDE &m_window;
    Ui::OrvanIDE &m_ui;
    OrvanDebugger &m_debugger;
    SerialConnection &m_serial;
    ControlState &m_control;
    StatusIndicators &m_status;
    const IdeSettings &m_settings;
    WorkspaceSettings &m_workspace;
    bool m_downloadForDebugSession = false;
    // From an accepted download or erase to its end, whichever way it ends: a port closed while
    // the flags are already cleared still ends what the bar shows.
    bool m_requestUnderWay = false;
    // The request under way, or the last one, is an erase on its own.
    bool m_eraseOnly = false;
    // The erase found every sector erased and erased nothing.
    bool m_flashAlreadyErased = false;
};
