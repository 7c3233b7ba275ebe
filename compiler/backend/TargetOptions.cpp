/*
 * Gathers the compile's settings into one TargetOptions value by plain field copies, so that later
 * changes to the compile's state do not reach a value already returned.
 */
#include "backend/TargetOptions.h"

TargetOptions targetOptionsOf(const CompilerState &compile)
{
    const MakefileOptions &from = compile.options;
    TargetOptions options;
    options.generation = from.generation;
    options.lengthFieldWidth = from.lengthFieldWidth;
    options.library = from.libraryFile;
    options.remoteLoading = from.remoteLoadingFile;
    options.reserveSecondSystemFile = from.reserveSecondSystemFile;
    options.standardFlash = from.standardFlash;
    options.internalFlash = from.internalFlash;
    options.spiFlash = from.spiFlash;
    options.ramBase = from.ramBase;
    options.ramEnd = from.ramEnd;
    // Comes from the compile's state, unlike its neighbours from the makefile options.
    options.ramSize = compile.ramSize;
    options.sectorSize = from.sectorSize;
    return options;
}
