#pragma once

#include <cstdint>

// Where the FLASH data area of the program begins (a target address) and the bytes from
// there to the end of its memory area.
struct FlashDataArea
{
    uint32_t start = 0;
    uint32_t room = 0;
};

// Places the blocks of the DATA statements into the current memory area, behind the code at
// the next sector boundary (directly behind it for a sector size of 0): sorted by their data
// addresses, one ".OVFLASH" section per run of adjoining blocks. Overlapping blocks are
// reported and stop the placement. The area's address counting continues where it was.
FlashDataArea writeFlashData(uint32_t sectorSize);
