/*
 * Lays out the blocks that follow the program code so that neither the reserved area nor the
 * identification area straddles a flash sector. The code is padded first, then the reserved area
 * is appended, and the identification area after it, moved once more if it would still cross a
 * boundary.
 */
#include "backend/ReservedAreas.h"

#include "backend/BackendState.h"
#include "backend/InstructionEmitter.h"

namespace {

const char reservedSection[] = ".OVSECAR";

// The end is exclusive, so a block ending exactly on a boundary counts as crossing: 512 bytes at
// 3584 with sectors of 4096 compare 0 with 1.
bool crossesSector(uint32_t address, uint32_t size, uint32_t sectorSize)
{
    return address / sectorSize != (uint64_t(address) + size) / sectorSize;
}

// Leads two bytes past the boundary: address 4000 in a sector of 4096 gives 98.
uint32_t restOfSector(uint32_t address, uint32_t sectorSize)
{
    return sectorSize - address % sectorSize + 2;
}

} // namespace

bool padCodeBeforeReservedArea(uint32_t sectorSize, uint32_t identificationAreaSize)
{
    if (sectorSize == 0)
        return false;
    const uint32_t address = memoryArea(MemoryArea::Standard).currentAddress();
    if (crossesSector(address, reservedAreaSize + identificationAreaSize, sectorSize))
        emitFiller(qMax(restOfSector(address, sectorSize), minimumFillerSize()));
    return true;
}

void appendReservedArea()
{
    MemoryArea &area = currentArea();
    sectionTable().fillSection(reservedSection, reservedAreaSize, area.base() + area.writePosition(), 255);
    MemoryArea &standard = memoryArea(MemoryArea::Standard);
    if (standard.currentAddress() > standard.end())
        standard.setOverflow();
}

void appendIdArea(uint32_t sectorSize, uint32_t identificationAreaSize)
{
    if (identificationAreaSize == 0 || sectorSize == 0)
        return;
    ProgramHeader &header = backend().header;
    uint32_t address = currentArea().currentAddress();
    if (crossesSector(address, identificationAreaSize, sectorSize)) {
        header.identificationFiller = restOfSector(address, sectorSize);
        sectionTable().fillSection(reservedSection, header.identificationFiller, address, 255);
        address += header.identificationFiller;
    }
    header.identificationAddress = address;
    sectionTable().fillSection(reservedSection, identificationAreaSize, address, 255);
}
