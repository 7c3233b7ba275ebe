#pragma once

#include "backend/AlignedList.h"
#include "backend/ConstantFolding.h"
#include "backend/ExpressionCodegen.h"
#include "backend/Fixups.h"
#include "backend/ImageLookups.h"
#include "backend/IntList.h"
#include "backend/LineTable.h"
#include "backend/MemoryArea.h"
#include "backend/ProgramHeader.h"
#include "backend/RamAllocator.h"
#include "backend/SectionTable.h"
#include "backend/StatementCodegen.h"
#include "backend/SymbolSlots.h"
#include "backend/TargetOptions.h"

#include <cstdint>
#include <functional>
#include <vector>

// The code generator's process-wide state: one compile runs at a time.
// The memory areas live beside it (memoryAreas()).
struct BackendState
{
    SectionTable sections;
    LineTable lines;
    SymbolSlots symbols;
    // The one stored copy of the target options, for the emitters that reach it for every
    // byte; the linking takes them as a parameter. Set when the image is prepared.
    TargetOptions target;
    IntList fixupRelocations;   // positions of code addresses
    IntList operandRelocations; // positions of RAM addresses of globals and string constants
    ProgramHeader header;
    RamState ram;
    FixupLists fixups;
    StatementCodegenState statements;
    ConstantFoldingState folding;
    ImageLookups lookups;
    ExpressionCodegenState expressions;
    // The RAM blocks waiting for an aligned address, sorted by rounded size, smallest first.
    std::vector<AlignedItem> alignedItems;
};

namespace BackendStateDetail {
extern BackendState instance;
}
// Inline and without a guard: code generation reaches the state for nearly every byte it emits.
inline BackendState &backend()
{
    return BackendStateDetail::instance;
}
// Releases the tables, images and target of the last compile; the areas' bases and ends stay.
void resetBackend();
