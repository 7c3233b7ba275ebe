#pragma once

#include "platform/GrowableRegion.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

// Writes the low `width` (1 to 4) bytes of the value little-endian at `field`.
inline void storeLittleEndian(uint8_t *field, uint32_t value, int width)
{
    Q_ASSERT(width >= 1 && width <= 4);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Most fields are addresses: a whole word goes in as one store.
    if (width == 4) {
        std::memcpy(field, &value, 4);
        return;
    }
#endif
    switch (width) {
    case 4:
        field[3] = uint8_t(value >> 24);
        Q_FALLTHROUGH();
    case 3:
        field[2] = uint8_t(value >> 16);
        Q_FALLTHROUGH();
    case 2:
        field[1] = uint8_t(value >> 8);
        Q_FALLTHROUGH();
    default:
        field[0] = uint8_t(value);
        break;
    }
}

// The growing image of one target flash region and the address of its first byte.
// Bytes are appended (and committed) or overwritten in place; nothing is ever written
// outside the image, and a patch outside the committed bytes is refused.
//
// An area that spills (see startSpilling) keeps in memory only the bytes it held when it
// started to and a window of the last ones appended; the bytes between lie in a file of its
// own, where patches and reads reach them as well.
class MemoryArea
{
public:
    enum Type : uint8_t {
        Standard = 0,
        Internal = 1,
        Spi = 3
    };
    enum EmitFlag {
        Append = 0,
        Overwrite = 1
    };
    static constexpr uint32_t blockSize = 65536;

    // Constant: the areas are ready before any static initialiser could reach them.
    constexpr MemoryArea(Type type, uint32_t defaultBase, uint32_t defaultEnd)
        : m_type(type)
        , m_defaultBase(defaultBase)
        , m_defaultEnd(defaultEnd)
        , m_addressLead(defaultBase)
        , m_base(defaultBase)
        , m_end(defaultEnd)
    {
    }

    Type type() const { return m_type; }
    uint32_t base() const { return m_base; }
    uint32_t end() const { return m_end; }
    uint32_t writePosition() const { return uint32_t(m_cursor - m_image.data()) + m_spilled; }
    uint32_t length() const { return writePosition() + m_lengthLead; }
    uint32_t currentAddress() const { return writePosition() + m_addressLead; }
    void setCurrentAddress(uint32_t address) { m_addressLead = address - writePosition(); }
    bool overflow() const { return m_overflow; }
    void setOverflow() { m_overflow = true; }
    uint32_t lowestAddress() const { return m_lowestAddress; }
    uint32_t highestAddress() const { return m_highestAddress; }
    uint32_t capacity() const { return uint32_t(m_capacity); }
    // The image's first bytes: every committed one until the area spills, then those it held
    // when it started to.
    const uint8_t *data() const { return m_image.data(); }
    // The committed bytes [position, position + n) where they lie in memory as one piece; null
    // where they do not (outside the image, or spilled in part).
    const uint8_t *bytesAt(uint32_t position, uint32_t n) const;
    // Hands the committed bytes [position, position + n) over in pieces, in order, those that
    // lie in the spill file read back through a buffer of bounded size; false (and the compile's
    // fatal message) where the file cannot be read, or where they are not all committed.
    bool readBytes(uint32_t position, uint32_t n, const std::function<void(const uint8_t *, uint32_t)> &take) const;

    // From now on, committed bytes more than `keep` behind the end go out to a file without a
    // name beside `path` (the output they are bound for) whenever the window of bytes appended
    // since would pass `window`, so that the image in memory stays bounded however much code
    // follows. Where no such file can be made or written, the image stays in memory whole. A
    // failure to reach the file later ends the compile with a message naming `path`.
    // The window's pages serve again after each spill; code generation starts while nearly
    // every routine's records are still there, so each page of window adds to the compile's
    // peak, and its first write costs a fresh page.
    static constexpr uint32_t spillWindow = 256u << 10;
    static constexpr uint32_t spillKeep = blockSize;
    void startSpilling(const QString &path, uint32_t window = spillWindow, uint32_t keep = spillKeep);
    // How many bytes lie in the spill file.
    uint32_t spilledBytes() const { return m_spilled; }

    void setDefaults();
    // An area without bytes yet also moves its current address to the new base.
    void setBase(uint32_t address);
    void setLimit(uint32_t address) { m_end = address; }
    void reset();
    void rewind();

