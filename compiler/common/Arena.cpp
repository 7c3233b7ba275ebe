#include "common/Arena.h"

#include "HugePageRegion.h"
#include "SystemClock.h"
#include "common/CommonState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {
char *heapBlock(size_t size)
{
    return new (std::nothrow) char[size];
}
} // namespace

Arena::Arena(int blockSize, FailureCallback onFailure, BlockSource source)
    : m_blockSize(blockSize)
    , m_onFailure(std::move(onFailure))
    , m_source(source ? std::move(source) : BlockSource(heapBlock))
    , m_ownSource(!source)
{
}

Arena::~Arena() = default;

char *Arena::allocate(int length)
{
    if (length < 0)
        length = 0;
    if (!m_blocks.empty()) {
        Block &last = m_blocks.back();
        if (length < last.capacity - last.used) {
            char *result = last.data.get() + last.used;
            last.used += length;
            return result;
        }
    }
    const int capacity = length > m_blockSize ? length : m_blockSize;
    std::shared_ptr<char> data = newBlockData(capacity > 0 ? capacity : 1);
    if (!data) {
        if (m_onFailure)
            m_onFailure();
        reportMessageId(MessageId::MemoryExhausted, QByteArray(), -1, SeverityFatal);
        return nullptr;
    }
    Block block;
    block.data = data;
    block.used = length;
    block.capacity = capacity;
    m_blocks.push_back(std::move(block));
    return data.get();
}

std::shared_ptr<char> Arena::newBlockData(int capacity)
{
    const size_t bytes = size_t(capacity);
    if (m_ownSource && bytes == size_t(m_blockSize) && bytes <= HugePageRegion::size && m_blockBytes >= HugePageRegion::size) {
        if (!m_region || m_regionUsed + bytes > HugePageRegion::size) {
            m_region = HugePageRegion::allocate();
            m_regionUsed = 0;
        }
        if (m_region) {
            // Each block shares the region, which goes when the last of its blocks goes. Blocks
            // never go back into a region, so its pages are still as the kernel zeroed them.
            std::shared_ptr<char> data(m_region, m_region.get() + m_regionUsed);
            m_regionUsed += bytes;
            m_blockBytes += bytes;
            return data;
        }
    }
    char *data = m_source(bytes);
    if (!data)
        return nullptr;
    std::memset(data, 0, bytes);
    m_blockBytes += bytes;
    return std::shared_ptr<char>(data, std::default_delete<char[]>());
}

char *Arena::allocateAligned(int length, int alignment)
{
    const uintptr_t mask = uintptr_t(alignment) - 1;
    if (!m_blocks.empty()) {
        Block &last = m_blocks.back();
        const uintptr_t next = reinterpret_cast<uintptr_t>(last.data.get()) + uintptr_t(last.used);
        const int padding = int((~next + 1) & mask);
        if (length + padding < last.capacity - last.used) {
            last.used += padding;
            return allocate(length);
        }
    }
    // A new block: its start need not be aligned for every source of blocks.
    char *raw = allocate(length + int(mask));
    return reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(raw) + mask) & ~mask);
}

void Arena::releaseAll()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_region.reset();
    m_regionUsed = 0;
    m_blockBytes = 0;
}

Arena *currentArena()
{
    return commonState().arena;
}

void setCurrentArena(Arena *arena)
{
    commonState().arena = arena;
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
