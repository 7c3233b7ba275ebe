#pragma once

#include <QByteArray>

// The readable form of a golden file kept beside it: offset, 16 bytes in hex, printable text.
inline QByteArray hexDump(const QByteArray &bytes)
{
    QByteArray out;
    for (int row = 0; row < bytes.size(); row += 16) {
        const QByteArray line = bytes.mid(row, 16);
        out += QByteArray::number(row, 16).rightJustified(8, '0') + ": " + line.toHex(' ').leftJustified(48, ' ') + ' ';
        for (char c : line)
            out += (c >= 32 && c < 127) ? c : '.';
        out += '\n';
    }
    return out;
}
