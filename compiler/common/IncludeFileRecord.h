#pragma once

#include <QtGlobal>

// One segment of the intermediate file: consecutive lines that all come from one file.
// A table of them ends with a record whose name is empty.
struct IncludeFileRecord
{
    char name[256] = {};
    qint32 firstLine = 0;
    qint32 lastLine = -1;
    qint32 lineOffset = 0;
};
