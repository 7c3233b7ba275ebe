#pragma once

#include <QByteArray>
#include <cstdint>

struct ServiceBlockInputs;

// Links the driver of every installed device slot, in slot order, into the current area as
// one ".OVDDRV" section each; the slots and the service block get the drivers' addresses.
// Returns the number of drivers linked.
uint16_t linkDrivers(ServiceBlockInputs &service);

// Appends one driver's image to the current area: the driver part of its file with the
// address words relocated to where it lands and its RAM requests served. A missing file is
// 6002; a file that is no driver of the generation, or whose fields lie outside it, 6087.
bool linkDriverFile(const QByteArray &programName);
