#pragma once

#include "common/Arena.h"
#include "frontend/DeclarationActions.h"
#include "frontend/DeviceActions.h"
#include "frontend/DeviceDrivers.h"
#include "frontend/ExpressionState.h"
#include "frontend/FlashData.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/ParserStacks.h"
#include "frontend/PseudoInstructions.h"
#include "frontend/RoutineRecords.h"
#include "frontend/Scanner.h"
#include "frontend/StructureChecks.h"
#include "frontend/Temporaries.h"
#include "frontend/TypeDescriptor.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct ScopeNode;
struct SymbolTable;
struct TaskTable;

struct ScopeState
{
    ScopeNode *innermost = nullptr;
    // The scope left last, taken again by the next one entered: routine scopes come one at a time.
    ScopeNode *spare = nullptr;
    int depth = 0;
    // What the last searches through the scopes found, by the name's hash. Every place is
    // emptied by clearScopes, a place when its entry's scope is left, and a name's place when a
    // scope whose table holds the name is entered and whenever an entry of that name is made or
    // taken out (see findRecentOrSearch). A routine's statements name its locals, the globals,
    // the built-ins and the temporaries, well over a hundred names: fewer places would let them
    // push each other out.
    static constexpr int kRecentNameBits = 10;
    static constexpr int kRecentNames = 1 << kRecentNameBits;
    SymbolEntry *recentlyFound[kRecentNames] = {};
    // The place comes from every bit of the hash: names that differ in their last character
    // only ("TEMP1", "TEMP2", the compiler's temporaries) differ in its high bits alone.
    SymbolEntry *&recentPlace(uint32_t check) { return recentlyFound[(check * 0x9E3779B1u) >> (32 - kRecentNameBits)]; }
};

struct ParserFlags
{
    bool declaring = false;    // the names of a declaration statement are being read
    bool varParameter = false; // formal parameters after VAR
    bool inParameters = false; // a formal parameter list is being read
    bool insideRoutine = false;
    bool constantDeclaration = false; // a CONST declaration is being read
    int declarationKind = 0;          // the kind that the declared names take
    TypeDescriptor *declarationType = nullptr;
    DeclarationInProgress pending = {};
};

// The front end's share of the compiler state: one compile per process, reset before each.
struct FrontendState
{
    SymbolTable *keywordTable = nullptr;
    SymbolTable *numberTable = nullptr;
    SymbolTable *stringTable = nullptr;
    ScopeState scopes;
    BasicTypes types = {};

    int defaultStringLength = 64;
    int temporaryStringLength = 2048;
    bool userVarStrict = false;
    bool variableInitialisation = false;
    ProgramSettings settings = {};

    ScannerState scanner;
    ParserFlags parser;

    TaskTable *taskTable = nullptr;
    int currentTaskIndex = -1;
    int taskStackSize = 0;

    IntermediateCodeState code = {};
    ParserStacksState stacks = {};
    StructureCheckState structures = {};
    FunctionDefinitionLists functions = {};
    TemporaryPools temporaries = {};
    ExpressionState expressions;
    DeviceDesignators deviceDesignators = {};
    RoutineRecordState routineRecords;
    FlashDataState flashData;
    std::array<DriverSlot, DriverTable::slotCount> driverSlots;

    // The line that messages name while a construct is finished after the scanner moved on
    // (ScopedMessageLine); 0 for the scanner's line.
    int messageLineOverride = 0;
    // The last separator of the PRINT list being built: 0 at its start, SP_Num after an item.
    int printSeparator = 0;
};

namespace FrontendStateDetail {
extern FrontendState instance;
}
// Inline: the scanner asks for it several times per character.
inline FrontendState &frontendState()
{
    return FrontendStateDetail::instance;
}
// Start values of a compile, set with the compiler state before every compile.
void resetFrontendState();

// Zero-filled records from the current compile arena, released with it.
inline void *frontendAllocate(size_t size, size_t alignment = alignof(std::max_align_t))
{
    return currentArena()->allocateAligned(int(size), int(alignment));
}
template <typename T>
T *frontendMake()
{
    return static_cast<T *>(frontendAllocate(sizeof(T), alignof(T)));
}
// The same for records that only their routine's code reads (see RoutineRecords.h).
inline void *routineAllocate(size_t size, size_t alignment)
{
    return currentArena()->allocateShortLived(int(size), int(alignment));
}
template <typename T>
T *routineMake()
{
    return static_cast<T *>(routineAllocate(sizeof(T), alignof(T)));
}
// Keywords, the global scope, the constant tables, the basic types and the task table, in
// this order.
void initCompilerCore();
