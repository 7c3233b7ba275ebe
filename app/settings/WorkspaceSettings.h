#pragma once

#include "app/settings/ViewStates.h"

#include <QList>
#include <QString>
#include <QStringList>

// The main window's normal (not maximised) geometry in pixels.
struct WindowGeometry
{
    int x = 0;
    int y = 0;
    int width = 500;
    int height = 500;
    bool maximized = false;

    bool operator==(const WindowGeometry &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height && maximized == o.maximized;
    }
};

// Find and replace options with their histories (most recent first).
struct SearchSettings
{
    bool wholeWords = false;
    bool caseSensitive = false;
    bool wrapAround = true;
    bool inSelection = false;
    int scope = 0; // 0 active file, 1 all open files, 2 all files of the project view
    QString findText;
    QString replaceText;
    QStringList findWords;
    QStringList replaceWords;

    bool operator==(const SearchSettings &o) const
    {
        return wholeWords == o.wholeWords && caseSensitive == o.caseSensitive && wrapAround == o.wrapAround
               && inSelection == o.inSelection && scope == o.scope && findText == o.findText
               && replaceText == o.replaceText && findWords == o.findWords && replaceWords == o.replaceWords;
    }
};

// One open editor as it is stored for reopening.
struct EditorFileEntry
{
    QString name;
    int view = 1;
    int cursorLine = 0;
    int cursorPosition = 0;
    int scrollX = 0;
    int scrollY = 0;
    int lineFrom = -1;
    int indexFrom = -1;
    int lineTo = -1;
    int indexTo = -1;

    bool operator==(const EditorFileEntry &o) const
    {
        return name == o.name && view == o.view && cursorLine == o.cursorLine && cursorPosition == o.cursorPosition
               && scrollX == o.scrollX && scrollY == o.scrollY && lineFrom == o.lineFrom
               && indexFrom == o.indexFrom && lineTo == o.lineTo && indexTo == o.indexTo;
    }
};

struct EditorFilesState
{
    QString visibleFile;
    QString visibleFile2;
    int viewWidth1 = 0;
    int viewWidth2 = 0;
    QList<EditorFileEntry> files;

    bool operator==(const EditorFilesState &o) const
    {
        return visibleFile == o.visibleFile && visibleFile2 == o.visibleFile2 && viewWidth1 == o.viewWidth1
               && viewWidth2 == o.viewWidth2 && files == o.files;
    }
};

// A breakpoint as the settings file keeps it; position is its index in the window's list, so
// the stored numbers keep the gaps of run-to-cursor breakpoints, which are not stored.
struct StoredBreakpoint
{
    int position = 0;
    QString filePath;
    int line = 0;
    bool enabled = true;
    quint32 passCount = 1;
    QString lineText;

    bool operator==(const StoredBreakpoint &o) const
    {
        return filePath == o.filePath && line == o.line && enabled == o.enabled && passCount == o.passCount
               && lineText == o.lineText;
    }
};

// The File menu offers no more files than this again; a settings file naming more is cut to it.
constexpr int maxRecentFiles = 10;

// Everything of the settings file that the main window and its views hold outside IdeSettings.
struct WorkspaceSettings
{
    WindowGeometry geometry;
    QString editorFolder;
    QString downloadFolder;
    // Only written while the information log exists, since only then the path is its own.
    bool hasLogSavePath = false;
    QString logSavePath;
    SearchSettings search;
    FlashViewState flashView;
    StringViewState stringView;
    QStringList recentFiles;
    EditorFilesState editorFiles;
    QList<StoredBreakpoint> breakpoints;
};
