#pragma once

#include "backend/TargetOptions.h"

#include <array>
#include <cstdint>

struct InstructionRecord;

// The heads of this compile's target by opcode, 0 where not yet known: the start byte, the
// translated opcode and the zero length field as one little-endian value. The image that
// translates the opcodes stays loaded until the compile ends; a change of target starts anew.
struct InstructionHeads
{
    // The target's generation and length field width as one value, for one comparison.
    static uint64_t targetOf(const TargetOptions &target)
    {
        return uint32_t(target.generation) | uint64_t(uint32_t(target.lengthFieldWidth)) << 32;
    }
    uint64_t target = ~uint64_t(0);
    int opcodeWidth = 0;
    int width = 0;
    std::array<uint64_t, 256> head = {};
};

// What code generation found in the loaded system image, forgotten with it.
struct ImageLookups
{
    InstructionHeads heads;
    // The indexed records found, by number: nearly every statement asks for the same few again.
    std::array<const InstructionRecord *, 64> indexedRecords = {};
};
