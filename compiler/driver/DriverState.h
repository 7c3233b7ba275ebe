#pragma once

#include "common/Arena.h"
#include "driver/CorePipeline.h"

#include <QByteArray>
#include <QString>

class OrvanCompiler;

// The driver's process-wide state. The job and its break byte live as long as the job: its
// constructor sets them, its destructor clears them. The core compile's part starts afresh
// with every run.
struct DriverState
{
    OrvanCompiler *currentJob = nullptr;
    char *breakFlag = nullptr;
    // The intermediate file under the name of this compile's own, from the preprocessing to
    // the end of the compile; empty when there is none.
    QString intermediatePath;
    // The intermediate text, where no file is to be kept and the text fitted in memory; null
    // when there is none. It lives as long as the file would.
    QByteArray intermediateText;
    CoreCompileState core;
};

// Inline: the break check asks for it at every line.
inline DriverState &driverState()
{
    static DriverState state;
    return state;
}

// Forgets the names, output files and arena of the last core compile; a new compile does
// this before anything can use them. The intermediate file stays with the job.
void resetDriverState();
