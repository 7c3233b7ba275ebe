#pragma once

#include "ReservedRegion.h"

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
        const uintptr_t mask = uintptr_t(alignment) - 1;
        const uintptr_t start = (m_cursor + mask) & ~mask;
        if (length >= 0 && intptr_t(length) < intptr_t(m_end - start)) {
            m_cursor = start + uintptr_t(length);
            return reinterpret_cast<char *>(start);
        }
        return allocateInNewBlock(length, alignment);
    }
    void releaseAll();

    int blockSize() const { return m_blockSize; }
    int blockCount() const { return int(m_blocks.size()); }
    int usedInLastBlock() const { return m_blocks.empty() ? 0 : int(m_cursor - reinterpret_cast<uintptr_t>(m_blocks.back())); }
    // Where the arena's own blocks lie; null for an arena whose blocks come from a source.
    const char *regionStart() const { return m_region ? m_region->start() : nullptr; }
    size_t regionSize() const { return m_region ? m_region->size() : 0; }

private:
    void reserveRegion();
    char *allocateInNewBlock(int length, int alignment);
    char *newBlock(size_t capacity);

    int m_blockSize;
    FailureCallback m_onFailure;
    BlockSource m_source;
    // The last block's free bytes.
    uintptr_t m_cursor = 0;
    uintptr_t m_end = 0;
    std::vector<char *> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_sourceBlocks;
    // The arena's own blocks follow each other in one reserved region.
    std::unique_ptr<ReservedRegion> m_region;
    size_t m_regionUsed = 0;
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

// The compile stamp: today's local date and time as small records.
struct DateBytes
{
    int year = 0;
    signed char day = 0;
    signed char month = 0;
};

struct TimeBytes
{
    unsigned char minute = 0;
    unsigned char hour = 0;
    unsigned char second = 0;
};

void currentDateBytes(DateBytes &date);
void currentTimeBytes(TimeBytes &time);
// Local date and time as seconds since 1 January 1970, 00:00:00 UTC.
unsigned int stampToTime(const DateBytes &date, const TimeBytes &time);
