#include "frontend/FrontendState.h"

#include "common/Arena.h"
#include "common/CompilerState.h"
#include "frontend/ConstantTable.h"
#include "frontend/ExpressionBuilders.h"
#include "frontend/FlashData.h"
#include "frontend/KeywordTable.h"
#include "frontend/Scopes.h"
#include "frontend/TaskTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

FrontendState theFrontendState;

} // namespace

FrontendState &frontendState()
{
    return theFrontendState;
}

void resetFrontendState()
{
    theFrontendState = FrontendState();
    resetFlashData();
}

void *frontendAllocate(size_t size)
{
    // The arena cuts its blocks byte by byte: records are placed at the next aligned address.
    constexpr uintptr_t alignment = alignof(std::max_align_t);
    char *raw = currentArena()->allocate(int(size + alignment - 1));
    char *record = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(raw) + alignment - 1) & ~(alignment - 1));
    std::memset(record, 0, size);
    return record;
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
