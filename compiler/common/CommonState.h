#pragma once

#include "common/CompileStamp.h"
#include "common/CompilerState.h"
#include "common/MessageReport.h"
#include "common/MessageTable.h"

#include <memory>

// The ground layer's process-wide state. The job installs the report hooks and the text
// language, and makes its arena current, before the compile starts; the compile stamp and
// the makefile's surviving options carry over to the next compile of the process.
struct CommonState
{
    CompilerState compiler;
    MessageReportHooks hooks;
    bool germanTexts = false;
    // Rebuilt in the current language by initMessageTable() at the start of every compile.
    std::unique_ptr<MessageTable> messageTable;
    // A resolved message text stays valid until the next resolution into the same buffer.
    char textBufferA[256] = {};
    char textBufferB[256] = {};
    CompileStamp stamp;
};

CommonState &commonState();

// Start values of a compile: counts, limits and the makefile's options go back to their
// defaults; what the job installed, and what survives between compiles, stays.
void resetCommonState();
