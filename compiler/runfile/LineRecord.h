#pragma once

#include <cstdint>

// A record of the line table, packed to its ten bytes of data: the run file's line record
// holds them at its start and pads them to its sixteen bytes with zeros.
struct __attribute__((packed)) LineRecord
{
    enum Kind : uint16_t {
        Statement = 0,
        ProcedureStart = 1
    };
    LineRecord() = default;
    LineRecord(uint16_t kind, int32_t line, uint32_t value)
        : kind(kind)
        , line(line)
        , value(value)
    {
    }
    uint16_t kind = Statement;
    int32_t line = 0;
    // The code address, or the procedure's symbol-table slot.
    uint32_t value = 0;
};
static_assert(sizeof(LineRecord) == 10, "a line record has no padding");
