#pragma once

#include <cstdint>

struct SymbolEntry;

// Element kinds of a FLASH data block: the width of numbers, or a string led by its length.
enum FlashDataKind {
    FlashByte = 0,
    FlashWord = 1,
    FlashLong = 2,
    FlashReal = 3,
    FlashCountedString = 4
};

// Emits one element of a FLASH data block into the current area: a number, a string
// constant or the bytes of a file (from `offset`, `length` bytes or the rest of the file).
// Returns the number of bytes emitted; a failing element emits nothing and is reported at
// `line`.
uint32_t emitFlashDataItem(const SymbolEntry *element, int kind, uint32_t offset, uint32_t length, int line);