    // Inline: code generation emits nearly every byte through these two.
    void emitByte(EmitFlag flag, uint8_t byte)
    {
        if (flag == Append && appendsInPlace(1)) {
            *m_cursor = byte;
            commitAppended(1);
        } else {
            emitByteGrowing(flag, byte);
        }
    }
    // Appends the low `width` (up to 8) bytes of the value little-endian, growing the image at
    // the same bytes as `width` single appended bytes would.
    void appendValue(uint64_t value, int width)
    {
        Q_ASSERT(width >= 0 && width <= 8);
        if (appendsInPlace(8)) {
            // All eight bytes are stored at once; those behind the first `width` lie past the
            // committed ones, where nothing reads them before they are written again.
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
            value = __builtin_bswap64(value);
#endif
            std::memcpy(m_cursor, &value, 8);
            commitAppended(uint32_t(width));
        } else {
            appendValueGrowing(value, width);
        }
    }
    // Generations 3 to 5 keep the next byte's address a multiple of 4.
    void emitByteAligned(EmitFlag flag, uint8_t byte, int generation);
    // n = 0 takes the length of the zero-terminated source.
    uint32_t appendBytes(EmitFlag flag, const uint8_t *source, uint32_t n)
    {
        if (flag == Append && n != 0 && appendsInPlace(n)) {
            std::memcpy(m_cursor, source, n);
            commitAppended(n);
            return n;
        }
        return appendBytesGrowing(flag, source, n);
    }
    // Appends n (at least 1) bytes and returns where they went, so that the caller completes
    // them in place; null when they were not appended.
    uint8_t *appendBytesAt(const uint8_t *source, uint32_t n)
    {
        // The bytes end at the write position: a spill while they went in moved the window.
        return n != 0 && appendBytes(Append, source, n) == n ? m_cursor - n : nullptr;
    }
    // As appendBytesAt, from a source readable up to n rounded up to a whole `chunk`: the
    // bytes go in as whole chunks, and those behind the first n lie past the committed ones,
    // where nothing reads them before they are written again.
    static constexpr uint32_t chunk = 32;
    uint8_t *appendPaddedBytesAt(const uint8_t *source, uint32_t n)
    {
        if (uint8_t *target = appendPaddedBytesInPlace(source, n))
            return target;
        return appendBytesAt(source, n);
    }
    // As appendPaddedBytesAt where the image need not grow; else null, and nothing appended.
    // Without a call, so that a caller's usual case saves no registers.
    uint8_t *appendPaddedBytesInPlace(const uint8_t *source, uint32_t n)
    {
        if (n == 0 || !appendsInPlace((n + chunk - 1) / chunk * chunk))
            return nullptr;
        uint8_t *target = m_cursor;
        // Most records fit one chunk: it goes in without a turn of the loop.
        std::memcpy(target, source, chunk);
        for (uint32_t at = chunk; at < n; at += chunk)
            std::memcpy(target + at, source + at, chunk);
        commitAppended(n);
        return target;
    }
    // As appendPaddedBytesInPlace for n of 1 to one chunk.
    Q_ALWAYS_INLINE uint8_t *appendChunkInPlace(const uint8_t *source, uint32_t n)
    {
        Q_ASSERT(n >= 1 && n <= chunk);
        if (!appendsInPlace(chunk))
            return nullptr;
        uint8_t *target = m_cursor;
        std::memcpy(target, source, chunk);
        commitAppended(n);
        return target;
    }
    void appendFill(uint32_t n, uint8_t byte);

    bool contains(uint32_t position, uint32_t width) const
    {
        return uint64_t(position) + width <= length();
    }
    // Writes the low `width` (1..4) bytes little-endian at a committed position and returns
    // to the end of the committed bytes; false (and nothing written) outside them.
    // Inline: every instruction's length field is patched through it.
    bool patchValue(uint32_t position, uint32_t value, int width)
    {
        if (width < 1 || width > 4 || !contains(position, uint32_t(width)))
            return false;
        if (Q_LIKELY(position >= m_windowStart))
            storeLittleEndian(m_image.data() + (position - m_spilled), value, width);
        else
            patchOutsideWindow(position, value, width);
        m_addressLead = m_base;
        return true;
    }
    // Bytes outside the committed ones read as 0; a width above 4 gives 0.
    uint32_t readValue(uint32_t position, int width) const;

