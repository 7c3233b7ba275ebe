#include "backend/MemoryArea.h"

#include "common/MessageIds.h"
#include "common/MessageReport.h"

#include <cstring>

namespace {

bool alignsForGeneration(int generation)
{
    return generation >= 3 && generation <= 5;
}

uint64_t roundDownToBlock(uint64_t value)
{
    return value - value % MemoryArea::blockSize;
}

} // namespace

MemoryAreas MemoryAreaDetail::instance;

void MemoryArea::setDefaults()
{
    m_base = m_defaultBase;
    m_end = m_defaultEnd;
}

void MemoryArea::setBase(uint32_t address)
{
    m_base = address;
    if (length() == 0 && writePosition() == 0)
        m_addressLead = address;
}

void MemoryArea::reset()
{
    rewind();
    m_lowestAddress = 0;
    m_highestAddress = 0;
}

void MemoryArea::rewind()
{
    m_image.release();
    m_hugePages = false;
    m_capacity = 0;
    m_overflow = false;
    place(0, 0, m_base);
}

void MemoryArea::place(uint32_t writePosition, uint32_t length, uint32_t address)
{
    m_cursor = m_image.data() + writePosition;
    m_lengthLead = length - writePosition;
    m_addressLead = address - writePosition;
    settleAppendLimit();
}

void MemoryArea::settleAppendLimit()
{
    const uint64_t blockEnd = roundDownToBlock(length()) + blockSize - 1;
    m_appendLimit = m_lengthLead == 0 ? m_image.data() + qMin(m_capacity, blockEnd) : m_cursor;
}

void MemoryArea::growTo(uint64_t newCapacity)
{
    // The image addresses 32-bit positions; it never grows past them.
    newCapacity = qMin<uint64_t>(newCapacity, uint64_t(UINT32_MAX) + 1);
    if (newCapacity <= m_capacity)
        return;
    // Addresses cost nothing until their pages are populated, but moving a mapping's pages
    // costs the system dearly: the first mapping reaches far beyond what most programs
    // emit, and the region doubles beyond it, so that it is remapped seldom if ever.
    constexpr uint64_t firstMapping = uint64_t(64) << 20;
    const uint32_t writeAt = writePosition();
    if (newCapacity > m_image.size() && !m_image.growTo(size_t(qMax(newCapacity, qMax(firstMapping, 2 * uint64_t(m_image.size())))))) {
        // As for a full compile arena, the compile ends with its fatal message (the report
        // throws); the image stays as it was.
        reportMessageId(MessageId::MemoryExhausted, QByteArray(), -1, SeverityFatal);
        return;
    }
    m_cursor = m_image.data() + writeAt;
    // The image is written front to back up to its capacity. Its first megabytes take small
    // pages, faulted in as one per growth step; past them the image takes huge pages, a fault
    // each instead of a call per block: a program that emits that much fills them, and by
    // then the compile's records it is made from have largely gone back, so that the last
    // huge page's unwritten part does not raise the compile's peak.
    constexpr uint64_t smallPagesEnd = uint64_t(8) << 20;
    if (newCapacity > smallPagesEnd && !m_hugePages)
        m_hugePages = m_image.offerHugePages();
    const bool hugeFaults = m_hugePages && m_image.startsOnHugePage();
    m_image.populate(size_t(m_capacity), size_t(hugeFaults ? qMin(newCapacity, qMax(m_capacity, smallPagesEnd)) : newCapacity));
    m_capacity = newCapacity;
    settleAppendLimit();
}

void MemoryArea::emitByteGrowing(EmitFlag flag, uint8_t byte)
{
    uint32_t at = writePosition();
    uint32_t length = this->length();
    uint32_t address = currentAddress();
    const bool appending = at >= length;
    if (m_capacity == 0 || (appending && (uint64_t(length) + 1) % blockSize == 0))
        growTo(roundDownToBlock(uint64_t(length) + 1) + blockSize);
    if (at >= m_capacity)
        growTo(roundDownToBlock(at) + 2 * blockSize);
    if (at >= m_capacity)
        return;
    m_image.data()[at++] = byte;
    if (flag == Append) {
        length = qMax(length + 1, at);
        ++address;
    }
    place(at, length, address);
}

void MemoryArea::appendValueGrowing(uint64_t value, int width)
{
    // Byte by byte where a growth step, the end of the image or bytes overwritten beyond the
    // committed ones fall among them, so that the image grows exactly as for single bytes.
    for (int i = 0; i < width; ++i)
        emitByte(Append, uint8_t(value >> (8 * i)));
}

