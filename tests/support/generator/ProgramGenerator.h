#pragma once

#include "LineFacts.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

// A valid Orvan-BASIC program made from a seed, with what the code of its lines must show.
struct GeneratedProgram
{
    int generation = 1;
    QByteArray source;
    std::vector<LineFacts> facts;
};

// Makes programs that use the language broadly: declarations of every type, arrays and ROM
// constants, tasks, SUBs and SPEEDSUBs with value and VAR parameters, built-in functions,
// every control statement with and without its optional parts, device, FIFO and flash
// statements, strings and nested expressions. The same seed makes the same program.
namespace ProgramGenerator {

GeneratedProgram make(uint32_t seed);

} // namespace ProgramGenerator
