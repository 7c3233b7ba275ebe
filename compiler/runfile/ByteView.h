#pragma once

#include <QByteArray>
#include <cstdint>

// Little-endian reads from a byte buffer where every offset is checked against its length;
// offsets and counts come from files and may be anything.
class ByteView
{
public:
    ByteView() = default;
    explicit ByteView(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uint8_t *>(bytes.constData()))
        , m_size(static_cast<uint64_t>(bytes.size()))
    { }
    ByteView(const uint8_t *data, uint64_t size)
        : m_data(data)
        , m_size(size)
    { }

    uint64_t size() const { return m_size; }
    const uint8_t *data() const { return m_data; }
    bool contains(uint64_t offset, uint64_t count) const { return offset <= m_size && count <= m_size - offset; }

    bool u8(uint64_t offset, uint8_t &value) const;
    bool u16(uint64_t offset, uint16_t &value) const;
    bool i16(uint64_t offset, int16_t &value) const;
    bool u32(uint64_t offset, uint32_t &value) const;
    const uint8_t *at(uint64_t offset, uint64_t count) const { return contains(offset, count) ? m_data + offset : nullptr; }

private:
    const uint8_t *m_data = nullptr;
    uint64_t m_size = 0;
};

// Reads little-endian fields one after the other through a view; a read past the end fails
// the cursor, gives 0 or no bytes, and so does every read after it.
class ByteCursor
{
public:
    ByteCursor(const ByteView &view, uint64_t position)
        : m_view(view)
        , m_position(position)
    { }

    bool ok() const { return m_ok; }
    uint64_t position() const { return m_position; }
    bool has(uint64_t count) const { return m_ok && m_view.contains(m_position, count); }

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    // A value of 1 to 4 bytes stored most significant byte first, as download files keep them.
    uint32_t bigEndian(int width);
    QByteArray bytes(uint64_t count);

private:
    ByteView m_view;
    uint64_t m_position;
    bool m_ok = true;
};
