/*
 * Keeps the positions of four-byte address fields written before their target was placed, and
 * fills them in once the address is known. An add call notes the current position and memory area,
 * and the matching resolve or patch call writes the address there. Label and call entries are
 * dropped once patched, whereas return entries stay until they are cleared, which has to happen
 * before the next subroutine collects its own.
 */
#include "backend/Fixups.h"

#include "backend/BackendState.h"
#include "backend/InstructionEmitter.h"
#include "frontend/SymbolTable.h"

namespace {

PendingFixup pending(const SymbolEntry *target, uint32_t position)
{
    return PendingFixup{target, position, uint8_t(currentAreaType())};
}

void patchIn(const PendingFixup &fixup, uint32_t address)
{
    // The fixup may lie in another area than the one being filled, so the area in use is put back
    // afterwards; otherwise later code would go to the fixup's area.
    MemoryArea &previous = currentArea();
    selectMemoryArea(fixup.areaType);
    patchCodeAddress(fixup.position, address);
    memoryAreas().current = &previous;
}

template <typename Key>
void resolve(std::unordered_map<Key, std::vector<PendingFixup>> &waiting, const Key &key, uint32_t address)
{
    const auto found = waiting.find(key);
    if (found == waiting.end())
        return;
    for (const PendingFixup &fixup : found->second)
        patchIn(fixup, address);
    // A later call with the same key must not patch these places again, which would also record
    // their relocations twice for a library.
    waiting.erase(found);
}

} // namespace

FixupLists &fixupLists()
{
    return backend().fixups;
}

void clearFixupLists()
{
    backend().fixups = FixupLists();
}

void addLabelFixup(const SymbolEntry *label, uint32_t position)
{
    // A jump to a label without a name can never be resolved.
    if (label && label->nameLength > 0)
        fixupLists().labels[std::string_view(label->name())].push_back(pending(label, position));
}

void resolveLabelFixups(const SymbolEntry *label, uint32_t address)
{
    if (label->nameLength > 0)
        resolve(fixupLists().labels, std::string_view(label->name()), address);
}

void addCallFixup(const SymbolEntry *subroutine, uint32_t position)
{
    fixupLists().calls[subroutine].push_back(pending(subroutine, position));
}

void resolveCallFixups(const SymbolEntry *subroutine, uint32_t address)
{
    resolve(fixupLists().calls, subroutine, address);
}

void addReturnFixup(uint32_t position)
{
    fixupLists().returns.push_back(pending(nullptr, position));
}

void patchReturnFixups(uint32_t address)
{
    for (const PendingFixup &fixup : fixupLists().returns)
        patchIn(fixup, address);
}

void clearReturnFixups()
{
    fixupLists().returns.clear();
}
