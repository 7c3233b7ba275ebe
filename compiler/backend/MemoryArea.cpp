#include "backend/MemoryArea.h"

#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "platform/NativeFile.h"

#include <QFile>

#include <cstring>
#include <vector>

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

struct MemoryArea::SpillFile
{
    QString target;
    NativeFile file;
};

void MemoryArea::SpillFileRelease::operator()(SpillFile *spill) const
{
    delete spill;
}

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
    m_spill.reset();
    m_spilling = false;
    m_pinnedEnd = 0;
    m_windowStart = 0;
    m_spilled = 0;
    m_hugePages = false;
    m_capacity = 0;
    m_overflow = false;
    place(0, 0, m_base);
}

void MemoryArea::place(uint32_t writePosition, uint32_t length, uint32_t address)
{
    m_cursor = windowPointer(writePosition);
    m_lengthLead = length - writePosition;
    m_addressLead = address - writePosition;
    settleAppendLimit();
}

void MemoryArea::settleAppendLimit()
{
    const uint64_t blockEnd = roundDownToBlock(length()) + blockSize - 1;
    m_appendLimit = m_lengthLead == 0 ? windowPointer(qMin(m_capacity, blockEnd)) : m_cursor;
}

void MemoryArea::growTo(uint64_t newCapacity)
{
    // The image addresses 32-bit positions; it never grows past them.
    newCapacity = qMin<uint64_t>(newCapacity, uint64_t(UINT32_MAX) + 1);
    if (newCapacity <= m_capacity)
        return;
    if (m_spilling && newCapacity - m_spilled > uint64_t(m_pinnedEnd) + m_spillWindow) {
        spillOut();
        if (newCapacity <= m_capacity)
            return;
    }
    // Addresses cost nothing until their pages are populated, but moving a mapping's pages
    // costs the system dearly: the first mapping reaches far beyond what most programs
    // emit, and the region doubles beyond it, so that it is remapped seldom if ever.
    constexpr uint64_t firstMapping = uint64_t(64) << 20;
    const uint32_t writeAt = writePosition();
    const uint64_t newSize = newCapacity - m_spilled;
    if (newSize > m_image.size() && !m_image.growTo(size_t(qMax(newSize, qMax(firstMapping, 2 * uint64_t(m_image.size())))))) {
        // As for a full compile arena, the compile ends with its fatal message (the report
        // throws); the image stays as it was.
        reportMessageId(MessageId::MemoryExhausted, QByteArray(), -1, SeverityFatal);
        return;
    }
    m_cursor = windowPointer(writeAt);
    // The image is written front to back up to its capacity. Its first megabytes take small
    // pages, faulted in as one per growth step; past them the image takes huge pages, a fault
    // each instead of a call per block: a program that emits that much fills them, and by
    // then the compile's records it is made from have largely gone back, so that the last
    // huge page's unwritten part does not raise the compile's peak.
    constexpr uint64_t smallPagesEnd = uint64_t(8) << 20;
    if (newSize > smallPagesEnd && !m_hugePages)
        m_hugePages = m_image.offerHugePages();
    const bool hugeFaults = m_hugePages && m_image.startsOnHugePage();
    const uint64_t populated = m_capacity - m_spilled;
    m_image.populate(size_t(populated), size_t(hugeFaults ? qMin(newSize, qMax(populated, smallPagesEnd)) : newSize));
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
    *windowPointer(at++) = byte;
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
    std::memcpy(windowPointer(at), source, n);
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
    const uint32_t available = position < length ? qMin<uint32_t>(uint32_t(width), length - position) : 0;
    uint32_t value = 0;
    int shift = 0;
    readBytes(position, available, [&](const uint8_t *bytes, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i, shift += 8)
            value |= uint32_t(bytes[i]) << shift;
    });
    return value;
}

