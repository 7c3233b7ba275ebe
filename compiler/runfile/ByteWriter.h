#pragma once

#include <QByteArray>
#include <cstdint>

// Little-endian building of file images.
class ByteWriter
{
public:
    uint32_t position() const { return static_cast<uint32_t>(m_bytes.size()); }
    const QByteArray &bytes() const { return m_bytes; }
    // Room for size bytes, so that a large image is not copied while it grows; the first
    // `filled` bytes of the room are sure to be written: their pages come in one call instead
    // of a fault each.
    void reserve(uint32_t size, uint32_t filled);
    // Empties the image and keeps the room reserved for it.
    void clear() { m_bytes.resize(0); }

    void u8(uint8_t value) { m_bytes.append(static_cast<char>(value)); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void raw(const QByteArray &bytes) { m_bytes.append(bytes); }
    void raw(const uint8_t *bytes, uint32_t n) { m_bytes.append(reinterpret_cast<const char *>(bytes), int(n)); }
    void fill(uint32_t count, uint8_t value) { m_bytes.append(int(count), static_cast<char>(value)); }
    void alignTo(uint32_t multiple);
    void padTo(uint32_t position, uint8_t value = 0);

    void patchU8(uint32_t at, uint8_t value) { m_bytes[int(at)] = static_cast<char>(value); }
    void patchU16(uint32_t at, uint16_t value);
    void patchU32(uint32_t at, uint32_t value);

private:
    QByteArray m_bytes;
};
