#pragma once

#include <QtAlgorithms>
#include <QtEndian>

// Where the blanks (spaces and TABs) from at on end. Eight bytes are looked at together while
// they lie before limit; the bytes from at on must hold a byte that is no blank.
inline const unsigned char *skipBlanks(const unsigned char *at, const unsigned char *limit)
{
    constexpr quint64 spaces = 0x2020202020202020ull;
    while (limit - at >= 8) {
        const quint64 other = qFromLittleEndian<quint64>(at) ^ spaces;
        if (other == 0) {
            at += 8;
            continue;
        }
        at += qCountTrailingZeroBits(other) / 8;
        if (*at != '\t')
            return at;
        ++at;
    }
    while (*at == ' ' || *at == '\t')
        ++at;
    return at;
}

// The first byte from at on for which in is false, four bytes for every branch back (for long
// runs); the bytes from at on must hold one.
template <typename In>
inline const unsigned char *skipWhile(const unsigned char *at, In in)
{
    for (;; at += 4) {
        if (!in(at[0]))
            return at;
        if (!in(at[1]))
            return at + 1;
        if (!in(at[2]))
            return at + 2;
        if (!in(at[3]))
            return at + 3;
    }
}