void MemoryArea::emitByteAligned(EmitFlag flag, uint8_t byte, int generation)
{
    emitByte(flag, byte);
    if (!alignsForGeneration(generation))
        return;
    while ((m_base + writePosition()) % 4 != 0)
        emitByte(flag, 0);
}

uint32_t MemoryArea::appendBytesGrowing(EmitFlag flag, const uint8_t *source, uint32_t n)
{
    if (n == 0)
        n = uint32_t(std::strlen(reinterpret_cast<const char *>(source)));
    if (n == 0)
        return 0;
    uint32_t at = writePosition();
    uint32_t length = this->length();
    uint32_t address = currentAddress();
    const uint64_t newEnd = uint64_t(length) + n;
    if (m_capacity == 0 || (at >= length && newEnd / blockSize > length / blockSize))
        growTo(roundDownToBlock(newEnd) + blockSize);
    const uint64_t needed = uint64_t(at) + n;
    if (needed > m_capacity)
        growTo(roundDownToBlock(needed) + blockSize);
    if (needed > m_capacity)
        return 0;
    std::memcpy(m_image.data() + at, source, n);
    at += n;
    if (flag == Append) {
        length = qMax(length + n, at);
        address += n;
    }
    place(at, length, address);
    return n;
}

void MemoryArea::appendFill(uint32_t n, uint8_t byte)
{
    // In pieces of a small buffer: most fills are a few bytes of alignment, and a large one
    // takes no second copy of itself.
    uint8_t piece[256];
    std::memset(piece, byte, qMin<size_t>(n, sizeof piece));
    while (n > 0) {
        const uint32_t step = qMin<uint32_t>(n, uint32_t(sizeof piece));
        appendBytes(Append, piece, step);
        n -= step;
    }
}

uint32_t MemoryArea::readValue(uint32_t position, int width) const
{
    if (width < 1 || width > 4)
        return 0;
    const uint32_t length = this->length();
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        const uint64_t at = uint64_t(position) + uint64_t(i);
        if (at < length) {
            Q_ASSERT(at < m_capacity);
            value |= uint32_t(m_image.data()[size_t(at)]) << (8 * i);
        }
    }
    return value;
}

bool MemoryArea::checkLimit()
{
    if (currentAddress() <= m_end)
        return true;
    m_overflow = true;
    return false;
}

void MemoryArea::alignCurrentAddress(uint32_t n)
{
    if (n > 0) {
        const uint64_t rounded = (uint64_t(currentAddress()) + n - 1) / n * n;
        setCurrentAddress(uint32_t(qMin<uint64_t>(rounded, UINT32_MAX)));
    }
    checkLimit();
}

void MemoryArea::trackRange()
{
    const uint32_t address = currentAddress();
    if (m_lowestAddress == 0 || (address != 0 && address < m_lowestAddress))
        m_lowestAddress = address;
    if (m_highestAddress == 0 || (address != 0 && address > m_highestAddress))
        m_highestAddress = address;
}

int MemoryArea::overflowMessageId() const
{
    if (!m_overflow)
        return 0;
    switch (m_type) {
    case Standard:
        return MessageId::StandardFlashFull;
    case Internal:
        return MessageId::SpeedFlashFull;
    default:
        return 0;
    }
}

QString MemoryArea::overflowText() const
{
    return QStringLiteral("%1( Modul ROM: %2 )").arg(length()).arg(qint64(m_end) - qint64(m_base));
}

void initMemoryAreas()
{
    MemoryAreas &areas = memoryAreas();
    areas.standard.setDefaults();
    areas.internal.setDefaults();
    areas.spi.setDefaults();
}

void rewindMemoryAreas()
{
    MemoryAreas &areas = memoryAreas();
    areas.standard.rewind();
    areas.internal.rewind();
    areas.spi.rewind();
}

MemoryArea &memoryArea(int type)
{
    MemoryAreas &areas = memoryAreas();
    if (type == MemoryArea::Internal)
        return areas.internal;
    if (type == MemoryArea::Spi)
        return areas.spi;
    return areas.standard;
}

MemoryArea &selectMemoryArea(int type)
{
    MemoryArea &area = memoryArea(type);
    memoryAreas().current = &area;
    return area;
}

int currentAreaType()
{
    return currentArea().type();
}

uint32_t alignTo4(uint32_t value, int generation)
{
    return alignUpForGeneration(value, 4, generation);
}

uint32_t alignUpForGeneration(uint32_t value, uint32_t n, int generation)
{
    if (!alignsForGeneration(generation) || n == 0 || value % n == 0)
        return value;
    return value + (n - value % n);
}

bool patchValue(uint32_t position, uint32_t value, int width)
{
    return currentArea().patchValue(position, value, width);
}
