#include "FrontendState.h"

#include "Arena.h"
#include "CompilerState.h"
#include "ConstantTable.h"
#include "KeywordTable.h"
#include "Scopes.h"
#include "SymbolTable.h"
#include "TaskTable.h"
#include "TokenCodes.h"

#include <cstring>

FrontendState& frontendState()
{
    return compilerState().frontend;
}

void* frontendAllocate(size_t size)
{
    char* record = currentArena()->allocate(int(size));
    std::memset(record, 0, size);
    return record;
}
static void createWorkRegister()
{
    FrontendState& state = frontendState();
    static const char kName[] = "$_TEMP_$_WORKREG";
    SymbolEntry* entry = frontendMake<SymbolEntry>();
    entry->kind = SP_Temp_WORKREG;
    entry->name = static_cast<char*>(frontendAllocate(sizeof(kName)));
    std::memcpy(entry->name, kName, sizeof(kName));
    entry->type = state.types.longType;
    state.workRegister = entry;
    state.workRegisterOperand = newSymbolOperand(SP_TempVar, entry);
}

void initCompilerCore()
{
    clearScopes();
    registerKeywords();
    pushScope(nullptr, nullptr);
    initConstantTables();
    initBasicTypes();
    initTaskTable();
    createWorkRegister();
}
