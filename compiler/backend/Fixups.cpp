#include "backend/Fixups.h"

#include "backend/BackendState.h"
#include "backend/InstructionEmitter.h"
#include "frontend/SymbolTable.h"

#include <cstring>

namespace {

PendingFixup pending(const SymbolEntry *target, uint32_t position)
{
    return PendingFixup{target, position, uint8_t(currentAreaType())};
}

void patchIn(const PendingFixup &fixup, uint32_t address)
{
    MemoryArea &previous = currentArea();
    selectMemoryArea(fixup.areaType);
    patchCodeAddress(fixup.position, address);
    memoryAreas().current = &previous;
}

template <typename Matches>
void resolve(std::vector<PendingFixup> &list, uint32_t address, Matches matches)
{
    std::vector<PendingFixup> kept;
    for (const PendingFixup &fixup : list) {
        if (matches(fixup))
            patchIn(fixup, address);
        else
            kept.push_back(fixup);
    }
    list.swap(kept);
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
    fixupLists().labels.push_back(pending(label, position));
}

void resolveLabelFixups(const SymbolEntry *label, uint32_t address)
{
    resolve(fixupLists().labels, address, [label](const PendingFixup &fixup) {
        return fixup.target && fixup.target->name && label->name && std::strcmp(fixup.target->name, label->name) == 0;
    });
}

void addCallFixup(const SymbolEntry *subroutine, uint32_t position)
{
    fixupLists().calls.push_back(pending(subroutine, position));
}

void resolveCallFixups(const SymbolEntry *subroutine, uint32_t address)
{
    resolve(fixupLists().calls, address, [subroutine](const PendingFixup &fixup) { return fixup.target == subroutine; });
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
