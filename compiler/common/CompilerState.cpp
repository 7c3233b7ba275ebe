/*
 * Resets by overwriting with a default-built object, so a member not copied across loses its
 * value.
 */
#include "common/CompilerState.h"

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
