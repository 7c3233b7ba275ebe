/*
 * Holds the single front-end state object and brings it to its starting point for a compile.
 */
#include "frontend/FrontendState.h"

#include "common/CompilerState.h"
#include "frontend/ConstantTable.h"
#include "frontend/KeywordTable.h"
#include "frontend/Scopes.h"
#include "frontend/TaskTable.h"

FrontendState FrontendStateDetail::instance;

void resetFrontendState()
{
    // A whole new value is assigned, so a field added later is reset too.
    FrontendStateDetail::instance = FrontendState();
}

void initCompilerCore()
{
    clearScopes();
    // The ranges lie in the arena of the compile before.
    frontendState().types.stringRanges.clear();
    registerKeywords();
    pushScope(nullptr, nullptr);
    initConstantTables();
    initBasicTypes();
    initTaskTable();
}
