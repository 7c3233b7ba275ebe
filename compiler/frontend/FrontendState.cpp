#include "FrontendState.h"

#include "Arena.h"
#include "CompilerState.h"
#include "ConstantTable.h"
#include "KeywordTable.h"
#include "Scopes.h"
#include "SymbolTable.h"
#include "TaskTable.h"
#include "TokenCodes.h"

#include <cstddef>
#include <cstring>

FrontendState& frontendState()
{
    return compilerState().frontend;
}

void* frontendAllocate(size_t size)
{
    // The arena packs requests byte by byte; rounding each one up keeps every record that
    // follows a name of odd length on the alignment its pointers and doubles need.
    constexpr size_t alignment = alignof(std::max_align_t);
    const size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    char* record = currentArena()->allocate(int(rounded));
    std::memset(record, 0, rounded);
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
