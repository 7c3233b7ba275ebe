/*
 * Assigns a fresh core state, which also destroys the arena it owned.
 */
#include "driver/DriverState.h"

void resetDriverState()
{
    driverState().core = CoreCompileState();
}
