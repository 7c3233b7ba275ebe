#pragma once

#include "common/CompilerState.h"

// What the back end builds the image for: the makefile options of the compile, with the RAM
// window as the system image placed it.
struct TargetOptions
{
    int generation = 1;
    int lengthFieldWidth = 2; // 1 with the makefile option -v 1
    bool library = false;     // -A: positions of addresses go into the relocation lists
    bool remoteLoading = false;
    bool reserveSecondSystemFile = false;
    AreaBounds standardFlash;
    AreaBounds internalFlash;
    AreaBounds spiFlash;
    quint32 ramBase = 0;
    quint32 ramEnd = 0;
    quint32 ramSize = 0; // of the run-file header, measured before the system image moved the window
    quint32 sectorSize = 0;
};

// The target options of the compile's state.
TargetOptions targetOptionsOf(const CompilerState &compile);
