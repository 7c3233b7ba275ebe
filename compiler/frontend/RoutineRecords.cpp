/*
 * Keeps track of where each routine's records end in the arena's lane, so that they can be
 * spilled, brought back and released routine by routine. Closing a routine appends its end mark to
 * the spans, taking it asks the spill for the stretch between two marks, and reporting it done
 * lets the lane release a finished leading part. A span starts where the one before it ends, so
 * routines must be closed in the order their records are laid down.
 */
#include "frontend/RoutineRecords.h"

#include "common/Arena.h"
#include "frontend/FrontendState.h"
#include "frontend/RoutineRecordSpill.h"

void spillRoutineRecordsBeside(const QString &runFile)
{
    // Only an arena with its own blocks has a lane to spill.
    if (currentArena() && currentArena()->regionStart())
        frontendState().routineRecords.spill = std::make_shared<RoutineRecordSpill>(runFile, RoutineRecordSpill::limits());
}

void endRoutineRecordSpill()
{
    frontendState().routineRecords.spill.reset();
}

void closeRoutineRecords(const SymbolEntry *routine)
{
    RoutineRecordState &state = frontendState().routineRecords;
    const size_t mark = currentArena()->laneMark();
    state.spans.push_back({routine, mark});
    if (state.spill)
        state.spill->finishedBelow(mark);
}

void takeRoutineRecords(const SymbolEntry *routine)
{
    RoutineRecordState &state = frontendState().routineRecords;
    if (!state.spill || !state.spill->hasSpilled())
        return;
    // Built once, at the first take after something has spilled; a routine closed later would not
    // be found.
    if (state.spanOf.empty()) {
        state.spanOf.reserve(state.spans.size());
        for (size_t k = 0; k < state.spans.size(); ++k)
            state.spanOf.emplace(state.spans[k].routine, k);
    }
    const auto found = state.spanOf.find(routine);
    if (found == state.spanOf.end())
        return;
    const size_t k = found->second;
    state.spill->take(k > 0 ? state.spans[k - 1].end : 0, state.spans[k].end);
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
    // With spans A, B, C and B done first, B waits in the set; when A is done, the count passes
    // both and the lane is released up to B's end in one call.
    while (state.doneSpans < state.spans.size() && state.done.erase(state.spans[state.doneSpans].routine))
        ++state.doneSpans;
    if (state.doneSpans > before)
        currentArena()->releaseLaneBelow(state.spans[state.doneSpans - 1].end);
}
