#pragma once

#include "module/Breakpoint.h"

#include <QList>
#include <QObject>
#include <QString>

class DockViews;
class ExactCaseFileInfo;
class OrvanDebugger;
class OrvanEditor;
class OrvanIDE;
struct ControlState;

// The rules over the user's breakpoints: the list in the control state, the margin markers of
// the open editors and the breakpoint view follow every change, and during a debug session a
// change that concerns the program sends the whole list to the module again.
class BreakpointControl : public QObject
{
    Q_OBJECT
public:
    BreakpointControl(OrvanIDE &window, ControlState &control, DockViews &docks, OrvanDebugger &debugger);

    // Adds a breakpoint at the line of the file, or removes the one there.
    void toggleBreakpointAt(OrvanEditor *editor, int line, const ExactCaseFileInfo &file, quint32 passCount);
    // The toggle of F2 and of the margin, at a line of the current editor (-1: its cursor line).
    void toggleInCurrentEditor(int line);
    // The pass count of the breakpoint at a line of the editor, made when there is none.
    void setBreakpointCount(OrvanEditor *editor, int line);
    void setBreakpointCountIndices(const QList<int> &indices);
    void setBreakpointPassCounts(const QList<int> &indices, quint32 count);
    bool setBreakpointActive(OrvanEditor *editor, int index, bool active);
    void enableDisableBreakpointLine(OrvanEditor *editor, int line);
    void enableDisableBreakpointIndices(const QList<int> &indices, bool setActive);
    void enableDisableAllBreakpoints(bool setActive);
    void removeBreakpoints(const QList<int> &indices);
    void removeAllBreakpoints();
    void goToBreakpoint(int index);
    // The breakpoints of the editor's file follow the lines their markers moved to.
    void followEditedLines(OrvanEditor *editor);
    void restoreBreakpointMarkers(OrvanEditor *editor);
    // The breakpoints of a file saved under another name go with it.
    void moveBreakpointsToFile(const QString &oldName, const QString &newName);
    // True when a line text changed; the view, when it exists, then shows the new texts.
    bool updateBreakpointLineTexts();
    void breakpointsViewVisibilityChanged(bool visible);
    int findBreakpoint(const QFileInfo &file, int line) const;
    void deactivateBreakpoint(int index);
    bool removeRunToCursorBreakpoints();
    // The view's check boxes from the list, after breakpoints were made inactive.
    void updateViewCheckStates();

public slots:
    void slotAllBreakpointsCleared(int err);
    void slotClearAllBreakpointsTimeout(const QString &error, bool timeout);
    // A transfer made these breakpoints inactive: their markers and the view's boxes follow.
    void slotBreakpointsDeactivated(const QList<int> &indices);

private:
    // During a session, while a transfer runs or the debugger has queued work, a change is
    // refused with a message.
    bool refusedAsBusy();
    bool sessionActive() const;
    // After a change during a session the module gets the whole list again when the change
    // concerns a line of the program.
    void resendWhen(bool concernsProgram);
    void refillView();
    OrvanEditor *editorOfFile(const QFileInfo &file) const;
    void disconnectClear();

    OrvanIDE &m_window;
    ControlState &m_control;
    DockViews &m_docks;
    OrvanDebugger &m_debugger;
};
