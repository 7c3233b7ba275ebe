/*
 * Reads little-endian integers at a byte offset, each only after contains() has accepted its full
 * width; on refusal the caller's value stays untouched.
 */
#include "ByteView.h"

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
    // The same 16 bits read as signed: 0xFFFE becomes -2.
    value = static_cast<int16_t>(raw);
    return true;
}

bool ByteView::u32(uint64_t offset, uint32_t &value) const
{
    if (!contains(offset, 4))
        return false;
    // Widened before shifting, since a top byte from 0x80 up would overflow a signed int.
    value = static_cast<uint32_t>(m_data[offset]) | (static_cast<uint32_t>(m_data[offset + 1]) << 8)
          | (static_cast<uint32_t>(m_data[offset + 2]) << 16) | (static_cast<uint32_t>(m_data[offset + 3]) << 24);
    return true;
}
