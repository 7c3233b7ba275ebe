#pragma once

#include <QByteArray>
#include <cstdint>

struct SymbolEntry;

// The program's 64 device slots: the driver file each installs and, once linked, the
// address at which its driver landed.
struct DriverSlot
{
    bool installed = false;
    uint32_t address = 0;
    QByteArray fileName; // as the program wrote it
};

namespace DriverTable {
constexpr int slotCount = 64;
}

void initDriverTable();
void releaseDriverTable();
const DriverSlot &driverSlot(int slot);
void setDriverAddress(int slot, uint32_t address);
uint32_t driverAddress(int slot);

// A driver named by the program, with the generation's driver extension in place of its
// own (or appended when it has none), so that "UART" and "UART.ODV" name one file.
QByteArray driverFileName(const QByteArray &name);

// Installs a driver file for a slot. A slot outside 0..63 stops the compile (6086); a slot
// taken by another file is an error (6160) and keeps its file; the same file again is a
// warning (6147). The result says whether the file exists in the driver directory.
bool installDevice(int slot, const QByteArray &fileName);

// The driver-definition statement: installs the named file for the main device and reports
// 6002 when it is not found.
void installDeviceStatement(SymbolEntry *mainDevice, const SymbolEntry *fileName);
