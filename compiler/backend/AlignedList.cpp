/*
 * Keeps the waiting RAM blocks sorted by rounded size, smallest first, then walks them from the
 * back, so that each gets its address from the top of RAM and has it written over its placeholder.
 */
#include "backend/AlignedList.h"

#include "backend/BackendState.h"

#include <vector>

namespace {

std::vector<AlignedItem> &items()
{
    return backend().alignedItems;
}

} // namespace

void addAlignedItem(uint32_t size, int exponent, uint32_t patchPosition, uint32_t *result)
{
    std::vector<AlignedItem> &list = items();
    const AlignedItem item{size, exponent, patchPosition, result, currentAreaType()};
    const uint64_t rounded = alignUp(size, exponent);
    const auto roundedSize = [](const AlignedItem &other) { return alignUp(other.size, other.exponent); };
    if (list.empty() || rounded <= roundedSize(list.front())) {
        list.insert(list.begin(), item);
    } else if (rounded >= roundedSize(list.back())) {
        list.push_back(item);
    } else {
        auto at = list.begin();
        // The last entry is larger than the new one here, so the search stops before the end: with
        // 8, 16 and 32 listed, a new 16 goes before the old 16.
        while (roundedSize(*at) < rounded)
            ++at;
        list.insert(at, item);
    }
}

void flushAlignedList()
{
    std::vector<AlignedItem> &list = items();
    // The loop selects each item's area for patching, so the caller's area is kept to be selected
    // again afterwards.
    const int previous = currentAreaType();
    for (auto item = list.rbegin(); item != list.rend(); ++item) {
        const uint32_t address = allocateDown(item->size, item->exponent);
        selectMemoryArea(item->areaType);
        patchValue(item->patchPosition, address, 4);
        if (backend().target.library)
            backend().fixupRelocations.append(item->patchPosition);
        // Written only now, so the caller's pointer must stay valid until the flush.
        if (item->result)
            *item->result = address;
    }
    selectMemoryArea(previous);
    list.clear();
}

void clearAlignedList()
{
    items().clear();
}
