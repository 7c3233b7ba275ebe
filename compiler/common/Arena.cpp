#include "common/Arena.h"

#include "SystemClock.h"
#include "common/CommonState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "common/RecordLink.h"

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
    for (size_t bytes = reservedBytes; bytes >= ReservedRegion::hugePageSize; bytes /= 2) {
        m_region = std::make_unique<ReservedRegion>(bytes);
        if (m_region->start())
            return;
    }
}

Arena::~Arena() = default;

char *Arena::allocateInNewBlock(int length, int alignment)
{
    if (length < 0)
        return allocateAligned(0, alignment);
    // A new block: its start need not be aligned for every source of blocks.
    const int mask = alignment - 1;
    const int capacity = length + mask > m_blockSize ? length + mask : m_blockSize;
    char *data = newBlock(size_t(capacity > 0 ? capacity : 1));
    if (!data) {
        if (m_onFailure)
            m_onFailure();
        reportMessageId(MessageId::MemoryExhausted, QByteArray(), -1, SeverityFatal);
        return nullptr;
    }
    m_blocks.push_back(data);
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + uintptr_t(mask)) & ~uintptr_t(mask);
    m_cursor = start + uintptr_t(length);
    m_end = reinterpret_cast<uintptr_t>(data) + uintptr_t(capacity);
    return reinterpret_cast<char *>(start);
}

char *Arena::newBlock(size_t capacity)
{
    if (m_region) {
        // The region's pages are as the kernel zeroed them, or cleared again by releaseAll.
        if (!m_region->makeUsable(m_regionUsed + capacity))
            return nullptr;
        char *data = m_region->start() + m_regionUsed;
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

void Arena::releaseAll()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_sourceBlocks.clear();
    m_sourceBlocks.shrink_to_fit();
    if (m_region)
        m_region->clear(m_regionUsed);
    m_regionUsed = 0;
    m_cursor = 0;
    m_end = 0;
}

Arena *ArenaDetail::current = nullptr;

void setCurrentArena(Arena *arena)
{
    ArenaDetail::current = arena;
    RecordLinks::setRegion(arena ? arena->regionStart() : nullptr, arena ? arena->regionSize() : 0);
}

void currentDateBytes(DateBytes &date)
{
    const QDate today = SystemClock::now().date();
    date.year = today.year();
    date.day = static_cast<signed char>(today.day());
    date.month = static_cast<signed char>(today.month());
}

void currentTimeBytes(TimeBytes &time)
{
    const QTime now = SystemClock::now().time();
    time.minute = static_cast<unsigned char>(now.minute());
    time.hour = static_cast<unsigned char>(now.hour());
    time.second = static_cast<unsigned char>(now.second());
}

unsigned int stampToTime(const DateBytes &date, const TimeBytes &time)
{
    const QDateTime local(QDate(date.year, date.month, date.day), QTime(time.hour, time.minute, time.second),
                          Qt::LocalTime);
    return static_cast<unsigned int>(local.toSecsSinceEpoch());
}
