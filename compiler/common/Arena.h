#pragma once

#include "platform/ReservedRegion.h"
#include "runfile/CompileTime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A compile arena: records are cut one after the other from large blocks and released
// together. Only the last block serves new requests.
class Arena
{
public:
    using FailureCallback = std::function<void()>;
    // Obtains a block of the given size, or returns null; tests replace it.
    using BlockSource = std::function<char *(size_t)>;
    // The addresses that an arena with its own blocks reserves: its records never move, and
    // links between them reach every one (see RecordLink.h).
    static constexpr size_t reservedBytes = size_t(8) << 30;

    explicit Arena(int blockSize, FailureCallback onFailure = {}, BlockSource source = {});
    ~Arena();
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    // length bytes, zero-filled: blocks are cleared once when obtained, not record by record.
    // A request larger than a block gets a block of its own.
    // When no block can be obtained the compile ends with a fatal message (the message
    // report throws); this never returns null for a non-negative length.
    char *allocate(int length) { return allocateAligned(length, 1); }
    // The same at the next address that is a multiple of alignment (a power of two): small
    // records are not padded by more than their own alignment needs.
    char *allocateAligned(int length, int alignment)
    {
        if (char *record = cut(m_free, length, alignment))
            return record;
        return allocateInNewBlock(length, alignment);
    }
    void releaseAll();
    // Gives back the pages of every record cut so far outside the lane, once none of them is
    // read any more: any later access to them faults, and records cut later lie above them.
    // An arena whose blocks come from a source keeps them.
    void releaseBlocks();

    // A second lane, for records that are done with before the compile ends: the region's
    // upper half, so that links reach its records too. Zero-filled like the others. Its small
    // pages take their memory a populate step ahead of the records, and go back to the system
    // from its start, in release steps, once every record below a mark is done with; any later
    // access to them faults instead of reading zeros.
    // allocateShortLived cuts from the lane while it is chosen, otherwise as allocateAligned
    // does; an arena whose blocks come from a source has no lane.
    void chooseLane(bool lane) { m_shortLived = lane && m_region ? &m_laneFree : &m_free; }
    char *allocateShortLived(int length, int alignment)
    {
        if (char *record = cut(*m_shortLived, length, alignment))
            return record;
        return m_shortLived == &m_laneFree ? allocateInNewLanePages(length, alignment) : allocateInNewBlock(length, alignment);
    }
    // The lane's bytes handed out so far: every record cut after this call lies at or above it.
    size_t laneMark() const;
    // Gives back the lane's whole release steps below the mark; past laneSmallPagesBytes, its
    // whole huge pages.
    void releaseLaneBelow(size_t mark);
    // Gives back every page the lane has taken, once none of its records is read any more.
    void releaseLane();
    static constexpr size_t lanePopulateStep = 64 * 1024;
    // Every release makes the system drop the pages from the address caches of each processor
    // that runs a thread of the process, by an interrupt to it: steps of 256 KB take a quarter
    // of the calls that 64 KB steps took, which cost a quarter to two fifths of the processor
    // time of a whole compile on a busy virtual machine, for about 130 KB more at the peak.
    static constexpr size_t laneReleaseStep = 256 * 1024;
    // The lane's first bytes take small pages, so that a small compile stays small; past them
    // it takes huge pages, and gives them back whole (a release inside one would split it). On
    // a virtual machine the first write to each small page can trap to the host, at a cost of
    // about ten microseconds: tens of megabytes of records cost a large program a sixth of its
    // processor time in such traps.
    static constexpr size_t laneSmallPagesBytes = 8 * 1024 * 1024;
    // Where the lane begins in the region, and how much of it has been given back.
    size_t laneStart() const { return m_laneStart; }
    size_t laneReleased() const { return m_laneReleased; }
    // The lane's records at a mark, and a stretch of whole populate steps between marks that
    // is set aside while its records live elsewhere (closeLaneRange: any access faults, its
    // memory goes back) and taken up again to hold them (openLaneRange: read as zeros until
    // filled). Only an arena with its own blocks has a lane.
    char *laneAt(size_t mark) const { return m_region->start() + m_laneStart + mark; }
    void closeLaneRange(size_t from, size_t to) { m_region->closeRange(m_laneStart + from, m_laneStart + to); }
    bool openLaneRange(size_t from, size_t to) { return m_region->openRange(m_laneStart + from, m_laneStart + to); }

