/*
 * Decodes fixed-width numbers byte by byte, so neither the host's byte order nor the alignment of
 * the offset matters. ByteView answers a read outside its range with false and leaves the output
 * as it was. ByteCursor builds on that: it moves on only after a successful read and keeps a
 * failure, so a caller can read a whole record and ask ok() once at the end.
 */
#include "runfile/ByteView.h"

bool ByteView::u8(uint64_t offset, uint8_t &value) const
{
    if (!contains(offset, 1))
        return false;
    value = m_data[offset];
    return true;
}

bool ByteView::u16(uint64_t offset, uint16_t &value) const
{
    if (!contains(offset, 2))
        return false;
    value = static_cast<uint16_t>(m_data[offset] | (m_data[offset + 1] << 8));
    return true;
}

bool ByteView::i16(uint64_t offset, int16_t &value) const
{
    uint16_t raw = 0;
    if (!u16(offset, raw))
        return false;
    value = static_cast<int16_t>(raw);
    return true;
}

bool ByteView::u32(uint64_t offset, uint32_t &value) const
{
    if (!contains(offset, 4))
        return false;
    // Each byte is widened to 32 bits unsigned before its shift: as an int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    value = static_cast<uint32_t>(m_data[offset]) | (static_cast<uint32_t>(m_data[offset + 1]) << 8) | (static_cast<uint32_t>(m_data[offset + 2]) << 16) | (static_cast<uint32_t>(m_data[offset + 3]) << 24);
    return true;
}

uint8_t ByteCursor::u8()
{
    uint8_t value = 0;
    if (!m_ok || !m_view.u8(m_position, value)) {
        m_ok = false;
        return 0;
    }
    m_position += 1;
    return value;
}

uint16_t ByteCursor::u16()
{
    uint16_t value = 0;
    if (!m_ok || !m_view.u16(m_position, value)) {
        m_ok = false;
        return 0;
    }
    m_position += 2;
    return value;
}

uint32_t ByteCursor::u32()
{
    uint32_t value = 0;
    if (!m_ok || !m_view.u32(m_position, value)) {
        m_ok = false;
        return 0;
    }
    m_position += 4;
    return value;
}

uint32_t ByteCursor::bigEndian(int width)
{
    const uint8_t *data = m_ok ? m_view.at(m_position, uint64_t(width)) : nullptr;
    if (!data) {
        m_ok = false;
        return 0;
    }
    uint32_t value = 0;
    // The bytes 01 02 03 with width 3 give 0x010203.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | data[i];
    m_position += uint64_t(width);
    return value;
}

QByteArray ByteCursor::bytes(uint64_t count)
{
    const uint8_t *data = m_ok ? m_view.at(m_position, count) : nullptr;
    if (!data) {
        m_ok = false;
        return QByteArray();
    }
    m_position += count;
    return QByteArray(reinterpret_cast<const char *>(data), int(count));
}
