#include "frontend/RoutineRecords.h"

#include "common/Arena.h"
#include "frontend/FrontendState.h"

void closeRoutineRecords(const SymbolEntry *routine)
{
    frontendState().routineRecords.spans.push_back({routine, currentArena()->laneMark()});
}

void routineRecordsDone(const SymbolEntry *routine)
{
    RoutineRecordState &state = frontendState().routineRecords;
    const size_t before = state.doneSpans;
    // Routines are mostly generated in the order they were parsed; one done out of that order
    // waits until those before it are done too.
    if (state.doneSpans < state.spans.size() && state.spans[state.doneSpans].routine == routine)
        ++state.doneSpans;
    else
        state.done.insert(routine);
    while (state.doneSpans < state.spans.size() && state.done.erase(state.spans[state.doneSpans].routine))
        ++state.doneSpans;
    if (state.doneSpans > before)
        currentArena()->releaseLaneBelow(state.spans[state.doneSpans - 1].end);
}
