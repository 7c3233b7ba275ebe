#pragma once

#include <QString>

#include <sys/types.h>

// The web engine refuses its sandbox to a process that runs as root and ends the program
// instead. Run as root, the viewer turns the sandbox off itself, before the engine starts,
// judging by the user ids alone and never by a keyword; any other user keeps the sandbox.
// Returns the line for the log that says why, or an empty text when the sandbox stays on.
QString turnEngineSandboxOffForRoot(uid_t realUser, uid_t effectiveUser);
