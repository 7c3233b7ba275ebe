#include "driver/DriverState.h"

#include "common/Arena.h"

#include <QFile>

DriverState &driverState()
{
    static DriverState state;
    return state;
}

void resetDriverState()
{
    driverState().core = CoreCompileState();
}
