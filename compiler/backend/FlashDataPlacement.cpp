/*
 * Emits the FLASH data blocks in address order, extending the last section while a block starts
 * where the previous one ended. A block is emitted before it is checked, because its size is known
 * only from the bytes its items produce. However the placement ends, the area's current address is
 * put back.
 */
#include "backend/FlashDataPlacement.h"

#include "backend/BackendState.h"
#include "backend/FlashDataItem.h"
#include "backend/MemoryArea.h"
#include "backend/SectionTable.h"
#include "backend/StatementCodegen.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/FlashData.h"

#include <algorithm>

namespace {

const char flashSection[] = ".OVFLASH";

uint32_t emitFlashDataBlock(const FlashDataBlock &block)
{
    uint32_t sum = 0;
    for (const FlashDataItem &item : block.items)
        sum += emitFlashDataItem(item.element, item.kind, uint32_t(item.offset), uint32_t(item.length), item.line);
    return sum;
}

// Blocks not placed yet count with size 0, the block being checked among them.
bool overlapsAnother(const std::vector<FlashDataBlock *> &blocks, const FlashDataBlock *block, uint32_t size)
{
    // Ends are computed in 64 bits, so a block near the top of the address range does not wrap
    // round to a small end.
    const uint64_t start = block->address;
    for (const FlashDataBlock *other : blocks) {
        const uint64_t otherEnd = uint64_t(other->address) + other->size;
        if (other == block || otherEnd <= start)
            continue;
        if (other->address < start || other->address < start + size)
            return true;
    }
    return false;
}

} // namespace

FlashDataArea writeFlashData(uint32_t sectorSize)
{
    MemoryArea &area = currentArea();
    SectionTable &sections = sectionTable();
    const uint32_t remembered = area.currentAddress();
    FlashDataArea result;
    area.alignCurrentAddress(sectorSize);
    // When the aligned start is already past the limit, the caller gets a start and room of 0.
    if (!area.checkLimit()) {
        area.setCurrentAddress(remembered);
        return result;
    }
    result.start = area.currentAddress();
    // Measured before any block is written, so the room includes the space the blocks take.
    result.room = area.end() - result.start;

    std::vector<FlashDataBlock> &blockList = flashDataState().blocks;
    std::vector<FlashDataBlock *> blocks;
    for (FlashDataBlock &block : blockList) {
        // A size left from an earlier run would make a block not reached yet look placed in the
        // overlap check.
        block.size = 0;
        blocks.push_back(&block);
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const FlashDataBlock *a, const FlashDataBlock *b) { return a->address < b->address; });

    uint32_t running = result.start;
    uint64_t highestEnd = 0;
    for (FlashDataBlock *block : blocks) {
        bool newSection;
        if (block->address == 0) {
            newSection = running == result.start;
        } else {
            // After a block of 0x20 bytes at 0x1000, running is 0x1020: a block at 0x1020 joins
            // that section, one at 0x1100 opens a new one and moves running there.
            newSection = block->address != running;
            if (newSection)
                running = block->address;
        }
        const uint32_t size = emitFlashDataBlock(*block);
        if (newSection)
            sections.addSectionRecord(flashSection, size, block->address, 0);
        else
            sections.growLastSection(size);
        // In sorted order, a block starting at or behind the highest end so far cannot run into an
        // earlier one, which spares most blocks the scan of the whole list.
        if (block->address < highestEnd && overlapsAnother(blocks, block, size)) {
            reportMessageId(MessageId::DataSectionsOverlap, QByteArray::number(block->address), statementCodegen().currentLine);
            area.setCurrentAddress(remembered);
            return result;
        }
        const bool withinLimit = area.checkLimit();
        // An overlapping block has returned above with size 0, while the block that crosses the
        // limit still records its size before the loop stops.
        block->size = size;
        running += size;
        highestEnd = std::max<uint64_t>(highestEnd, uint64_t(block->address) + size);
        if (!withinLimit)
            break;
    }
    area.setCurrentAddress(remembered);
    return result;
}
