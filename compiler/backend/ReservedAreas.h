#pragma once

#include <cstdint>

// The blocks behind the program code in the standard flash area.
constexpr uint32_t reservedAreaSize = 516;

// Jumps over the rest of a sector when the reserved area and the identification area
// would not fit before the next sector boundary; false (and nothing emitted) for a
// sector size of 0.
bool padCodeBeforeReservedArea(uint32_t sectorSize, uint32_t identificationAreaSize);
void appendReservedArea();
void appendIdArea(uint32_t sectorSize, uint32_t identificationAreaSize);
