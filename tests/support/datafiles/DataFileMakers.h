#pragma once

#include <QByteArray>
#include <QtGlobal>

// Small Windows bitmap and PCM wave files, made field by field so that a test can also make
// them lie about their sizes.
namespace DataFileMakers {

inline void putLittle(QByteArray &bytes, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A bitmap with the header fields given; the pixel data starts behind the palette.
inline QByteArray bitmap(qint32 width, qint32 height, quint16 bitCount, const QByteArray &palette, const QByteArray &pixels)
{
    QByteArray bytes("BM");
    const quint32 offset = 54 + quint32(palette.size());
    putLittle(bytes, offset + quint32(pixels.size()), 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, offset, 4);
    putLittle(bytes, 40, 4);
    putLittle(bytes, quint32(width), 4);
    putLittle(bytes, quint32(height), 4);
    putLittle(bytes, 1, 2);
    putLittle(bytes, bitCount, 2);
    putLittle(bytes, 0, 4);
    putLittle(bytes, quint32(pixels.size()), 4);
    for (int i = 0; i < 4; ++i)
        putLittle(bytes, 0, 4);
    return bytes + palette + pixels;
}

inline QByteArray whiteBlackPalette()
{
    return QByteArray::fromHex("ffffff00"
                               "00000000");
}

inline QByteArray blackWhitePalette()
{
    return QByteArray::fromHex("00000000"
                               "ffffff00");
}

// A monochrome bitmap 8 pixels wide whose stored rows (bottom row first) hold one byte each,
// padded to four.
inline QByteArray monochrome8(const QByteArray &palette, const QByteArray &rowBytesBottomFirst)
{
    QByteArray pixels;
    for (char row : rowBytesBottomFirst)
        pixels += QByteArray(1, row) + QByteArray(3, '\0');
    return bitmap(8, rowBytesBottomFirst.size(), 1, palette, pixels);
}

// A wave file; `formatLength` 18 adds two bytes of format extension, `fact` a fact chunk.
inline QByteArray wave(quint16 channels, quint32 rate, quint16 bits, const QByteArray &data, quint32 formatLength = 16, bool fact = false)
{
    QByteArray body("WAVEfmt ");
    putLittle(body, formatLength, 4);
    putLittle(body, 1, 2);
    putLittle(body, channels, 2);
    putLittle(body, rate, 4);
    putLittle(body, rate * channels * bits / 8, 4);
    putLittle(body, quint16(channels * bits / 8), 2);
    putLittle(body, bits, 2);
    body += QByteArray(int(formatLength) - 16, '\0');
    if (fact) {
        body += "fact";
        putLittle(body, 4, 4);
        putLittle(body, quint32(data.size()), 4);
    }
    body += "data";
    putLittle(body, quint32(data.size()), 4);
    body += data;
    QByteArray bytes("RIFF");
    putLittle(bytes, quint32(body.size()), 4);
    return bytes + body;
}

inline QByteArray samples16(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        putLittle(bytes, quint32(quint16(qint16(value))), 2);
    return bytes;
}

} // namespace DataFileMakers
