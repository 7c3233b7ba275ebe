#include "frontend/FrontendState.h"

#include "common/CompilerState.h"
#include "frontend/ConstantTable.h"
#include "frontend/FlashData.h"
#include "frontend/KeywordTable.h"
#include "frontend/Scopes.h"
#include "frontend/TaskTable.h"

FrontendState FrontendStateDetail::instance;

void resetFrontendState()
{
    FrontendStateDetail::instance = FrontendState();
    resetFlashData();
}

void initCompilerCore()
{
    clearScopes();
    registerKeywords();
    pushScope(nullptr, nullptr);
    initConstantTables();
    initBasicTypes();
    initTaskTable();
}
