#include "frontend/SymbolTable.h"

#include "frontend/FrontendState.h"
#include "frontend/Scopes.h"
#include "frontend/TypeDescriptor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

SymbolTable *newSymbolTable(int sizeIndex)
{
    // A scope's lookups go through the name index and nothing reads its buckets in order: its
    // table keeps one chain, newest entry first, as every routine has a table.
    static const int kBucketCounts[4] = {149, 361, 361, 1};
    SymbolTable *table = frontendMake<SymbolTable>();
    table->bucketCount = kBucketCounts[(sizeIndex >= 0 && sizeIndex < 4) ? sizeIndex : 0];
    table->buckets = static_cast<RecordLink<SymbolEntry> *>(
        frontendAllocate(sizeof(RecordLink<SymbolEntry>) * size_t(table->bucketCount), alignof(RecordLink<SymbolEntry>)));
    return table;
}

// Bytes count as signed 8-bit values on every platform; names with bytes from 128 up hash
// through the unsigned reading of a negative sum.
uint32_t symbolHash(const char *bytes, int length, int bucketCount)
{
    int32_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += static_cast<int8_t>(bytes[i]);
    return static_cast<uint32_t>(sum) % static_cast<uint32_t>(bucketCount);
}

NameKey keyOfLongName(const char *bytes, int length)
{
    // Eight bytes at a time; the bytes that do not fill a word are read in an overlapping one.
    uint64_t hash = uint64_t(uint32_t(length)) * kNameKeyMultiplier;
    int i = 0;
    for (; i + 8 <= length; i += 8)
        hash = mixNameWord(hash, loadWord<uint64_t>(bytes + i));
    if (i < length)
        hash = mixNameWord(hash, loadWord<uint64_t>(bytes + length - 8));
    return NameKey{uint32_t(hash)};
}

namespace {

// A scope's table keeps one chain: its names need no hashing to find it.
uint32_t bucketOf(const SymbolTable *table, const char *name, int length)
{
    return table->bucketCount == 1 ? 0 : symbolHash(name, length, table->bucketCount);
}

// The index place of the name, or the empty place where its probe ends. Inline: the scopes'
// searches probe a table or two for every name they have not found before.
Q_ALWAYS_INLINE RecordLink<SymbolEntry> *indexPlace(const SymbolTable *table, const char *bytes, int length, uint32_t check)
{
    const uint32_t mask = uint32_t(table->indexCapacity) - 1;
    for (uint32_t i = check & mask;; i = (i + 1) & mask) {
        RecordLink<SymbolEntry> &place = table->index[i];
        if (!place || hasName(place, bytes, length, check))
            return &place;
    }
}

void growIndex(SymbolTable *table)
{
    const RecordLink<SymbolEntry> *old = table->index;
    const int32_t oldCapacity = table->indexCapacity;
    table->indexCapacity = oldCapacity ? oldCapacity * 2 : 16;
    table->index = static_cast<RecordLink<SymbolEntry> *>(
        frontendAllocate(sizeof(RecordLink<SymbolEntry>) * size_t(table->indexCapacity), alignof(RecordLink<SymbolEntry>)));
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (const SymbolEntry *entry = old[i])
            *indexPlace(table, entry->name(), entry->nameLength, entry->nameCheck) = old[i];
    }
}

// A scope's table of few entries is searched along its one chain, as most routines' tables are:
// an index would take more memory than their entries' names, for searches hardly faster.
constexpr int32_t chainedEntries = 8;

bool searchedAlongChain(const SymbolTable *table)
{
    return table->indexCapacity == 0 && table->bucketCount == 1;
}

// Whether the chain from this entry on holds at least `count` entries.
bool chainHolds(const SymbolEntry *entry, int32_t count)
{
    for (; entry && count > 0; entry = entry->bucketLink)
        --count;
    return count == 0;
}

// The newest entry of a name is the one lookups find, as the bucket chains put it first.
void indexEntry(SymbolTable *table, SymbolEntry *entry)
{
    if (searchedAlongChain(table)) {
        if (!chainHolds(entry->bucketLink, chainedEntries))
            return;
        growIndex(table);
        // The chain holds the newest entry of a name first; this one is not on it yet.
        for (SymbolEntry *chained = entry->bucketLink; chained; chained = chained->bucketLink) {
            RecordLink<SymbolEntry> *place = indexPlace(table, chained->name(), chained->nameLength, chained->nameCheck);
            if (!*place) {
                *place = chained;
                ++table->indexUsed;
            }
        }
    }
    if ((table->indexUsed + 1) * 4 > table->indexCapacity * 3)
        growIndex(table);
    RecordLink<SymbolEntry> *place = indexPlace(table, entry->name(), entry->nameLength, entry->nameCheck);
    if (!*place)
        ++table->indexUsed;
    *place = entry;
}

// Empties an index place. The entries after it up to the next empty place move back to where
// their own probes meet them first, so that no probe stops short of its name.
void clearIndexPlace(SymbolTable *table, uint32_t hole)
{
    const uint32_t mask = uint32_t(table->indexCapacity) - 1;
    for (uint32_t i = (hole + 1) & mask; table->index[i]; i = (i + 1) & mask) {
        const uint32_t home = table->index[i]->nameCheck & mask;
        // It may move unless its probe starts after the hole, cyclically up to its place.
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            table->index[hole] = table->index[i];
            hole = i;
        }
    }
    table->index[hole] = nullptr;
    --table->indexUsed;
}

