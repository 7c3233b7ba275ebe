/*
 * Appends numbers least significant byte first, pads the image and overwrites fields written
 * earlier, in the same byte order as the appends.
 */
#include "runfile/ByteWriter.h"

#include "platform/PagePopulation.h"

void ByteWriter::reserve(uint32_t size, uint32_t filled)
{
    m_bytes.reserve(int(size));
    populateBlock(m_bytes.data(), filled < size ? filled : size);
}

void ByteWriter::u16(uint16_t value)
{
    const char bytes[2] = {char(value), char(value >> 8)};
    m_bytes.append(bytes, 2);
}

void ByteWriter::u32(uint32_t value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    m_bytes.append(bytes, 4);
}

// At position 13 a multiple of 4 adds three zeros and ends at 16. The multiple must not be zero,
// since it divides.
void ByteWriter::alignTo(uint32_t multiple)
{
    while (position() % multiple != 0)
        u8(0);
}

void ByteWriter::padTo(uint32_t target, uint8_t value)
{
    // A target already passed adds nothing; without the test the unsigned difference would wrap.
    if (target > position())
        fill(target - position(), value);
}

void ByteWriter::patchU16(uint32_t at, uint16_t value)
{
    patchU8(at, static_cast<uint8_t>(value));
    patchU8(at + 1, static_cast<uint8_t>(value >> 8));
}

void ByteWriter::patchU32(uint32_t at, uint32_t value)
{
    patchU16(at, static_cast<uint16_t>(value));
    patchU16(at + 2, static_cast<uint16_t>(value >> 16));
}
