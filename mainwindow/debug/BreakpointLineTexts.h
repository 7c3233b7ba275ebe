#pragma once

#include "module/Breakpoint.h"

#include <QList>
#include <QString>

class OrvanEditor;

// The text of a breakpoint's line, as the breakpoint view shows it and the settings file keeps
// it: control characters as blanks, white space simplified, at most 300 characters and "...".
namespace BreakpointLineTexts {

// Empty without an editor or without that line in it.
QString lineText(const OrvanEditor *editor, int line);
// Every breakpoint of a file open in one of the editors takes the text of its line; true when
// a text changed.
bool update(QList<Breakpoint> &breakpoints, const QList<OrvanEditor *> &editors);

} // namespace BreakpointLineTexts
