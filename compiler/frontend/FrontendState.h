#pragma once

#include "IntermediateCode.h"
#include "Scanner.h"
#include "TypeDescriptor.h"

#include <cstddef>

struct ScopeNode;
struct SymbolTable;
struct TaskTable;

struct ScopeState {
    ScopeNode* innermost = nullptr;
    int depth = 0;
};

struct ParserFlags {
    bool declaring = false;         // the names of a declaration statement are being read
    bool varParameter = false;      // formal parameters after VAR
    bool insideRoutine = false;
    int declarationKind = 0;                        // the kind that the declared names take
    TypeDescriptor* declarationType = nullptr;
};

// The front end's share of the compiler state: one compile per process, reset before each.
struct FrontendState {
    SymbolTable* keywordTable = nullptr;
    SymbolTable* numberTable = nullptr;
    SymbolTable* stringTable = nullptr;
    ScopeState scopes;
    BasicTypes types = {};

    int defaultStringLength = 64;
    bool userVarStrict = false;

    ScannerState scanner;
    ParserFlags parser;

    TaskTable* taskTable = nullptr;
    int currentTaskIndex = -1;
    int taskStackSize = 0;

    IntermediateCodeState code = {};
};

// Part of the compiler state: reset with it before every compile.
FrontendState& frontendState();

// Zero-filled records from the current compile arena, released with it.
void* frontendAllocate(size_t size);
template <typename T>
T* frontendMake()
{
    return static_cast<T*>(frontendAllocate(sizeof(T)));
}
// Keywords, the global scope, the constant tables, the basic types and the task table, in
// this order.
void initCompilerCore();
