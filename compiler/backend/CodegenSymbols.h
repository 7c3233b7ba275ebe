#pragma once

#include "frontend/SymbolTable.h"

#include <cstdint>
#include <vector>

struct TypeDescriptor;

// The symbol-entry fields that the code generator reads and writes besides those the
// symbol tables define: the parser and the layout fill the same slots.
//   label:              code address in layoutWord1 (0 until placed), loop depth in extra,
//                       number of its outermost FOR/LOOP block in layoutWord2;
//   task, subroutine:   code address in layoutWord1, declaration line in layoutWord2,
//                       statements in value.code; a subroutine's frame size in size and
//                       marker 1 once a CALL names it;
//   array:              address of its descriptor in layoutWord1.
namespace CodegenSymbols {

inline uint32_t codeAddress(const SymbolEntry *entry)
{
    return entry->layoutWord1;
}
inline void setCodeAddress(SymbolEntry *entry, uint32_t address)
{
    entry->layoutWord1 = address;
}
inline bool isPlaced(const SymbolEntry *entry)
{
    return entry->layoutWord1 != 0;
}

inline int32_t labelBlockNumber(const SymbolEntry *label)
{
    return int32_t(label->layoutWord2);
}

inline int32_t declarationLine(const SymbolEntry *procedure)
{
    return int32_t(procedure->layoutWord2);
}
inline uint32_t frameSize(const SymbolEntry *subroutine)
{
    return uint32_t(subroutine->size);
}
inline bool isCalled(const SymbolEntry *subroutine)
{
    return subroutine->marker == 1;
}

// The dimension counts of an array type, outermost first; `element` receives the type of
// its elements (the type itself when it is no array).
std::vector<uint32_t> arrayDimensions(const TypeDescriptor *type, const TypeDescriptor *&element);

} // namespace CodegenSymbols
