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
    theSysfilesState = SysfilesState();
}
