/*
 * Hands out reusable temporary variables and lays out the variables of a routine. acquireTemp
 * takes a free entry of a pool or appends a newly named one, and releaseTemps marks entries free
 * without unlinking them, so the list only grows until clearTempPool. A pool's naming counter ties
 * the steps together: acquiring raises it, releasing resets it, and recordStringTemporary reads it
 * right after an acquisition. Apart from the pools, computeRoutineFrame walks the innermost scope
 * and has computeDimensionFactors complete each entry's type before sizes are taken.
 */
#include "frontend/Temporaries.h"

#include "common/MessageIds.h"

#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Some functions here are marked always_inline, for their callers in the other files of the
// library as well, and stay out of line for the library's plain code: GCC warns that they
// might not be inlinable.
#pragma GCC diagnostic ignored "-Wattributes"

TempEntry *acquireTemp(TempPool &pool, int nameKind, uint8_t tag)
{
    // Reused entries count too, so the counter tells how many were taken since the last release,
    // not how many names exist.
    ++pool.namingCounter;
    TempEntry *entry = nullptr;
    if (pool.freeCount != 0) {
        for (entry = pool.head; entry && entry->inUse; entry = entry->next) {
        }
        if (entry)
            --pool.freeCount;
    }
    if (!entry) {
        entry = frontendMake<TempEntry>();
        // After a release by tag the counter starts again while entries of higher numbers
        // are still held: a new entry must not take the name, and so the variable, of one.
        const char *prefix = nameKind == TempStringName ? "$MTEMP_$$" : "$MTEMP_$";
        std::snprintf(entry->name, sizeof(entry->name), "%s%d", prefix, int(pool.namingCounter));
        // Example: $MTEMP_$1 to $MTEMP_$3 exist and a release by tag frees only the first. The
        // next call reuses it with the counter at 1; the one after finds nothing free, tries 2 and
        // 3, which are taken, and settles on $MTEMP_$4.
        while (findTemp(pool, entry->name))
            std::snprintf(entry->name, sizeof(entry->name), "%s%d", prefix, int(++pool.namingCounter));
        entry->nameLength = uint8_t(std::strlen(entry->name));
        entry->key = keyOf(entry->name, entry->nameLength);
        if (pool.tail)
            pool.tail->next = entry;
        else
            pool.head = entry;
        pool.tail = entry;
        // The set holds a view into the entry, not a copy: the entry must stay in place and keep
        // its name while the view is in the set.
        pool.names.insert(std::string_view(entry->name));
    }
    ++pool.inUseCount;
    entry->inUse = 1;
    entry->tag = tag;
    return entry;
}

__attribute__((always_inline)) void releaseTemps(TempPool &pool, TempEntry *entry, uint8_t tag)
{
    if (entry) {
        // An entry that is already free is passed over, so releasing it twice does not upset the
        // two counts.
        if (entry->inUse) {
            entry->inUse = 0;
            ++pool.freeCount;
            --pool.inUseCount;
        }
    } else {
        // A copy of the count, because inUseCount itself falls during the walk. Every used entry
        // met lowers it, released or not, and the walk ends behind the last one.
        int32_t left = pool.inUseCount;
        for (TempEntry *e = pool.head; e && left > 0; e = e->next) {
            if (!e->inUse)
                continue;
            --left;
            if (tag == 0 || ((tag == 1 || tag == 2) && e->tag == tag)) {
                e->inUse = 0;
                ++pool.freeCount;
                --pool.inUseCount;
            }
        }
    }
    // Reset by every release, even of a single entry or when no tag matched.
    pool.namingCounter = 0;
}

void clearTempPool(TempPool &pool)
{
    pool.head = nullptr;
    pool.tail = nullptr;
    pool.freeCount = 0;
    pool.inUseCount = 0;
    pool.names.clear();
}

const char *findTemp(const TempPool &pool, const char *name)
{
    const auto found = pool.names.find(std::string_view(name));
    return found == pool.names.end() ? nullptr : found->data();
}

