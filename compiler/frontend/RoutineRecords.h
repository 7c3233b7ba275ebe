#pragma once

#include <QString>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class RoutineRecordSpill;

struct SymbolEntry;

// The records that only a routine's own code reads (its nodes, their payloads and the
// operands that no symbol shares) are cut from the arena's lane while the routine is parsed,
// one routine after the other. Once the code of every routine whose records lie
// below a place is generated, or a routine is left out of the code, the lane gives the pages
// below that place back: the intermediate code never has to fit beside the whole image.
struct RoutineRecordSpan
{
    const SymbolEntry *routine;
    size_t end; // the lane's mark when the routine was finished
};

struct RoutineRecordState
{
    std::vector<RoutineRecordSpan> spans;         // in the order the routines were parsed
    std::unordered_set<const SymbolEntry *> done; // done before a span ahead of theirs
    size_t doneSpans = 0;                         // the leading spans whose routines are all done
    // Where finished routines' records wait while the parse goes on (see RoutineRecordSpill.h);
    // null unless the compile writes a run file.
    std::shared_ptr<RoutineRecordSpill> spill;
    // Each routine's span, made when the records of one are first taken back.
    std::unordered_map<const SymbolEntry *, size_t> spanOf;
};

// Records of finished routines may wait in a file beside the run file.
void spillRoutineRecordsBeside(const QString &runFile);
// The compile is over: the file goes.
void endRoutineRecordSpill();
// Notes where the records of the routine just parsed end.
void closeRoutineRecords(const SymbolEntry *routine);
// The routine's records are about to be read and changed.
void takeRoutineRecords(const SymbolEntry *routine);
// The routine's code is generated, or will never be: nothing reads its records any more.
void routineRecordsDone(const SymbolEntry *routine);
