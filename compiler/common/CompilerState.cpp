#include "common/CompilerState.h"

CompilerState theCompilerState;

void MakefileOptions::resetForCompile()
{
    MakefileOptions fresh;
    fresh.generation = generation;
    fresh.ramBase = ramBase;
    fresh.ramEnd = ramEnd;
    fresh.sectorSize = sectorSize;
    fresh.keepIntermediate = keepIntermediate;
    *this = fresh;
}

void resetCompilerState()
{
    MakefileOptions options = theCompilerState.options;
    options.resetForCompile();
    theCompilerState = CompilerState();
    theCompilerState.options = options;
}
