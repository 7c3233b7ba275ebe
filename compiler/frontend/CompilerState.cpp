/*
 * Holds the one CompilerState of the program and resets it for a new compile, carrying a few
 * options over.
 */
#include "CompilerState.h"

namespace {
CompilerState state;
}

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

CompilerState &compilerState()
{
    return state;
}

void resetCompilerState()
{
    // Copied out first, because assigning a fresh state replaces the options too.
    MakefileOptions options = state.options;
    options.resetForCompile();
    state = CompilerState();
    state.options = options;
}
