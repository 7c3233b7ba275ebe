#include "frontend/SymbolTable.h"

#include "frontend/FrontendState.h"
#include "frontend/Scopes.h"
#include "frontend/TypeDescriptor.h"

#include <cstring>

SymbolTable *newSymbolTable(int sizeIndex)
{
    // A scope's lookups go through the name index and nothing reads its buckets in order: a
    // routine's table keeps few of them, as every routine has one.
    static const int kBucketCounts[4] = {149, 361, 361, 16};
    SymbolTable *table = frontendMake<SymbolTable>();
    table->bucketCount = kBucketCounts[(sizeIndex >= 0 && sizeIndex < 4) ? sizeIndex : 0];
    table->buckets = static_cast<RecordLink<SymbolEntry> *>(
        frontendAllocate(sizeof(RecordLink<SymbolEntry>) * size_t(table->bucketCount), alignof(RecordLink<SymbolEntry>)));
    return table;
}

static uint32_t bucketOf(int32_t sum, int bucketCount)
{
    // Names with bytes from 128 up hash through the unsigned reading of a negative sum.
    return static_cast<uint32_t>(sum) % static_cast<uint32_t>(bucketCount);
}

uint32_t symbolHash(const char *bytes, int length, int bucketCount)
{
    return bucketOf(keyOf(bytes, length).sum, bucketCount);
}

NameKey keyOf(const char *bytes, int length)
{
    NameKey key;
    for (int i = 0; i < length; ++i)
        key.take(bytes[i]);
    return key;
}

namespace {

// Stands in an index place whose name left the table: probes go on past it.
SymbolEntry removedPlace;
SymbolEntry *const kRemoved = &removedPlace;

bool sameName(const SymbolEntry *e, const char *bytes, int length, uint32_t check)
{
    if (e->nameCheck != check || e->nameLength != length)
        return false;
    // Compared in place rather than by a call: names are short, and a probe without a call
    // saves no registers.
    for (int i = 0; i < length; ++i) {
        if (e->name[i] != bytes[i])
            return false;
    }
    return true;
}

// The index place of the name, or the empty place where its probe ends.
SymbolEntry **indexPlace(const SymbolTable *table, const char *bytes, int length, uint32_t check)
{
    // The check's low bits alone repeat for names that differ in one late byte.
    uint32_t mixed = (check ^ (check >> 16)) * 0x45d9f3bu;
    mixed ^= mixed >> 16;
    const uint32_t mask = uint32_t(table->indexCapacity) - 1;
    for (uint32_t i = mixed & mask;; i = (i + 1) & mask) {
        SymbolEntry *e = table->index[i];
        if (!e || (e != kRemoved && sameName(e, bytes, length, check)))
            return &table->index[i];
    }
}

void growIndex(SymbolTable *table)
{
    SymbolEntry **old = table->index;
    const int32_t oldCapacity = table->indexCapacity;
    table->indexCapacity = oldCapacity ? oldCapacity * 2 : 16;
    table->index = static_cast<SymbolEntry **>(frontendAllocate(sizeof(SymbolEntry *) * size_t(table->indexCapacity)));
    table->indexUsed = 0;
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i] && old[i] != kRemoved) {
            *indexPlace(table, old[i]->name, old[i]->nameLength, old[i]->nameCheck) = old[i];
            ++table->indexUsed;
        }
    }
}

// The newest entry of a name is the one lookups find, as the bucket chains put it first.
void indexEntry(SymbolTable *table, SymbolEntry *entry)
{
    if ((table->indexUsed + 1) * 4 > table->indexCapacity * 3)
        growIndex(table);
    SymbolEntry **place = indexPlace(table, entry->name, entry->nameLength, entry->nameCheck);
    if (!*place)
        ++table->indexUsed;
    *place = entry;
}

// After the entry left its bucket chain, the next entry of the same name down that chain
// (the newest one left) takes its index place.
void unindexEntry(SymbolTable *table, SymbolEntry *entry, SymbolEntry *chainAfter)
{
    if (!table->indexCapacity)
        return;
    SymbolEntry **place = indexPlace(table, entry->name, entry->nameLength, entry->nameCheck);
    if (*place != entry)
        return;
    SymbolEntry *next = chainAfter;
    while (next && !sameName(next, entry->name, entry->nameLength, entry->nameCheck))
        next = next->bucketLink;
    *place = next ? next : kRemoved;
}

} // namespace

SymbolEntry *findWithKey(const SymbolTable *table, const char *bytes, int length, const NameKey &key)
{
    if (!table->indexCapacity)
        return nullptr;
    return *indexPlace(table, bytes, length, key.check);
}

SymbolEntry *insertSymbol(SymbolTable *table, int kind, const char *name, int length)
{
    SymbolEntry *entry = frontendMake<SymbolEntry>();
    entry->kind = kind;
    entry->name = static_cast<char *>(frontendAllocate(size_t(length) + 1, 1));
    std::memcpy(entry->name, name, size_t(length));
    const NameKey key = keyOf(name, length);
    entry->nameLength = length;
    entry->nameCheck = key.check;
    entry->owner = innermostOwner();
    entry->depth = static_cast<int16_t>(scopeDepth());
    uint32_t bucket = bucketOf(key.sum, table->bucketCount);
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
    RecordLink<SymbolEntry> *head = &table->buckets[bucketOf(keyOf(entry->name, entry->nameLength).sum, table->bucketCount)];
    SymbolEntry *before = nullptr;
    SymbolEntry *e = *head;
    while (e && e != entry) {
        before = e;
        e = e->bucketLink;
    }
    if (e) {
        if (before)
            before->bucketLink = entry->bucketLink;
        else
            *head = entry->bucketLink;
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
    const NameKey key = keyOf(entry->name, entry->nameLength);
    if (findWithKey(table, entry->name, entry->nameLength, key) == entry)
        return true;
    for (const SymbolEntry *e = table->buckets[bucketOf(key.sum, table->bucketCount)]; e; e = e->bucketLink) {
        if (e == entry)
            return true;
    }
    return false;
}
