#pragma once

#include <QtGlobal>

// A benchmark's figure is the best of a few runs: the first failed run ends the series and
// is what comes back. A failed duration is negative; a result type of its own says so with
// failed(), and which of two is better with operator<.
inline bool failed(qint64 duration)
{
    return duration < 0;
}

template <typename Run>
auto bestOf(int runs, Run run) -> decltype(run())
{
    auto best = run();
    for (int i = 1; i < runs && !failed(best); ++i) {
        const auto next = run();
        if (failed(next) || next < best)
            best = next;
    }
    return best;
}
