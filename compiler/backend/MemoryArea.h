#pragma once

#include "GrowableRegion.h"

#include <QString>
#include <cstdint>

// The growing image of one target flash region and the address of its first byte.
// Bytes are appended (and committed) or overwritten in place; nothing is ever written
// outside the image, and a patch outside the committed bytes is refused.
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

    MemoryArea(Type type, uint32_t defaultBase, uint32_t defaultEnd);

    Type type() const { return m_type; }
    uint32_t base() const { return m_base; }
    uint32_t end() const { return m_end; }
    uint32_t writePosition() const { return m_writePosition; }
    uint32_t length() const { return m_length; }
    uint32_t currentAddress() const { return m_currentAddress; }
    void setCurrentAddress(uint32_t address) { m_currentAddress = address; }
    bool overflow() const { return m_overflow; }
    void setOverflow() { m_overflow = true; }
    uint32_t lowestAddress() const { return m_lowestAddress; }
    uint32_t highestAddress() const { return m_highestAddress; }
    uint32_t capacity() const { return uint32_t(m_capacity); }
    const uint8_t *data() const { return m_image.data(); }

    void setDefaults();
    // An area without bytes yet also moves its current address to the new base.
    void setBase(uint32_t address);
    void setLimit(uint32_t address) { m_end = address; }
    void reset();
    void rewind();

    void emitByte(EmitFlag flag, uint8_t byte);
    // Appends the low `width` (up to 8) bytes of the value little-endian, growing the image at
    // the same bytes as `width` single appended bytes would.
    void appendValue(uint64_t value, int width);
    // Generations 3 to 5 keep the next byte's address a multiple of 4.
    void emitByteAligned(EmitFlag flag, uint8_t byte, int generation);
    // n = 0 takes the length of the zero-terminated source.
    uint32_t appendBytes(EmitFlag flag, const uint8_t *source, uint32_t n);
    void appendFill(uint32_t n, uint8_t byte);

    bool contains(uint32_t position, uint32_t width) const;
    // Writes the low `width` (1..4) bytes little-endian at a committed position and returns
    // to the end of the committed bytes; false (and nothing written) outside them.
    bool patchValue(uint32_t position, uint32_t value, int width);
    // Bytes outside the committed ones read as 0; a width above 4 gives 0.
    uint32_t readValue(uint32_t position, int width) const;

    bool checkLimit();
    void alignCurrentAddress(uint32_t n);
    void trackRange();
    // The message of an overflow: its id (0 when this area reports none) and extra text.
    int overflowMessageId() const;
    QString overflowText() const;

private:
    void growTo(uint64_t newCapacity);

    Type m_type;
    uint32_t m_defaultBase;
    uint32_t m_defaultEnd;
    GrowableRegion m_image;
    uint64_t m_capacity = 0; // positions below it can be written
    uint32_t m_writePosition = 0;
    uint32_t m_length = 0;
    uint32_t m_currentAddress = 0;
    uint32_t m_base = 0;
    uint32_t m_end = 0;
    bool m_overflow = false;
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
};

MemoryAreas &memoryAreas();
void initMemoryAreas();
void rewindMemoryAreas();
MemoryArea &memoryArea(int type);
MemoryArea &selectMemoryArea(int type);
MemoryArea &currentArea();
int currentAreaType();

uint32_t alignTo4(uint32_t value, int generation);
uint32_t alignUpForGeneration(uint32_t value, uint32_t n, int generation);

// Appends the low `width` (up to 8) bytes of the value little-endian to the current area.
void appendValue(uint64_t value, int width);
bool patchValue(uint32_t position, uint32_t value, int width);
