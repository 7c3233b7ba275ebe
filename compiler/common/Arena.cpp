#include "common/Arena.h"

#include "common/CommonState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "common/RecordLink.h"
#include "platform/SystemClock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

Arena::Arena(int blockSize, FailureCallback onFailure, BlockSource source)
    : m_blockSize(blockSize)
    , m_onFailure(std::move(onFailure))
    , m_source(std::move(source))
{
    if (!m_source)
        reserveRegion();
}

void Arena::reserveRegion()
{
    // Where the process's address space is limited, a smaller region still serves every
    // compile that fits it; a larger one ends with the fatal message like any full arena.
    for (size_t bytes = reservedBytes; bytes >= ReservedRegion::growthStep; bytes /= 2) {
        m_region = std::make_unique<ReservedRegion>(bytes);
        if (m_region->start()) {
            m_laneStart = m_region->size() / 2;
            m_scratchStart = m_region->size() / 4 * 3;
            return;
        }
    }
}

Arena::~Arena() = default;

// Out of line, as the lane's pages below: inlined into each record's allocation, the rare step
// to new memory makes the common cut save registers.
__attribute__((noinline)) char *Arena::allocateInNewBlock(int length, int alignment)
{
    if (length < 0)
        return allocateAligned(0, alignment);
    // A new block: its start need not be aligned for every source of blocks.
    const int mask = alignment - 1;
    const int capacity = length + mask > m_blockSize ? length + mask : m_blockSize;
    char *data = newBlock(size_t(capacity > 0 ? capacity : 1));
    if (!data)
        return reportExhausted();
    m_blocks.push_back(data);
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + uintptr_t(mask)) & ~uintptr_t(mask);
    m_free.cursor = start + uintptr_t(length);
    m_free.end = reinterpret_cast<uintptr_t>(data) + uintptr_t(capacity);
    return reinterpret_cast<char *>(start);
}

char *Arena::reportExhausted()
{
    if (m_onFailure)
        m_onFailure();
    reportMessageId(MessageId::MemoryExhausted, QByteArray(), -1, SeverityFatal);
    return nullptr;
}

char *Arena::newBlock(size_t capacity)
{
    if (m_region) {
        // The region's pages are as the kernel zeroed them, or cleared again by releaseAll; a
        // block takes its memory in one call instead of a page fault per page.
        if (m_regionUsed + capacity > m_laneStart || !m_region->makeUsable(m_regionUsed + capacity))
            return nullptr;
        char *data = m_region->start() + m_regionUsed;
        m_region->populate(m_regionUsed, m_regionUsed + capacity);
        m_regionUsed += capacity;
        return data;
    }
    char *data = m_source(capacity);
    if (!data)
        return nullptr;
    std::memset(data, 0, capacity);
    m_sourceBlocks.emplace_back(data);
    return data;
}

__attribute__((noinline)) char *Arena::allocateInNewLanePages(int length, int alignment)
{
    if (length < 0)
        length = 0;
    // The lane opens in the region's growth steps. Its first ones keep small pages, which take
    // their memory a populate step ahead of the records in one call instead of a page fault
    // each, and go back in release steps while later routines are generated; the steps past
    // laneSmallPagesBytes take huge pages, populated a huge page at a time. Its pages are as
    // the kernel zeroed them, or were given back by releaseAll.
    constexpr size_t openStep = ReservedRegion::growthStep;
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_region->start());
    const uintptr_t mask = uintptr_t(alignment) - 1;
    const uintptr_t start = ((m_laneFree.cursor ? m_laneFree.cursor : base + m_laneStart) + mask) & ~mask;
    const size_t opened = m_laneOpened ? m_laneOpened : m_laneStart;
    // A byte more than the record, as the fast path wants one past its end.
    const size_t needed = size_t(start - base) + size_t(length) + 1;
    if (needed > opened) {
        const size_t end = m_laneStart + ((needed - m_laneStart + openStep - 1) & ~(openStep - 1));
        if (end > m_scratchStart || !m_region->openRange(opened, end))
            return reportExhausted();
        const size_t hugeFrom = std::max(opened, m_laneStart + laneSmallPagesBytes);
        m_region->keepSmallPages(opened, std::min(end, hugeFrom));
        m_region->offerHugePages(hugeFrom, end);
        m_laneOpened = end;
    }
    // The lane and what it opens start at multiples of the populate step, so the rounding never
    // runs past what is opened.
    const size_t populated = m_laneFree.end ? size_t(m_laneFree.end - base) : m_laneStart;
    const size_t freeEnd = (needed + lanePopulateStep - 1) & ~(lanePopulateStep - 1);
    m_region->populate(populated, freeEnd);
    m_laneFree.end = base + freeEnd;
    m_laneFree.cursor = start + uintptr_t(length);
    return reinterpret_cast<char *>(start);
}

