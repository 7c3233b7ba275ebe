/*
 * Looks up driver file kinds in a fixed table and computes field positions that depend on the
 * kind.
 */
#include "sysfiles/DriverFileFormat.h"

#include "sysfiles/ModuleGeneration.h"

namespace DriverFileFormat {

namespace {

// In the order of the generations 1 to 5.
const Kind kinds[] = {
    {"odd", 0xB7A3780F, 1, 0x016F4F13, 1},
    {"od2", 0xE8127BAA, 2, 0x0104F47F, 2},
    {"od3", 0xA2E38F5B, 3, 0x01971FF5, 3},
    {"odp", 0xC8F0571E, 5, 0x013F11D3, 4},
    {"od4", 0xD6C7694C, 4, 0x01B24C91, 5},
};

} // namespace

const Kind *kindOf(const QString &suffix, uint32_t magic)
{
    for (const Kind &kind : kinds) {
        if (suffix.compare(QLatin1String(kind.suffix), Qt::CaseInsensitive) == 0 && magic == kind.magic)
            return &kind;
    }
    return nullptr;
}

const Kind &kindOfGeneration(int generation)
{
    // Rows are found by place, so their order must hold: a normalized 4 takes row 3, whose code is
    // 5.
    return kinds[ModuleGenerations::normalized(generation) - 1];
}

bool isAligned(int kindCode)
{
    return kindCode >= 3;
}

uint64_t align(uint64_t position, int kindCode, uint64_t n)
{
    // With n = 4, position 37 becomes 40 for kind 3 and stays 37 for kind 1.
    return isAligned(kindCode) ? (position + n - 1) & ~(n - 1) : position;
}

} // namespace DriverFileFormat