void recordStringTemporary(TemporaryPools &pools, int32_t length)
{
    constexpr int64_t largest = INT32_MAX;
    // A counter of 1 means that the temporary just taken is the first since a release, so the old
    // total is dropped. Lengths 10 and then 20 give a space of 10 and then 30; after a release, a
    // length of 5 gives 5 while the peak stays at 30.
    const int64_t before = pools.strings.namingCounter > 1 ? pools.stringSpace : 0;
    const int64_t total = std::min(before + std::max<int64_t>(length, 0), largest);
    pools.stringSpace = int32_t(total);
    pools.stringSpacePeak = std::max(pools.stringSpacePeak, pools.stringSpace);
}

void computeDimensionFactors(TypeDescriptor *type)
{
    // Only a size of -1 is computed, so a type shared by several entries is worked out once and
    // later calls leave it alone.
    if (!type || (type->code != TypeString && type->code != TypeArray) || type->size != -1)
        return;
    double factor = 1;
    double previousUpper = 0;
    double previousLower = 0;
    for (TypeDescriptor *level = type; level && level->size == -1; level = level->elementType) {
        const auto *index = static_cast<const TypeDescriptor *>(level->indexType);
        const int code = index ? index->code : -1;
        // A level without a usable index type is reported below and then takes the bounds of the
        // level outside it, or 0 for the outermost, so the walk can go on.
        double upper = previousUpper;
        double lower = previousLower;
        if (code == TypeByte || code == TypeWord || code == TypeLong || code == TypeReal || code == 5) {
            upper = index->upper;
            lower = index->lower;
        } else {
            reportSourceMessage(MessageId::IncorrectSelectorType, QByteArray(), 0, SeverityError);
        }
        // The size is stored before this level's own extent is multiplied in. With bounds 0 to 10,
        // 0 to 5 and 0 to 3 from the outside in, the sizes become 1, 10 and 50.
        level->size = int32_t(factor);
        factor *= double(int64_t(upper) - int64_t(lower));
        previousUpper = upper;
        previousLower = lower;
    }
}

void computeRoutineFrame()
{
    // The routine's scope must still be the innermost one here; outside a routine there is no
    // owner and nothing is done.
    SymbolEntry *owner = innermostOwner();
    if (!owner)
        return;
    const bool subroutine = owner->kind == SP_Subroutine;
    int64_t total = 0;
    for (SymbolEntry *entry = innermostTable()->first; entry; entry = entry->orderLink) {
        computeDimensionFactors(entry->type);
        const bool variable = entry->kind >= SP_Variable && entry->kind <= SP_STRINGVar;
        // Variables of a task are static. In a subroutine they become locals, except parameters,
        // whose class 2 was set earlier and must survive.
        if (variable && !subroutine)
            entry->storageClass = 0;
        else if (variable && entry->storageClass != 2)
            entry->storageClass = 1;
        if (entry->kind == SP_Variable) {
            const TypeDescriptor *type = entry->type;
            const bool reference = type && (type->code == TypeString || type->code == TypeArray);
            // Strings and arrays held in a plain variable count 4 bytes whatever their length; a
            // missing type or a size that is not positive counts 0.
            entry->size = reference ? 4 : (type && type->size > 0 ? type->size : 0);
            total += entry->size;
        } else if (entry->kind == SP_ARRAYVar || entry->kind == SP_ARRAYStrVar) {
            // The elements of every level: the product of the bounds from the outside in.
            int64_t count = 1;
            for (const TypeDescriptor *level = entry->type; level && level->code == TypeArray; level = level->elementType) {
                const auto *index = static_cast<const TypeDescriptor *>(level->indexType);
                count *= index ? int64_t(index->upper) : 0;
                // Capped after each level so that the next multiplication starts from a 32-bit
                // value. A level without an index range makes the whole count 0.
                if (count > INT32_MAX)
                    count = INT32_MAX;
            }
            total += count;
        }
        if (variable)
            entry->value.words[0] = 0;
    }
    owner->size = int32_t(total > INT32_MAX ? INT32_MAX : total);
}
