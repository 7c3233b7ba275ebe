/*
 * Unwinds nested array types from the outside in, taking each index range's upper bound as the
 * dimension's count.
 */
#include "backend/CodegenSymbols.h"

#include "frontend/TypeDescriptor.h"

namespace CodegenSymbols {

namespace {
constexpr int arrayTypeCode = 15;
}

std::vector<uint32_t> arrayDimensions(const TypeDescriptor *type, const TypeDescriptor *&element)
{
    std::vector<uint32_t> dimensions;
    element = type;
    while (element && element->code == arrayTypeCode) {
        const auto *range = static_cast<const TypeDescriptor *>(element->indexType);
        // A dimension without an index range counts as 0, so the list keeps one entry per level.
        dimensions.push_back(range ? uint32_t(int64_t(range->upper)) : 0);
        element = element->elementType;
    }
    return dimensions;
}

} // namespace CodegenSymbols
