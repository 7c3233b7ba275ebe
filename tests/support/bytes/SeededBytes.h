#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// Bytes that look random but are the same for a seed on every run.
inline QByteArray seededBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random.generate());
    return bytes;
}
