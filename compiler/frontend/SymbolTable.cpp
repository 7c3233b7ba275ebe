#include "SymbolTable.h"

#include "FrontendState.h"
#include "Scopes.h"
#include "TypeDescriptor.h"

#include <cstring>

SymbolTable* newSymbolTable(int sizeIndex)
{
    static const int kBucketCounts[4] = {149, 361, 361, 149};
    SymbolTable* table = frontendMake<SymbolTable>();
    table->bucketCount = kBucketCounts[(sizeIndex >= 0 && sizeIndex < 4) ? sizeIndex : 0];
    table->buckets = static_cast<SymbolEntry**>(
        frontendAllocate(sizeof(SymbolEntry*) * size_t(table->bucketCount)));
    return table;
}

uint32_t symbolHash(const char* bytes, int length, int bucketCount)
{
    // Bytes count as signed 8-bit values on every platform, so names with bytes from
    // 128 up hash through the unsigned reading of a negative sum.
    int32_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += static_cast<int8_t>(bytes[i]);
    return static_cast<uint32_t>(sum) % static_cast<uint32_t>(bucketCount);
}

SymbolEntry* insertSymbol(SymbolTable* table, int kind, const char* name, int length)
{
    SymbolEntry* entry = frontendMake<SymbolEntry>();
    entry->kind = kind;
    entry->name = static_cast<char*>(frontendAllocate(size_t(length) + 1));
    std::memcpy(entry->name, name, size_t(length));
    entry->owner = innermostOwner();
    entry->depth = static_cast<int16_t>(scopeDepth());
    uint32_t bucket = symbolHash(name, length, table->bucketCount);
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

SymbolEntry* symtabFind(const SymbolTable* table, const char* name)
{
    int length = int(std::strlen(name));
    for (SymbolEntry* e = table->buckets[symbolHash(name, length, table->bucketCount)]; e; e = e->bucketLink) {
        if (std::strcmp(e->name, name) == 0)
            return e;
    }
    return nullptr;
}

SymbolEntry* findBytes(const SymbolTable* table, const char* bytes, int length)
{
    for (SymbolEntry* e = table->buckets[symbolHash(bytes, length, table->bucketCount)]; e; e = e->bucketLink) {
        if (e->type && e->type->size == length && std::memcmp(e->name, bytes, size_t(length)) == 0)
            return e;
    }
    return nullptr;
}

void removeSymbol(SymbolTable* table, SymbolEntry* entry)
{
    SymbolEntry** link = &table->buckets[symbolHash(entry->name, int(std::strlen(entry->name)), table->bucketCount)];
    while (*link && *link != entry)
        link = &(*link)->bucketLink;
    if (*link)
        *link = entry->bucketLink;

    SymbolEntry* previous = nullptr;
    for (SymbolEntry* e = table->first; e && e != entry; e = e->orderLink)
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
    for (SymbolEntry* e = table->first; e && e != table->last; e = e->orderLink)
        table->beforeLast = e;
    entry->orderLink = nullptr;
    entry->bucketLink = nullptr;
}
