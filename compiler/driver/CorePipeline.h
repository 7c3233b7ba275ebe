#pragma once

#include "backend/SectionLinking.h"

#include <QByteArray>
#include <memory>
#include <vector>

class Arena;

// Names, finished output files and arena of the core compile.
struct CoreCompileState
{
    QByteArray sourceDirectory;
    bool hasSourceStem = false;
    QByteArray sourceStem;
    QByteArray outputBase;
    // The run (or library) file and the download file of this compile, written whole under
    // names of their own, which replace the outputs only when the compile has succeeded.
    std::vector<HeldOutput> heldOutputs;
    std::unique_ptr<Arena> arena;
};

// The intermediate name without its extension, or null when no core compile has formed
// the names of this compile (or an abort has released them).
const QByteArray *sourceStem();
// Runs the core compile: 0 for success, 1 for failure. An abort on the way throws 1.
int runCoreCompile();

// Releases the built-in function table and the system image; a second call releases nothing.
void releaseCoreTables();
// Clean-up of an aborted compile, run by the message report before it throws.
void abortCleanup();
// Deletes the compile's own intermediate file, or lets go of its text in memory, when deleteIt
// is set, unless that has been done already.
void removeIntermediateFile(bool deleteIt);
// The compile's own intermediate file, if the compile wrote one, becomes the intermediate
// file beside the source when the makefile asks to keep it; otherwise it is deleted, and so is
// an intermediate file beside the source. False when the file was to be kept and could not be
// moved there (it is deleted then).
bool settleIntermediateFile();
// Deletes what a failed compile wrote: its own intermediate file (unless it is to be kept)
// and its finished outputs, which then never replace anything. Files of earlier compiles,
// or of compiles running at the same time, stay as they are.
void removeFailedOutputs();
