/*
 * Defines the one state object behind backend() and resets it part by part, along with the memory
 * areas beside it.
 */
#include "backend/BackendState.h"

#include "backend/ExpressionCodegen.h"
#include "backend/InstructionEmitter.h"

BackendState BackendStateDetail::instance;

void resetBackend()
{
    BackendState &state = backend();
    rewindMemoryAreas();
    // The last compile may have left another area current, so the next one starts in the standard
    // area.
    memoryAreas().current = &memoryAreas().standard;
    state.sections.clear();
    state.lines.clear();
    state.symbols.clear();
    state.target = TargetOptions();
    state.fixupRelocations.clear();
    state.operandRelocations.clear();
    state.header = ProgramHeader();
    state.fixups = FixupLists();
    state.statements = StatementCodegenState();
    // The folding's stack room serves the next compile too.
    state.folding.line = 0;
    resetExpressionCodegen();
    forgetImageLookups();
}
