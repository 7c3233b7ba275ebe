#pragma once

#include "ProgramCompile.h"

#include <QString>
#include <QStringList>
#include <vector>

// The native records of a line's instructions in order, each named by its table and entry as
// the installed image lists them: "L6" load table entry 6, "A8" element table A, "B14"
// element table B, "S16" store table, "I7" indexed instruction, "O0.2" entry 2 of the
// operator at position 0 of the operator list, "F12" the code of built-in function 12.
QString recordName(const RecordUse &use);
QStringList lineRecords(const ProgramCompile &compile, int line);
// The records themselves, in the same order.
std::vector<RecordUse> lineRecordUses(const ProgramCompile &compile, int line);