    bool checkLimit();
    void alignCurrentAddress(uint32_t n);
    void trackRange();
    // The message of an overflow: its id (0 when this area reports none) and extra text.
    int overflowMessageId() const;
    QString overflowText() const;

private:
    // True where `reach` bytes fit behind the committed ones, which end the written ones, and
    // the next `reach` appended bytes complete no block (where single bytes grow the image).
    bool appendsInPlace(uint32_t reach) const
    {
        return reach <= size_t(m_appendLimit - m_cursor);
    }
    // Appends in place keep the length inside its block, so that the limit changes only where
    // the image grows, is overwritten or is rewound.
    void settleAppendLimit();
    // The length and the current address move with the write position.
    void commitAppended(uint32_t n)
    {
        m_cursor += n;
    }
    void place(uint32_t writePosition, uint32_t length, uint32_t address);
    void emitByteGrowing(EmitFlag flag, uint8_t byte);
    void appendValueGrowing(uint64_t value, int width);
    uint32_t appendBytesGrowing(EmitFlag flag, const uint8_t *source, uint32_t n);
    void growTo(uint64_t newCapacity);
    // Where in the image's memory a position of the window lies.
    uint8_t *windowPointer(uint64_t position) const
    {
        return m_image.data() + (position - m_spilled);
    }
    void spillOut();
    void patchOutsideWindow(uint32_t position, uint32_t value, int width);
    // Reports the fatal message, which ends the compile.
    void spillFailed() const;

    Type m_type;
    uint32_t m_defaultBase;
    uint32_t m_defaultEnd;
    GrowableRegion m_image;
    uint64_t m_capacity = 0;  // positions below it can be written
    bool m_hugePages = false; // the image has been offered huge pages
    // Appends move the write position alone: the length and the current address are held
    // as their distance from it.
    uint8_t *m_cursor = nullptr;      // at the write position
    uint8_t *m_appendLimit = nullptr; // the end of what appendsInPlace allows
    uint32_t m_lengthLead = 0;
    uint32_t m_addressLead = 0;
    uint32_t m_base = 0;
    uint32_t m_end = 0;
    bool m_overflow = false;
    // Spilling: the positions below m_pinnedEnd stay where they are, those from m_pinnedEnd up to
    // m_windowStart lie in the spill file (at position - m_pinnedEnd), and the window's follow
    // the pinned ones in memory, m_spilled bytes below their position.
    bool m_spilling = false;
    uint32_t m_pinnedEnd = 0;
    uint32_t m_windowStart = 0;
    uint32_t m_spilled = 0;
    uint32_t m_spillWindow = 0;
    uint32_t m_spillKeep = 0;
    // Out of line: the file's class stays out of this header, which code generation includes.
    struct SpillFile;
    struct SpillFileRelease
    {
        void operator()(SpillFile *spill) const;
    };
    std::unique_ptr<SpillFile, SpillFileRelease> m_spill;
    uint32_t m_lowestAddress = 0;
    uint32_t m_highestAddress = 0;
};

// The three areas of the compiler core; one of them receives every emitted byte.
struct MemoryAreas
{
    MemoryArea standard{MemoryArea::Standard, 0x400000, 0x800000};
    MemoryArea internal{MemoryArea::Internal, 0xFA0000, 0xFF0000};
    MemoryArea spi{MemoryArea::Spi, 0xA0000000, 0xA0200000};
    MemoryArea *current = &standard;
    // How the standard area spills its code on the way to the run file; tests narrow them.
    uint32_t spillWindow = MemoryArea::spillWindow;
    uint32_t spillKeep = MemoryArea::spillKeep;
};

namespace MemoryAreaDetail {
extern MemoryAreas instance;
}
// Inline and without a guard: code generation reaches the current area for every byte.
inline MemoryAreas &memoryAreas()
{
    return MemoryAreaDetail::instance;
}
inline MemoryArea &currentArea()
{
    return *MemoryAreaDetail::instance.current;
}
void initMemoryAreas();
void rewindMemoryAreas();
MemoryArea &memoryArea(int type);
MemoryArea &selectMemoryArea(int type);
int currentAreaType();

uint32_t alignTo4(uint32_t value, int generation);
uint32_t alignUpForGeneration(uint32_t value, uint32_t n, int generation);

// Appends the low `width` (up to 8) bytes of the value little-endian to the current area.
inline void appendValue(uint64_t value, int width)
{
    currentArea().appendValue(value, width);
}
bool patchValue(uint32_t position, uint32_t value, int width);
