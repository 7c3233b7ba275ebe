#pragma once

#include <cstddef>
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

    explicit Arena(int blockSize, FailureCallback onFailure = {}, BlockSource source = {});
    ~Arena();
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    // length bytes, zero-filled: blocks are cleared once when obtained, not record by record.
    // A request larger than a block gets a block of its own.
    // When no block can be obtained the compile ends with a fatal message (the message
    // report throws); this never returns null for a non-negative length.
    char *allocate(int length);
    // The same at the next address that is a multiple of alignment (a power of two): small
    // records are not padded by more than their own alignment needs.
    char *allocateAligned(int length, int alignment);
    void releaseAll();

    int blockSize() const { return m_blockSize; }
    int blockCount() const { return int(m_blocks.size()); }
    int usedInLastBlock() const { return m_blocks.empty() ? 0 : m_blocks.back().used; }

private:
    struct Block
    {
        std::shared_ptr<char> data;
        int used = 0;
        int capacity = 0;
    };

    std::shared_ptr<char> newBlockData(int capacity);

    int m_blockSize;
    FailureCallback m_onFailure;
    BlockSource m_source;
    std::vector<Block> m_blocks;
    // Once a compile's records fill more than a huge page, the arena's own blocks are cut
    // from huge-page regions: filling them then costs a page fault per region, not per page.
    bool m_ownSource;
    size_t m_blockBytes = 0;
    std::shared_ptr<char> m_region;
    size_t m_regionUsed = 0;
};

// The arena through which the whole core allocates; whoever creates one makes it current.
Arena *currentArena();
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
