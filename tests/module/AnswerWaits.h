#pragma once

#include "TestTimeouts.h"

// The factor on the module's waits for tests that expect answers. A loaded machine can answer
// seconds after the real waits (the ping's is 100 ms), so these get fifty times as long; waiting
// for an answer ends when it comes. Tests that expect a time-out set shorter waits of their own.
inline double answerWaits()
{
    return 50.0 * timeoutScale();
}
