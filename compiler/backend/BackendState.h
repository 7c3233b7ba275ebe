#pragma once

#include "backend/Fixups.h"
#include "backend/IntList.h"
#include "backend/LineTable.h"
#include "backend/MemoryArea.h"
#include "backend/ProgramHeader.h"
#include "backend/RamAllocator.h"
#include "backend/SectionTable.h"
#include "backend/StatementCodegen.h"
#include "backend/SymbolSlots.h"
#include "common/CompilerState.h"

#include <cstdint>
#include <functional>

// What the emitted code depends on besides the system image's records; set from the
// compile's options before code generation.
struct CodeTarget
{
    int generation = 1;
    int lengthFieldWidth = 2; // 1 with the makefile option -v 1
    bool library = false;     // -A: positions of addresses go into the relocation lists
};

// The makefile options the back end builds the image from. The pipeline sets them once a
// compile, after the system image has placed the RAM window.
struct TargetOptions
{
    int generation = 1;
    int lengthFieldWidth = 2;
    bool library = false;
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

// The code generator's process-wide state: one compile runs at a time.
// The memory areas live beside it (memoryAreas()).
struct BackendState
{
    SectionTable sections;
    LineTable lines;
    SymbolSlots symbols;
    CodeTarget target;
    IntList fixupRelocations;   // positions of code addresses
    IntList operandRelocations; // positions of RAM addresses of globals and string constants
    ProgramHeader header;
    RamState ram;
    FixupLists fixups;
    StatementCodegenState statements;
    TargetOptions options;
};

namespace BackendStateDetail {
extern BackendState instance;
}
// Inline and without a guard: code generation reaches the state for nearly every byte it emits.
inline BackendState &backend()
{
    return BackendStateDetail::instance;
}
// Releases the tables and images of the last compile; the areas' bases and ends and the
// target options stay.
void resetBackend();
// Takes the target options from the compile's makefile options.
void setTargetOptions(const CompilerState &compile);
