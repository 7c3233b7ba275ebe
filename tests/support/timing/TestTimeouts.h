#pragma once

#include <QtGlobal>

// Upper bounds of the waits in the tests. They are generous because a loaded machine or a
// sanitizer build is many times slower; ORVAN_TEST_TIMEOUT_SCALE multiplies them further.
// Waiting ends as soon as its condition holds, so a long bound costs nothing when all is well.
inline int timeoutScale()
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("ORVAN_TEST_TIMEOUT_SCALE", &ok);
    return ok && scale > 1 ? scale : 1;
}

inline int scaledTimeout(int msecs)
{
    return msecs * timeoutScale();
}
