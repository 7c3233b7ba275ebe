#pragma once

#include <QByteArray>
#include <memory>

class Arena;
class QFile;

// Names, output files and arena of the core compile.
struct CoreCompileState
{
    QByteArray sourceDirectory;
    bool hasSourceStem = false;
    QByteArray sourceStem;
    QByteArray outputBase;
    bool intermediateRemoved = false;
    std::unique_ptr<QFile> runFile;
    std::unique_ptr<QFile> downloadFile;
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
// Deletes sourceStem + ".oip" when deleteIt is set, unless it has been deleted already.
void removeIntermediateFile(bool deleteIt);
// Deletes the outputs of a failed compile; an earlier remote-loading file stays, since a
// new one only replaces it once written whole.
void removeFailedOutputs();
// Closes and forgets every open output file.
void closeOutputFiles();
