#pragma once

#include <QByteArray>
#include <QtEndian>

// Writes a 32-bit value little-endian over the four bytes of `bytes` from `at`. Through replace(),
// not through data(): GCC cannot see that the bytes are there and warns that such a write may
// run past them.
inline void putLittleEndian32(QByteArray &bytes, int at, quint32 value)
{
    const quint32 stored = qToLittleEndian(value);
    bytes.replace(at, int(sizeof stored), reinterpret_cast<const char *>(&stored), int(sizeof stored));
}
