#pragma once

#include <array>
#include <bitset>
#include <cstdint>

struct SymbolEntry;

// The bytes of the program's service record that the pseudo-instructions set; the linking
// lays them over the system image's defaults.
struct ProgramSettings
{
    static constexpr int size = 400;
    std::array<uint8_t, size> bytes;
    std::bitset<size> written;
    int32_t stackSize; // 0: the default

    void put(int offset, uint32_t value, int width);
};

// Slot index stored with the port of EPORT functions 2 and 3.
uint32_t operandSlotIndex(int port);

void setStackSize(SymbolEntry *value);
void setStringSize(SymbolEntry *value, bool temporary);
void setSecurityKey(const SymbolEntry *text);
void setEportValue(SymbolEntry *function, SymbolEntry *value);
void setEportText(SymbolEntry *function, SymbolEntry *start, const SymbolEntry *text);
void setPowerOn(SymbolEntry *function, SymbolEntry *value);
void switchOnVariableInitialisation();
// FREQUENCY, VFSEC_64K and CACHE_ACT: one byte each at their offset.
void setSettingByte(int offset, SymbolEntry *value);

namespace ServiceOffsets {
constexpr int frequency = 396;
constexpr int flashSectors64k = 397;
constexpr int cache = 398;
} // namespace ServiceOffsets
