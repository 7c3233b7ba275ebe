#include "frontend/SymbolTable.h"

#include "frontend/FrontendState.h"
#include "frontend/Scopes.h"
#include "frontend/TypeDescriptor.h"

#include <cstring>

SymbolTable *newSymbolTable(int sizeIndex)
{
    static const int kBucketCounts[4] = {149, 361, 361, 149};
    SymbolTable *table = frontendMake<SymbolTable>();
    table->bucketCount = kBucketCounts[(sizeIndex >= 0 && sizeIndex < 4) ? sizeIndex : 0];
    table->buckets = static_cast<SymbolEntry **>(
        frontendAllocate(sizeof(SymbolEntry *) * size_t(table->bucketCount)));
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
    for (int i = 0; i < length; ++i) {
        // Bytes count as signed 8-bit values on every platform.
        key.sum += static_cast<int8_t>(bytes[i]);
        key.check = (key.check ^ static_cast<uint8_t>(bytes[i])) * 16777619u;
    }
    return key;
}

// Bucket chains are long in big programs (the byte sum spreads names poorly): the finer
// hash spares most byte comparisons.
SymbolEntry *findWithKey(const SymbolTable *table, const char *bytes, int length, const NameKey &key)
{
    for (SymbolEntry *e = table->buckets[bucketOf(key.sum, table->bucketCount)]; e; e = e->bucketLink) {
        if (e->nameCheck == key.check && e->nameLength == length && std::memcmp(e->name, bytes, size_t(length)) == 0)
            return e;
    }
    return nullptr;
}

SymbolEntry *insertSymbol(SymbolTable *table, int kind, const char *name, int length)
{
    SymbolEntry *entry = frontendMake<SymbolEntry>();
    entry->kind = kind;
    entry->name = static_cast<char *>(frontendAllocate(size_t(length) + 1));
    std::memcpy(entry->name, name, size_t(length));
    const NameKey key = keyOf(name, length);
    entry->nameLength = length;
    entry->nameSum = key.sum;
    entry->nameCheck = key.check;
    entry->owner = innermostOwner();
    entry->depth = static_cast<int16_t>(scopeDepth());
    uint32_t bucket = bucketOf(entry->nameSum, table->bucketCount);
    entry->bucketLink = table->buckets[bucket];
    table->buckets[bucket] = entry;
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
    SymbolEntry **link = &table->buckets[bucketOf(entry->nameSum, table->bucketCount)];
    while (*link && *link != entry)
        link = &(*link)->bucketLink;
    if (*link)
        *link = entry->bucketLink;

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
