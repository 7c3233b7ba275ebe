#include "sysfiles/SysfilesState.h"

namespace {

SysfilesState theSysfilesState;

} // namespace

SysfilesState &sysfilesState()
{
    return theSysfilesState;
}

void resetSysfilesState()
{
    // The record indexes lie outside the state: only their filled places are cleared.
    forgetInstructionRecords();
    theSysfilesState = SysfilesState();
}
