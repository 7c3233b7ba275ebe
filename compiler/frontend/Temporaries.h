#pragma once

#include "frontend/ShortNames.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>

struct SymbolEntry;
struct TypeDescriptor;

struct TempEntry
{
    char name[20];
    uint8_t inUse;
    uint8_t tag;
    // The name's length and key, made with the name: a temporary is looked up at every use.
    uint8_t nameLength;
    NameKey key;
    TempEntry *next;
    // The string type last made for the entry's variable, which nothing else reads: the next
    // statement that takes the variable retypes it in place (see assignToTemporary).
    SymbolEntry *typed;
    TypeDescriptor *ownType;
};

// Compiler-made variables for intermediate results, reused statement after statement.
struct TempPool
{
    TempEntry *head;
    TempEntry *tail;
    int16_t freeCount;
    int16_t namingCounter;
    // Entries in use, so that a release stops behind the last of them, and the names of all
    // entries, so that a new name is checked without comparing it with every one.
    int32_t inUseCount;
    std::unordered_set<std::string_view> names;
};

struct TemporaryPools
{
    TempPool numeric;
    TempPool strings;
    // Bytes of the string temporaries of the statement being parsed, and the most any
    // statement needed: the size of the block that holds them at run time.
    int32_t stringSpace;
    int32_t stringSpacePeak;
};

enum TempNameKind {
    TempNumericName = 1,
    TempStringName = 2,
};

TempEntry *acquireTemp(TempPool &pool, int nameKind, uint8_t tag);
// With an entry only that one; otherwise all (tag 0) or those with tag 1 or 2.
void releaseTemps(TempPool &pool, TempEntry *entry, uint8_t tag);
void clearTempPool(TempPool &pool);
const char *findTemp(const TempPool &pool, const char *name);
// Counts a string temporary of `length` bytes just taken from the string pool: the first
// one taken since a release starts the statement's count afresh.
void recordStringTemporary(TemporaryPools &pools, int32_t length);

// The size fields of the levels of a STRING or ARRAY type: the product of the extents of
// the levels outside each one, 1 for the outermost.
void computeDimensionFactors(TypeDescriptor *type);
// At the END of a task or subroutine: its variables take their storage classes, the sizes
// of its variables are summed into its size field, and their addresses are cleared.
void computeRoutineFrame();
