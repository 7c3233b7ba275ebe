#pragma once

#include "module/Breakpoint.h"
#include "platform/ExactCaseFileInfo.h"

#include <QChar>
#include <QList>
#include <QString>

// What a running breakpoint transfer finishes with.
enum class DebugOperation {
    None = 0,
    BreakpointUpdate = 1,
    SessionStart = 2,
    Reset = 3,
    Restart = 4,
    RunToCursor = 5
};

// What the main window's build, download and debug control shares between its rooms, under the
// names its users know. Each member is written and read in the GUI thread only and lives as long
// as the window, except breakFlag, which the compile job reads from its thread.
struct ControlState
{
    // What the window is busy with, a bit per kind of request; while it is not 0 a new compile,
    // download or debug session request is ignored.
    // An erase on its own has a bit of its own, so that compile and download wait for it too.
    static constexpr int compileActivity = 1;
    static constexpr int sessionStartActivity = 2;
    static constexpr int downloadActivity = 4;
    static constexpr int eraseActivity = 8;
    int activityFlags = 0;
    // Why the outstanding module status request was made: 0 none, 1 the options dialog's
    // automatic values, 2 a compile for the connected module, 3 the status report, 4 the flash
    // sectors' refresh.
    static constexpr int optionsRequest = 1;
    static constexpr int compileRequest = 2;
    static constexpr int statusReportRequest = 3;
    static constexpr int sectorRefreshRequest = 4;
    int requestReason = 0;
    // The compile job's break byte: its address goes to every job, which clears it; non-zero asks
    // the running compile to stop. Reached through the compiler's atomic break-flag access only.
    char breakFlag = 0;
    // The source file of the current compile or debug session.
    ExactCaseFileInfo programFileInfo;
    // The program file to download: the file chosen in a download dialog.
    QString programFilePath;
    // The existing system-file and device-driver folders, each followed by ";", rebuilt before
    // every compile.
    QString systemFilePaths;
    QString deviceDriverPaths;
    // A module of a known type answers; the type character of the last detection (null before
    // the first, a blank after one without answer).
    bool moduleConnected = false;
    QChar moduleTypeChar;
    // An accepted download has not yet finished, been aborted or been ended by a disconnect.
    bool downloadRunning = false;
    // The user's breakpoints in the order they were added.
    QList<Breakpoint> breakpoints;
    // What the running breakpoint transfer finishes with; None when nothing is pending.
    DebugOperation pendingDebugOperation = DebugOperation::None;
    // A step command runs and has not yet ended with a stop event; the step watchdog fired
    // during it.
    bool stepping = false;
    bool waitingForTask = false;
    // Where the BASIC instruction pointer is shown: its file and 0-based line, -1 for none.
    ExactCaseFileInfo instructionPointerFile;
    int instructionPointerLine = -1;
    // A request has ended: the next mouse-button press, mouse move or key press starts the timer
    // that hides the progress bar; a slot that starts a new phase clears it.
    bool hideProgressOnInput = false;
};
