/*
 * Keeps the frontend's table of device slots, each pairing a driver file with a load address.
 * installDeviceStatement turns the parsed symbols into a slot number and a name, and installDevice
 * checks and records them; the address arrives separately through setDriverAddress. The table
 * lives in the frontend state, and validSlot guards every index into it.
 */
#include "frontend/DeviceDrivers.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/DeclarationActions.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/SymbolTable.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/SearchPaths.h"

#include <array>

namespace {

std::array<DriverSlot, DriverTable::slotCount> &table()
{
    return frontendState().driverSlots;
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < DriverTable::slotCount;
}

} // namespace

void initDriverTable()
{
    table().fill(DriverSlot());
}

void releaseDriverTable()
{
    table().fill(DriverSlot());
}

const DriverSlot &driverSlot(int slot)
{
    // An out-of-range slot reads as an empty one, so driverAddress gives 0 for it, just as for a
    // slot whose address was not set.
    static const DriverSlot none;
    return validSlot(slot) ? table()[size_t(slot)] : none;
}

void setDriverAddress(int slot, uint32_t address)
{
    if (validSlot(slot))
        table()[size_t(slot)].address = address;
}

uint32_t driverAddress(int slot)
{
    return driverSlot(slot).address;
}

QByteArray driverFileName(const QByteArray &name)
{
    QByteArray file = name;
    if (!setDriverExtension(file))
        file += ModuleGenerations::extensions(compilerState().options.generation).driver;
    return file;
}

bool installDevice(int slot, const QByteArray &fileName)
{
    if (!validSlot(slot)) {
        reportNumber(MessageId::MaximumDeviceNumberExceeded, slot, SeverityFatal);
        return false;
    }
    DriverSlot &entry = table()[size_t(slot)];
    if (entry.installed) {
        // Both names get the driver extension and compare without case, so "uart" matches "UART".
        // On a conflict, returning true spares the caller's second error about a file that cannot
        // be opened.
        if (driverFileName(entry.fileName).compare(driverFileName(fileName), Qt::CaseInsensitive) != 0) {
            reportNumber(MessageId::DeviceNumberUsedForOtherDriver, slot);
            return true;
        }
        reportNumber(MessageId::DeviceNumberAlreadyReserved, slot, SeverityWarning);
    }
    // An empty name counts as success but leaves the slot as it was.
    if (fileName.isEmpty())
        return true;
    // The slot is taken before the search, so it stays reserved even when the file is not found.
    entry.installed = true;
    entry.fileName = fileName;
    QByteArray name = driverFileName(fileName);
    return findFileInSearchPaths(name, DriverDirectoryKind, true) != 0;
}

void installDeviceStatement(SymbolEntry *mainDevice, const SymbolEntry *fileName)
{
    if (!mainDevice || !fileName)
        return;
    // The length comes from the type; without a positive size the name is empty.
    const QByteArray name(fileName->name(), fileName->type && fileName->type->size > 0 ? fileName->type->size : 0);
    // Far outside the slots a number still reads as one that is too large or negative.
    const double number = qBound(-1.0, constantValue(mainDevice), double(DriverTable::slotCount) * 1000);
    // The bound keeps the conversion within int: 70000 arrives as 64000, -5 as -1.
    if (!installDevice(int(number), name))
        reportSourceMessage(MessageId::DriverFileCannotBeOpened, name, 0, SeverityError);
}
