#pragma once

#include <QByteArray>
#include <QChar>
#include <QImage>
#include <QString>

// The forms in which the memory viewer shows, copies and saves a block of bytes.
namespace MemoryBlockFormats {

// The byte as its Latin-1 character when that is printable, otherwise a full stop.
QChar displayCharacter(uchar byte);

// Selection copies: "41 00 FF " from the hex column, "A.\u00ff" from the character column.
QString hexCopy(const QByteArray &bytes);
QString characterCopy(const QByteArray &bytes);

// The saved files. Hex text: lines of 16 bytes, each byte as two upper-case digits and a blank.
// ASCII/Hex: per 16 bytes "0X" and the line's address, the bytes, their characters, 77
// characters a line. Both in Windows-1252 with CR LF line ends.
QByteArray hexText(const QByteArray &bytes);
QByteArray asciiHexText(const QByteArray &bytes, quint32 startAddress);

// The bytes a monochrome picture of this size takes, each row in whole bytes; 0 when a side is
// not positive.
qint64 bitmapBytes(int width, int height);
// The picture from the block's first bitmapBytes(width, height) bytes, rows top down, bit 7
// leftmost, a set bit black; the block must hold them.
QImage monochromeImage(const QByteArray &bytes, int width, int height);

} // namespace MemoryBlockFormats
