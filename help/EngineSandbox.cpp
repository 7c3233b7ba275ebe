/*
 * Compares both user ids with 0 and, on a match, sets an environment variable, which processes
 * started later by this one inherit too.
 */
#include "help/EngineSandbox.h"

QString turnEngineSandboxOffForRoot(uid_t realUser, uid_t effectiveUser)
{
    // Either id at 0 gives the process root's powers.
    if (realUser != 0 && effectiveUser != 0)
        return QString();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return QStringLiteral("OrvanHelp runs as root, and the web engine refuses its sandbox to root: "
                          "the help pages are shown without the sandbox.");
}
