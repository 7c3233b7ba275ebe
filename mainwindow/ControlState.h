#pragma once

#include "module/Breakpoint.h"

#include <QList>

// What the main window's build, download and debug control shares between its rooms, under the
// names its users know. Each member is written and read in the GUI thread only and lives as long
// as the window.
struct ControlState
{
    // The user's breakpoints in the order they were added.
    QList<Breakpoint> breakpoints;
    // A request has ended: the next mouse-button press, mouse move or key press starts the timer
    // that hides the progress bar; a slot that starts a new phase clears it.
    bool hideProgressOnInput = false;
};
