#pragma once

#include "ProgramCompile.h"

#include <QByteArray>
#include <QString>
#include <vector>

// What the code of one source line must show: each constant with its exact value, each
// variable by its address (a local of a subroutine by its frame offset).
struct LineFacts
{
    int line = 0;                  // line of the program file
    QByteArray routine;            // the task or subroutine whose locals are named; empty: globals only
    std::vector<double> constants; // integers and REALs alike
    std::vector<QByteArray> variables;

    // Empty when the compile's code shows them all; otherwise what it misses.
    QString check(const ProgramCompile &compile) const;
};

// The values that the code of a line carries: immediates, the fields of its native records
// (a pair of fields also read as one REAL), literal fields, and the addresses of its operands.
struct LineValues
{
    std::vector<int64_t> integers;
    std::vector<double> reals;
    std::vector<uint32_t> addresses;

    static LineValues of(const std::vector<const DecodedInstruction *> &instructions);
    bool hasConstant(double value) const;
    bool hasAddress(uint32_t address) const;
};
