#pragma once

#include "driver/CorePipeline.h"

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

DriverState &driverState();

// Forgets the names, output files and arena of the last core compile; a new compile does
// this before anything can use them.
void resetDriverState();
