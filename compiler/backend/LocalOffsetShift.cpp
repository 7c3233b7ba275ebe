/*
 * Adds an amount to the frame offsets held in the symbols themselves, so whoever reads such a
 * symbol meanwhile sees the moved offset. The walk over each tree uses its own stack instead of
 * recursion and records the symbols it changes. The destructor undoes exactly those.
 */
#include "backend/LocalOffsetShift.h"

#include "backend/OperandEncoding.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#include <algorithm>

namespace {

bool livesInFrame(const SymbolEntry *symbol)
{
    const bool variable = symbol->kind == SP_Variable || symbol->kind == SP_STRINGVar || symbol->kind == SP_ARRAYVar
                          || symbol->kind == SP_ARRAYStrVar;
    return variable && (symbol->storageClass == StorageClass::local || symbol->storageClass == StorageClass::reference);
}

} // namespace

LocalOffsetShift::LocalOffsetShift(uint32_t amount)
    : m_amount(amount)
{
}

LocalOffsetShift::~LocalOffsetShift()
{
    // Unsigned arithmetic wraps, so this restores the exact offset even where the addition passed
    // the 32-bit range.
    for (SymbolEntry *symbol : m_moved)
        symbol->value.words[0] = int32_t(uint32_t(symbol->value.words[0]) - m_amount);
}

void LocalOffsetShift::add(const Operand *tree)
{
    // Operators carry no symbol and lead on both sides; a named operand leads only to the
    // items of its index or argument list (its left may hold a plain number).
    std::vector<const Operand *> pending{tree};
    while (!pending.empty()) {
        const Operand *operand = pending.back();
        pending.pop_back();
        if (!operand)
            continue;
        if (!operand->symbol()) {
            pending.push_back(static_cast<const Operand *>(operand->right()));
            pending.push_back(static_cast<const Operand *>(operand->left()));
            continue;
        }
        const OperandListItems items = listItems(operand);
        // Pushed from last to first, so that the first item is popped first.
        for (const RecordLink<void> *item = items.last; item != items.first;)
            pending.push_back(static_cast<const Operand *>(*--item));
        SymbolEntry *symbol = operand->symbol();
        // The search keeps a symbol named twice from moving twice: with an amount of 8, offset 4
        // becomes 12, not 20.
        if (m_amount == 0 || !livesInFrame(symbol) || std::find(m_moved.begin(), m_moved.end(), symbol) != m_moved.end())
            continue;
        symbol->value.words[0] = int32_t(uint32_t(symbol->value.words[0]) + m_amount);
        m_moved.push_back(symbol);
    }
}
