#pragma once

#include <cstdint>

struct AlignedItem
{
    uint32_t size;
    int exponent;
    uint32_t patchPosition;
    uint32_t *result;
    int areaType;
};

// RAM blocks that need an aligned address (FIFO buffers): the code that uses one is emitted
// with a 4-byte placeholder, and the list gives every block its address from the top of RAM
// once the code is complete, largest first so that the alignments waste little.
void addAlignedItem(uint32_t size, int exponent, uint32_t patchPosition, uint32_t *result);
// Places every block and patches its address into the area current when it was added.
void flushAlignedList();
void clearAlignedList();
