#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SymbolEntry;

// Placeholders for code addresses that are not known yet: jumps to labels, calls of
// subroutines generated later, and the exits of a subroutine to its final return. Each
// remembers the memory area it lies in; a patch selects that area for the moment.
struct PendingFixup
{
    const SymbolEntry *target = nullptr;
    uint32_t position = 0;
    uint8_t areaType = 0;
};

struct FixupLists
{
    // Jumps by the name of their label and calls by their subroutine, so that placing one
    // label or subroutine does not look at every jump or call still waiting.
    std::unordered_map<std::string_view, std::vector<PendingFixup>> labels;
    std::unordered_map<const SymbolEntry *, std::vector<PendingFixup>> calls;
    std::vector<PendingFixup> returns;
};

FixupLists &fixupLists();
void clearFixupLists();

void addLabelFixup(const SymbolEntry *label, uint32_t position);
// Patches every pending jump to a label of this name with `address`.
void resolveLabelFixups(const SymbolEntry *label, uint32_t address);
void addCallFixup(const SymbolEntry *subroutine, uint32_t position);
void resolveCallFixups(const SymbolEntry *subroutine, uint32_t address);
void addReturnFixup(uint32_t position);
void patchReturnFixups(uint32_t address);
void clearReturnFixups();
