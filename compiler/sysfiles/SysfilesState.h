#pragma once

#include "sysfiles/InstructionRecords.h"
#include "sysfiles/OutputChecksum.h"
#include "sysfiles/SystemImage.h"

#include <QByteArray>

// The system files' process-wide state: the loaded image with its records, the preprocessor's
// search directories and the checksum of the files written. All of it belongs to one compile.
struct SysfilesState
{
    SystemImageState image;
    InstructionRecordCache instructionRecords;
    // The function record a lookup returns stays valid until the next function lookup.
    FunctionRecord workFunction;
    SystemFunctionTable functionTable;
    QByteArray includeDirectories; // entries separated by ";"
    OutputChecksum checksum;
};

SysfilesState &sysfilesState();

// Forgets the image, its records, the search directories and the checksum of the last compile.
void resetSysfilesState();
