#include "backend/BackendState.h"

BackendState &backend()
{
    static BackendState state;
    return state;
}

void resetBackend()
{
    BackendState &state = backend();
    rewindMemoryAreas();
    state.areas.current = &state.areas.standard;
    state.sections.clear();
    state.lines.clear();
    state.symbols.clear();
    state.target = CodeTarget();
    state.fixupRelocations.clear();
    state.operandRelocations.clear();
    state.header = ProgramHeader();
    state.fixups = FixupLists();
    state.nodeStack = ExpressionNodeStack{};
    state.statements = StatementCodegenState();
}
