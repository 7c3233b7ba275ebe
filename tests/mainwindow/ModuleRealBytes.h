#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

// A REAL as the module holds it in memory: the eight bytes of an IEEE double, low byte first.
inline QByteArray realBytes(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}