__attribute__((noinline)) char *Arena::allocateInNewScratchPages(int length, int alignment)
{
    if (length < 0)
        length = 0;
    const auto base = reinterpret_cast<uintptr_t>(scratchStart());
    const uintptr_t mask = uintptr_t(alignment) - 1;
    const uintptr_t start = ((m_scratchFree.cursor ? m_scratchFree.cursor : base) + mask) & ~mask;
    // A byte more than the record, as the fast path wants one past its end.
    const size_t needed = size_t(start - base) + size_t(length) + 1;
    const size_t end = (needed + scratchPopulateStep - 1) & ~(scratchPopulateStep - 1);
    if (end > m_scratchOpened) {
        // In growth steps, up to the region's end: a small region's last quarter may be less.
        const size_t room = m_region->size() - m_scratchStart;
        const size_t step = (end + ReservedRegion::growthStep - 1) & ~(ReservedRegion::growthStep - 1);
        const size_t open = step < room ? step : room;
        if (end > open || !m_region->openRange(m_scratchStart + m_scratchOpened, m_scratchStart + open))
            return reportExhausted();
        m_region->keepSmallPages(m_scratchStart + m_scratchOpened, m_scratchStart + open);
        m_scratchOpened = open;
    }
    if (end > m_scratchPopulated) {
        m_region->populate(m_scratchStart + m_scratchPopulated, m_scratchStart + end);
        m_scratchPopulated = end;
    }
    m_scratchFree.end = base + end;
    m_scratchFree.cursor = start + uintptr_t(length);
    return reinterpret_cast<char *>(start);
}

void Arena::resetScratch()
{
    if (!m_region || !m_scratchFree.cursor)
        return;
    if (m_scratchPopulated > scratchKept) {
        m_region->discard(m_scratchStart + scratchKept, m_scratchStart + m_scratchPopulated);
        m_scratchPopulated = scratchKept;
    }
    m_scratchFree = FreeBytes();
}

// The lane starts in the middle of a region of whole growth steps, and opens, populates and
// gives back from there in steps rounded with masks: each step is a power of two, and the
// populate step divides the others.
namespace {
constexpr bool isPowerOfTwo(size_t step)
{
    return step != 0 && (step & (step - 1)) == 0;
}
} // namespace
static_assert(isPowerOfTwo(ReservedRegion::growthStep) && isPowerOfTwo(Arena::lanePopulateStep) && isPowerOfTwo(Arena::laneReleaseStep),
              "the lane's steps are rounded with masks");
static_assert(ReservedRegion::growthStep % (2 * Arena::lanePopulateStep) == 0, "the lane's start and openings fall on populate steps");
static_assert(Arena::laneReleaseStep % Arena::lanePopulateStep == 0, "a release ends where a populate step begins");
static_assert(isPowerOfTwo(Arena::scratchPopulateStep) && Arena::scratchKept % Arena::scratchPopulateStep == 0,
              "the scratch area keeps whole populate steps");

size_t Arena::laneMark() const
{
    return m_laneFree.cursor ? size_t(m_laneFree.cursor - reinterpret_cast<uintptr_t>(m_region->start())) - m_laneStart : 0;
}

void Arena::releaseLaneBelow(size_t mark)
{
    size_t whole = mark & ~(laneReleaseStep - 1);
    // Huge pages go back whole: a release inside one would split it.
    if (whole > laneSmallPagesBytes)
        whole = std::max(laneSmallPagesBytes, mark & ~(ReservedRegion::growthStep - 1));
    if (!m_region || whole <= m_laneReleased)
        return;
    m_region->closeRange(m_laneStart + m_laneReleased, m_laneStart + whole);
    m_laneReleased = whole;
}

void Arena::releaseLane()
{
    if (!m_laneOpened)
        return;
    m_region->closeRange(m_laneStart + m_laneReleased, m_laneOpened);
    m_laneReleased = m_laneOpened - m_laneStart;
    // Records cut later open pages above the given-back ones.
    m_laneFree.cursor = reinterpret_cast<uintptr_t>(m_region->start()) + m_laneOpened;
    m_laneFree.end = m_laneFree.cursor;
}

void Arena::releaseBlocks()
{
    if (!m_region || m_regionUsed == m_blocksReleased)
        return;
    // The next block starts on a fresh populate step, a whole number of pages, since the last
    // block given back may end inside a page.
    const size_t end = (m_regionUsed + lanePopulateStep - 1) & ~(lanePopulateStep - 1);
    m_region->closeRange(m_blocksReleased, end);
    m_regionUsed = end;
    m_blocksReleased = end;
    m_blocks.clear();
    m_free = FreeBytes();
}

void Arena::releaseAll()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_sourceBlocks.clear();
    m_sourceBlocks.shrink_to_fit();
    if (m_region) {
        m_region->clear(m_regionUsed);
        m_region->openRange(0, m_blocksReleased);
    }
    m_regionUsed = 0;
    m_blocksReleased = 0;
    m_free = FreeBytes();
    releaseLane();
    m_laneFree = FreeBytes();
    m_laneOpened = 0;
    m_laneReleased = 0;
    m_shortLived = &m_free;
    releaseScratch();
}

void Arena::releaseScratch()
{
    if (m_region) {
        m_region->closeRange(m_scratchStart, m_scratchStart + m_scratchOpened);
        m_scratchOpened = 0;
        m_scratchPopulated = 0;
    }
    m_scratchFree = FreeBytes();
}

Arena *ArenaDetail::current = nullptr;

void setCurrentArena(Arena *arena)
{
    ArenaDetail::current = arena;
    RecordLinks::setRegion(arena ? arena->regionStart() : nullptr, arena ? arena->regionSize() : 0);
}

void currentStampBytes(DateBytes &date, TimeBytes &time)
{
    // One reading of the clock: a date and a time read apart could lie a day apart at midnight.
    const SystemClock::LocalReading now = SystemClock::localNow();
    date.year = now.year;
    date.day = static_cast<signed char>(now.day);
    date.month = static_cast<signed char>(now.month);
    time.minute = static_cast<unsigned char>(now.minute);
    time.hour = static_cast<unsigned char>(now.hour);
    time.second = static_cast<unsigned char>(now.second);
}
