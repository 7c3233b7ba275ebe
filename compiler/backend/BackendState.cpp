#include "backend/BackendState.h"

#include "backend/ExpressionCodegen.h"
#include "backend/InstructionEmitter.h"

BackendState BackendStateDetail::instance;

void resetBackend()
{
    BackendState &state = backend();
    rewindMemoryAreas();
    memoryAreas().current = &memoryAreas().standard;
    state.sections.clear();
    state.lines.clear();
    state.symbols.clear();
    state.target = CodeTarget();
    state.fixupRelocations.clear();
    state.operandRelocations.clear();
    state.header = ProgramHeader();
    state.fixups = FixupLists();
    state.statements = StatementCodegenState();
    resetExpressionCodegen();
    forgetImageLookups();
}

void setTargetOptions(const CompilerState &compile)
{
    const MakefileOptions &from = compile.options;
    TargetOptions &options = backend().options;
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
    options.ramSize = compile.ramSize;
    options.sectorSize = from.sectorSize;
}