    // A third area, for records that serve only until resetScratch: the region's last quarter,
    // so that links reach them, while no link to a record elsewhere, nor a number that a link
    // field carries instead, points into it. Its pages take their memory a step of their own
    // ahead of the records, a small one, as a routine's nodes take a few kilobytes; they serve
    // again after a reset: a record cut from them is zero-filled the first time only, and after
    // a reset holds what was written there before.
    // An arena whose blocks come from a source has no scratch area: allocateScratch cuts as
    // allocateAligned does, and nothing is open in it.
    char *allocateScratch(int length, int alignment)
    {
        if (char *record = cut(m_scratchFree, length, alignment))
            return record;
        return m_region ? allocateInNewScratchPages(length, alignment) : allocateAligned(length, alignment);
    }
    // Where the scratch area begins, and how many of its bytes are open: every record cut from
    // it lies among them.
    const char *scratchStart() const { return m_region ? m_region->start() + m_scratchStart : nullptr; }
    size_t scratchOpened() const { return m_scratchOpened; }
    // The scratch area's records are done with: the next record is cut from its start again,
    // and a stretch beyond scratchKept gives its memory back.
    void resetScratch();
    static constexpr size_t scratchKept = 256 * 1024;
    static constexpr size_t scratchPopulateStep = 16 * 1024;
    // Gives back every page the scratch area has taken, once none of its records is read any
    // more; records cut later take pages anew.
    void releaseScratch();

    int blockSize() const { return m_blockSize; }
    int blockCount() const { return int(m_blocks.size()); }
    int usedInLastBlock() const { return m_blocks.empty() ? 0 : int(m_free.cursor - reinterpret_cast<uintptr_t>(m_blocks.back())); }
    // Where the arena's own blocks lie; null for an arena whose blocks come from a source.
    const char *regionStart() const { return m_region ? m_region->start() : nullptr; }
    size_t regionSize() const { return m_region ? m_region->size() : 0; }

private:
    void reserveRegion();
    char *allocateInNewBlock(int length, int alignment);
    char *newBlock(size_t capacity);
    char *allocateInNewLanePages(int length, int alignment);
    char *allocateInNewScratchPages(int length, int alignment);
    char *reportExhausted();

    int m_blockSize;
    FailureCallback m_onFailure;
    BlockSource m_source;
    struct FreeBytes
    {
        uintptr_t cursor = 0;
        uintptr_t end = 0;
    };
    // The record cut from the free bytes, or null when they are too few.
    static char *cut(FreeBytes &free, int length, int alignment)
    {
        const uintptr_t mask = uintptr_t(alignment) - 1;
        const uintptr_t start = (free.cursor + mask) & ~mask;
        if (length < 0 || intptr_t(length) >= intptr_t(free.end - start))
            return nullptr;
        free.cursor = start + uintptr_t(length);
        return reinterpret_cast<char *>(start);
    }
    // The last block's free bytes.
    FreeBytes m_free;
    std::vector<char *> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_sourceBlocks;
    // The arena's own blocks follow each other in one reserved region.
    std::unique_ptr<ReservedRegion> m_region;
    size_t m_regionUsed = 0;
    // The bytes from the region's start that releaseBlocks gave back.
    size_t m_blocksReleased = 0;
    // The lane: its free bytes, its offset, opened end and given-back bytes in the region.
    FreeBytes m_laneFree;
    size_t m_laneStart = 0;
    size_t m_laneOpened = 0;
    size_t m_laneReleased = 0;
    FreeBytes *m_shortLived = &m_free;
    // The scratch area: its free bytes, its offset in the region, and how many of its bytes
    // are open and populated.
    FreeBytes m_scratchFree;
    size_t m_scratchStart = 0;
    size_t m_scratchOpened = 0;
    size_t m_scratchPopulated = 0;
};

namespace ArenaDetail {
extern Arena *current;
}
// The arena through which the whole core allocates; whoever creates one makes it current.
// Inline: every record of a compile is cut through it.
inline Arena *currentArena()
{
    return ArenaDetail::current;
}
void setCurrentArena(Arena *arena);

// The compile stamp: today's local date and time.
void currentStampBytes(DateBytes &date, TimeBytes &time);
