#pragma once

#include <cstdint>

struct SymbolEntry;

// The module's RAM as the compile hands it out: upwards from the base for variables, task
// blocks and work areas, downwards from the end for aligned blocks. Running out is only
// remembered; it is reported once at the end of linking.
struct RamState
{
    uint32_t base = 0;
    uint32_t end = 0;
    uint32_t next = 0;
    uint64_t used = 0;
    bool overflow = false;
    bool downStarted = false;
    uint32_t downTop = 0;
    uint32_t workAreaAddress = 0; // where native blocks keep their frame while code runs

    // The layout's landmarks, written into the service block.
    uint32_t layoutStart = 0;
    uint32_t userVariablesStart = 0;
    uint32_t firstTaskBlockEnd = 0;
    uint32_t firstTaskStackEnd = 0;
    uint32_t stackSize = 0;
    // The block of statement-local string temporaries.
    uint32_t localBase = 0;
    uint32_t localEnd = 0;
    uint32_t localNext = 0;
    int16_t localPlacements = 0;
};

RamState &ramState();
// A fresh allocator over the window from `base` to `end`.
void startRamLayout(uint32_t base, uint32_t end);

// The RAM address of a variable, given on its first use; without a symbol, `size` bytes
// (4 for 0). With `reserveOnly` nothing is accounted.
uint32_t symbolAddress(SymbolEntry *symbol, uint32_t size, bool reserveOnly);
// The address of a block of `size` bytes that stands for the symbol (a FIFO's control
// block), given on its first use.
uint32_t blockAddress(SymbolEntry *symbol, uint32_t size);
// n bytes upwards; the address of their last byte.
uint32_t allocateWorkArea(uint32_t n);
// Counts n more bytes as used; returns base + used.
uint32_t accountRam(uint32_t n);
// A block from the top of RAM downwards; `alignment` is an exponent of 2 (0: a multiple of
// n, 255: none).
uint32_t allocateDown(uint32_t n, int alignment);
// The size rounded up to a multiple of 2 to the `exponent` (1..254); 0 and 255 leave it.
uint64_t alignUp(uint64_t size, int exponent);
bool isPlacedInRam(const SymbolEntry *symbol);

void beginLocalAllocation(uint32_t size);
// Ends a statement: its string temporaries give their room back.
void resetLocalAllocation();
// Gives a string temporary that receives a value of `needed` bytes the next room of the
// local block, its length field included. Returns its address. The block is as large as the
// most that one statement's temporaries need, summed while parsing from the lengths that
// their operands carry as `needed`; a temporary that would still run past the block is
// shortened to what is left.
uint32_t allocateLocal(SymbolEntry *symbol, int32_t needed);

// 6097 with the bytes used and the RAM size, when the RAM ran out.
void reportRamOverflow(int line);