const uint8_t *MemoryArea::bytesAt(uint32_t position, uint32_t n) const
{
    if (!contains(position, n) || !m_image.data())
        return nullptr;
    if (m_spilled == 0 || uint64_t(position) + n <= m_pinnedEnd)
        return m_image.data() + position;
    return position >= m_windowStart ? windowPointer(position) : nullptr;
}

bool MemoryArea::readBytes(uint32_t position, uint32_t n, const std::function<void(const uint8_t *, uint32_t)> &take) const
{
    if (!contains(position, n))
        return false;
    if (n == 0)
        return true;
    const uint64_t end = uint64_t(position) + n;
    if (const uint8_t *bytes = bytesAt(position, n)) {
        take(bytes, n);
        return true;
    }
    uint64_t at = position;
    if (at < m_pinnedEnd) {
        take(m_image.data() + at, uint32_t(m_pinnedEnd - at));
        at = m_pinnedEnd;
    }
    if (at < m_windowStart && at < end) {
        // Read back in pieces: the buffer is reused, so that a long run costs no memory of its own.
        constexpr uint32_t piece = 64 * 1024;
        std::vector<uint8_t> buffer(size_t(qMin<uint64_t>(piece, qMin<uint64_t>(end, m_windowStart) - at)));
        while (at < m_windowStart && at < end) {
            const uint32_t step = uint32_t(qMin<uint64_t>(buffer.size(), qMin<uint64_t>(end, m_windowStart) - at));
            if (m_spill->file.readAt(buffer.data(), step, qint64(at - m_pinnedEnd)) != step) {
                spillFailed();
                return false;
            }
            take(buffer.data(), step);
            at += step;
        }
    }
    if (at < end)
        take(windowPointer(at), uint32_t(end - at));
    return true;
}

void MemoryArea::startSpilling(const QString &path, uint32_t window, uint32_t keep)
{
    if (m_spilling || m_spilled > 0)
        return;
    m_spilling = true;
    m_spill.reset(new SpillFile);
    m_spill->target = path;
    m_spillWindow = window;
    m_spillKeep = keep;
    m_pinnedEnd = qMax(writePosition(), length());
    m_windowStart = m_pinnedEnd;
}

void MemoryArea::spillOut()
{
    // Only committed bytes go, and the last `keep` of them stay: the code just emitted is
    // patched where it lies.
    const uint32_t committedEnd = qMin(writePosition(), length());
    if (committedEnd < m_windowStart + m_spillKeep)
        return;
    const uint32_t n = committedEnd - m_spillKeep - m_windowStart;
    if (n == 0)
        return;
    if (!m_spill->file.isOpen() && !m_spill->file.openUnnamedBeside(m_spill->target)) {
        m_spilling = false;
        return;
    }
    uint8_t *window = m_image.data() + m_pinnedEnd;
    if (m_spill->file.writeAt(window, n, m_spilled) != n) {
        // The bytes written so far stay readable there; these stay here, and the image grows.
        m_spilling = false;
        return;
    }
    const uint32_t held = qMax(writePosition(), length()) - m_windowStart;
    std::memmove(window, window + n, held - n);
    const uint32_t writeAt = writePosition();
    m_spilled += n;
    m_windowStart += n;
    // The memory the spilled bytes took serves the positions beyond the capacity.
    m_capacity += n;
    m_cursor = windowPointer(writeAt);
    settleAppendLimit();
}

void MemoryArea::patchOutsideWindow(uint32_t position, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        const uint32_t at = position + uint32_t(i);
        const uint8_t byte = uint8_t(value >> (8 * i));
        if (at < m_pinnedEnd || m_spilled == 0)
            m_image.data()[at] = byte;
        else if (at >= m_windowStart)
            *windowPointer(at) = byte;
        else if (m_spill->file.writeAt(&byte, 1, qint64(at - m_pinnedEnd)) != 1)
            return spillFailed();
    }
}

void MemoryArea::spillFailed() const
{
    reportMessageId(MessageId::CannotWriteDestination, QFile::encodeName(m_spill->target), -1, SeverityFatal);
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
