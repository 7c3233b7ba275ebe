#pragma once

#include "common/Arena.h"
#include "driver/CorePipeline.h"

#include <QFile>

class OrvanCompiler;

// The driver's process-wide state. The job and its break byte live as long as the job: its
// constructor sets them, its destructor clears them. The core compile's part starts afresh
// with every run.
struct DriverState
{
    OrvanCompiler *currentJob = nullptr;
    char *breakFlag = nullptr;
    CoreCompileState core;
};

// Inline: the break check asks for it at every line.
inline DriverState &driverState()
{
    static DriverState state;
    return state;
}

// Forgets the names, output files and arena of the last core compile; a new compile does
// this before anything can use them.
void resetDriverState();
