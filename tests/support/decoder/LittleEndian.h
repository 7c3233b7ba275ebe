#pragma once

#include <QByteArray>
#include <cstdint>

// Little-endian fields of a byte string, read only where they lie wholly inside it.
namespace LittleEndian {

inline bool fits(const QByteArray &bytes, uint64_t at, uint64_t width)
{
    return at <= uint64_t(bytes.size()) && width <= uint64_t(bytes.size()) - at;
}

// The width bytes at `at`, least significant first; 0 when they do not fit.
inline uint64_t value(const QByteArray &bytes, uint64_t at, int width)
{
    if (!fits(bytes, at, uint64_t(width)))
        return 0;
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | uint8_t(bytes[int(at) + i]);
    return v;
}

inline uint32_t u32(const QByteArray &bytes, uint64_t at)
{
    return uint32_t(value(bytes, at, 4));
}

inline uint16_t u16(const QByteArray &bytes, uint64_t at)
{
    return uint16_t(value(bytes, at, 2));
}

} // namespace LittleEndian