// After the entry left its bucket chain, the next entry of the same name down that chain
// (the newest one left) takes its index place.
void unindexEntry(SymbolTable *table, SymbolEntry *entry, SymbolEntry *chainAfter)
{
    if (!table->indexCapacity)
        return;
    RecordLink<SymbolEntry> *place = indexPlace(table, entry->name(), entry->nameLength, entry->nameCheck);
    if (*place != entry)
        return;
    SymbolEntry *next = chainAfter;
    while (next && !hasName(next, entry->name(), entry->nameLength, entry->nameCheck))
        next = next->bucketLink;
    if (next)
        *place = next;
    else
        clearIndexPlace(table, uint32_t(place - table->index));
}

} // namespace

SymbolEntry *findWithKey(const SymbolTable *table, const char *bytes, int length, const NameKey &key)
{
    if (searchedAlongChain(table)) {
        SymbolEntry *entry = table->buckets[0];
        while (entry && !hasName(entry, bytes, length, key.check))
            entry = entry->bucketLink;
        return entry;
    }
    if (!table->indexCapacity)
        return nullptr;
    return *indexPlace(table, bytes, length, key.check);
}

void forgetRecentlyFound()
{
    ScopeState &scopes = frontendState().scopes;
    std::fill(std::begin(scopes.recentlyFound), std::end(scopes.recentlyFound), nullptr);
}

// An entry made or taken out changes what a search finds for its own name only, and the
// searches remember that name in the place its hash picks.
static void forgetRecentName(uint32_t check)
{
    frontendState().scopes.recentPlace(check) = nullptr;
}

// A table entered hides nothing but the names it holds: what the searches found for others
// stays found.
void forgetNamesIn(const SymbolTable *table)
{
    for (const SymbolEntry *entry = table->first; entry; entry = entry->orderLink)
        forgetRecentName(entry->nameCheck);
}

// Only what the searches found in a table left behind is gone: an outer name they found had
// no entry there, or they would have found that one.
void forgetFoundIn(const SymbolTable *table)
{
    ScopeState &scopes = frontendState().scopes;
    for (const SymbolEntry *entry = table->first; entry; entry = entry->orderLink) {
        SymbolEntry *&recent = scopes.recentPlace(entry->nameCheck);
        if (recent == entry)
            recent = nullptr;
    }
}

SymbolEntry *newSymbolEntry(const char *name, int length)
{
    // Zero-filled: the name ends in 0.
    auto *entry = static_cast<SymbolEntry *>(frontendAllocate(sizeof(SymbolEntry) + size_t(length) + 1, alignof(SymbolEntry)));
    std::memcpy(entry->name(), name, size_t(length));
    entry->nameLength = length;
    return entry;
}

SymbolEntry *insertSymbol(SymbolTable *table, int kind, const char *name, int length)
{
    SymbolEntry *entry = newSymbolEntry(name, length);
    entry->kind = kind;
    entry->nameCheck = keyOf(name, length).check;
    forgetRecentName(entry->nameCheck);
    entry->owner = innermostOwner();
    entry->depth = static_cast<int8_t>(scopeDepth());
    uint32_t bucket = bucketOf(table, name, length);
    entry->bucketLink = table->buckets[bucket];
    table->buckets[bucket] = entry;
    indexEntry(table, entry);
    if (table->last)
        table->last->orderLink = entry;
    else
        table->first = entry;
    table->beforeLast = table->last;
    table->last = entry;
    return entry;
}

SymbolEntry *symtabFind(const SymbolTable *table, const char *name)
{
    return findBytes(table, name, int(std::strlen(name)));
}

SymbolEntry *findBytes(const SymbolTable *table, const char *bytes, int length)
{
    // The decoded bytes of a string constant may hold zeros: the length decides.
    return findWithKey(table, bytes, length, keyOf(bytes, length));
}

void removeSymbol(SymbolTable *table, SymbolEntry *entry)
{
    forgetRecentName(entry->nameCheck);
    RecordLink<SymbolEntry> *link = &table->buckets[bucketOf(table, entry->name(), entry->nameLength)];
    while (*link && *link != entry)
        link = &(*link)->bucketLink;
    if (*link) {
        *link = entry->bucketLink;
        unindexEntry(table, entry, entry->bucketLink);
    }

    SymbolEntry *previous = nullptr;
    for (SymbolEntry *e = table->first; e && e != entry; e = e->orderLink)
        previous = e;
    if (previous)
        previous->orderLink = entry->orderLink;
    else if (table->first == entry)
        table->first = entry->orderLink;
    else
        return;
    if (table->last == entry)
        table->last = previous;
    table->beforeLast = nullptr;
    for (SymbolEntry *e = table->first; e && e != table->last; e = e->orderLink)
        table->beforeLast = e;
    entry->orderLink = nullptr;
    entry->bucketLink = nullptr;
}

bool containsSymbol(const SymbolTable *table, const SymbolEntry *entry)
{
    if (!table || !entry)
        return false;
    // The index holds a name's newest entry; an older one of the same name is on its bucket chain.
    if (findBytes(table, entry->name(), entry->nameLength) == entry)
        return true;
    for (const SymbolEntry *e = table->buckets[bucketOf(table, entry->name(), entry->nameLength)]; e; e = e->bucketLink) {
        if (e == entry)
            return true;
    }
    return false;
}
