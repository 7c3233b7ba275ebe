#include "views/MemoryBlockFormats.h"

#include <QTextCodec>

namespace MemoryBlockFormats {

namespace {

const int bytesPerLine = 16;
const char hexDigits[] = "0123456789ABCDEF";

void appendHexByte(QString &text, uchar byte)
{
    text += QLatin1Char(hexDigits[byte >> 4]);
    text += QLatin1Char(hexDigits[byte & 0xf]);
}

// The files are read on Windows desktops as the local 8-bit code page; name it, not the locale.
QByteArray toWindows1252(const QString &text)
{
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1252");
    return codec->fromUnicode(text);
}

} // namespace

QChar displayCharacter(uchar byte)
{
    const QChar c = QChar::fromLatin1(static_cast<char>(byte));
    return c.isPrint() ? c : QLatin1Char('.');
}

QString hexCopy(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        appendHexByte(text, static_cast<uchar>(byte));
        text += QLatin1Char(' ');
    }
    return text;
}

QString characterCopy(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text += displayCharacter(static_cast<uchar>(byte));
    return text;
}

QByteArray hexText(const QByteArray &bytes)
{
    QString text;
    for (int line = 0; line < bytes.size(); line += bytesPerLine) {
        text += hexCopy(bytes.mid(line, bytesPerLine));
        text += QLatin1String("\r\n");
    }
    return toWindows1252(text);
}

QByteArray asciiHexText(const QByteArray &bytes, quint32 startAddress)
{
    QString text;
    for (int line = 0; line < bytes.size(); line += bytesPerLine) {
        const QByteArray part = bytes.mid(line, bytesPerLine);
        const quint32 address = startAddress + static_cast<quint32>(line);
        text += QStringLiteral("0X%1  ").arg(address, 8, 16, QLatin1Char('0')).toUpper();
        text += hexCopy(part);
        text += QString(3 * (bytesPerLine - part.size()), QLatin1Char(' '));
        text += QLatin1Char(' ');
        text += characterCopy(part);
        text += QLatin1String("\r\n");
    }
    return toWindows1252(text);
}

qint64 bitmapBytes(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return (qint64(width) + 7) / 8 * height;
}

QImage monochromeImage(const QByteArray &bytes, int width, int height)
{
    const qint64 needed = bitmapBytes(width, height);
    if (needed == 0 || needed > bytes.size())
        return QImage();
    QImage image(width, height, QImage::Format_Mono);
    if (image.isNull())
        return image;
    image.setColorTable({qRgb(0xff, 0xff, 0xff), qRgb(0, 0, 0)});
    // The rows' padding to whole words goes into the file as well; fill() leaves it alone.
    memset(image.bits(), 0, static_cast<size_t>(image.sizeInBytes()));
    // 96 dots per inch, not the screen's: the file must not depend on the display it was made on.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    const int rowBytes = (width + 7) / 8;
    // Bits right of the last pixel are cleared, so that the file does not depend on them.
    const uchar lastByteMask = static_cast<uchar>(0xff << ((8 - width % 8) % 8));
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        memcpy(row, bytes.constData() + qint64(y) * rowBytes, rowBytes);
        row[rowBytes - 1] &= lastByteMask;
    }
    return image;
}

} // namespace MemoryBlockFormats
