#pragma once

#include "common/RecordLink.h"
#include "frontend/ByteWords.h"
#include "frontend/ShortNames.h"

#include <cstdint>

struct Operand;
struct TypeDescriptor;
struct SymbolTable;

// One name of the program: keyword, variable, constant, label, task, routine or type.
struct SymbolEntry
{
    // Ordered by size so that no field is padded: every name of a compile has an entry. The
    // byte sum that picks a name's bucket is summed again where an entry leaves its table (a
    // scope's table, one chain, needs no sum).
    union
    {
        double number;    // constants
        int32_t words[2]; // addresses of variables
        void *code;       // first node of a task or subroutine
    } value;
    int32_t kind; // a token code
    int32_t nameLength;
    uint32_t nameCheck; // a finer hash of the bytes, compared before them
    int32_t size;
    // Task or subroutine whose scope was innermost when the entry was made; labels keep
    // the table of the scope they are placed in, or kUnplacedLabel before that.
    RecordLink<void> owner;
    RecordLink<TypeDescriptor> type;
    RecordLink<void> extra;               // loop depth of a label as a number, initial-value record of a variable
    RecordLink<SymbolTable> routineTable; // scope table of a task or subroutine
    RecordLink<SymbolEntry> orderLink;
    RecordLink<SymbolEntry> bucketLink;
    uint32_t layoutWord1;
    uint32_t layoutWord2;
    // The operand that every plain use of the symbol shares (see symbolLeaf).
    RecordLink<Operand> leaf;
    int8_t depth;   // scopes on the stack when made: 0 keywords, 1 global, 2 constants and routine level
    uint8_t marker; // 252 not assignable, 253 ROM constant, 251 CASE string
    uint8_t layoutByte;
    int8_t storageClass; // 0 static, 1 local of a subroutine, 2 parameter

    // The name follows the entry, zero-terminated; for string constants the decoded bytes
    // (length = type size). Every entry is made with its name: see newSymbolEntry.
    char *name() { return reinterpret_cast<char *>(this + 1); }
    const char *name() const { return reinterpret_cast<const char *>(this + 1); }
};
static_assert(sizeof(void *) != 8 || sizeof(SymbolEntry) == 64, "a symbol entry fits 64 bytes");

// No record lies at the last link: it cannot stand for a table.
inline const RecordLink<void> kUnplacedLabel = RecordLink<void>::fromNumber(-1);

// A placed label's block depth, which its `extra` holds as a number.
inline int labelDepth(const SymbolEntry *label)
{
    return label->extra.number();
}

// Every routine has a table: its bucket places link the entries in 32 bits.
struct SymbolTable
{
    RecordLink<SymbolEntry> *buckets;
    RecordLink<SymbolEntry> first;
    RecordLink<SymbolEntry> last;
    RecordLink<SymbolEntry> beforeLast;
    int32_t bucketCount;
    // Open addressing by the finer hash: each name's newest entry, the one the bucket chain
    // meets first, so a lookup costs the same however long the chains grow. A scope's table
    // of a few entries has none.
    RecordLink<SymbolEntry> *index;
    int32_t indexCapacity; // a power of two, 0 before the first entry
    int32_t indexUsed;
};
static_assert(sizeof(void *) != 8 || sizeof(SymbolTable) == 40, "a symbol table fits 40 bytes");

// Size index 0 (keywords): 149 buckets; 1 and 2 (the constant tables): 361; 3 (scopes): 1.
SymbolTable *newSymbolTable(int sizeIndex);
uint32_t symbolHash(const char *bytes, int length, int bucketCount);
// A zero-filled entry with its name behind it, in no table.
SymbolEntry *newSymbolEntry(const char *name, int length);
SymbolEntry *insertSymbol(SymbolTable *table, int kind, const char *name, int length);
SymbolEntry *symtabFind(const SymbolTable *table, const char *name);

NameKey keyOfLongName(const char *bytes, int length);
// A name's hash, computed once for lookups in several tables.
inline NameKey keyOf(const char *bytes, int length)
{
    return length >= 1 && length <= 8 ? keyOfShortName(shortNameWord(bytes, length), length) : keyOfLongName(bytes, length);
}
// The entry's name is these bytes; the hashes are compared before them.
inline bool hasName(const SymbolEntry *entry, const char *bytes, int length, uint32_t check)
{
    if (entry->nameCheck != check || entry->nameLength != length)
        return false;
    return sameBytes(entry->name(), bytes, length);
}
// Everything the scopes' searches found is found no more: the scopes are cleared.
void forgetRecentlyFound();
// A scope is entered: what the searches found for the names its table holds is found no more.
void forgetNamesIn(const SymbolTable *table);
// A scope is left: what the searches found in its table is found no more.
void forgetFoundIn(const SymbolTable *table);
SymbolEntry *findWithKey(const SymbolTable *table, const char *bytes, int length, const NameKey &key);
SymbolEntry *findBytes(const SymbolTable *table, const char *bytes, int length);
void removeSymbol(SymbolTable *table, SymbolEntry *entry);
bool containsSymbol(const SymbolTable *table, const SymbolEntry *entry);
