/*
 * Stores an image as a fixed header followed by its rows of four-byte pixels, and rebuilds it from
 * those bytes. encode and decode must agree on this layout; read finds the resource that belongs
 * to an image path and passes its bytes to decode. Whatever fails a check comes back as a null
 * image, so a caller can fall back to the image file itself.
 */
#include "app/theme/PreparedImage.h"

#include <QResource>

#include <cstring>

namespace {

// Copied to and from the bytes as it lies in memory, 16 bytes in the machine's own byte order.
// Changing a field makes stored images unreadable.
struct Header
{
    quint32 width;
    quint32 height;
    quint32 format;
    quint32 bytesPerLine;
};

// The program's images are icons, faces and a logo; nothing near this.
const quint32 maximumSide = 4096;

// These formats all take four bytes a pixel, which the row length of width times 4 relies on.
bool isStoredFormat(quint32 format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
           || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

QString PreparedImage::resourceOf(const QString &imagePath)
{
    return imagePath + QLatin1String(".pixels");
}

QByteArray PreparedImage::encode(const QImage &image)
{
    const QImage stored = isStoredFormat(image.format()) ? image : image.convertToFormat(QImage::Format_ARGB32);
    const Header header{quint32(stored.width()), quint32(stored.height()), quint32(stored.format()),
                        quint32(stored.width()) * 4};
    QByteArray bytes(reinterpret_cast<const char *>(&header), sizeof header);
    for (int y = 0; y < stored.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(stored.constScanLine(y)), int(header.bytesPerLine));
    return bytes;
}

QImage PreparedImage::decode(const QByteArray &bytes)
{
    Header header;
    if (size_t(bytes.size()) < sizeof header)
        return {};
    std::memcpy(&header, bytes.constData(), sizeof header);
    // The sides are limited before they are multiplied, so the sizes cannot overflow. The length
    // must match exactly: a 16 by 16 image needs 16 + 64 * 16 = 1040 bytes.
    if (header.width == 0 || header.height == 0 || header.width > maximumSide || header.height > maximumSide
        || !isStoredFormat(header.format) || header.bytesPerLine != header.width * 4
        || size_t(bytes.size()) != sizeof header + size_t(header.bytesPerLine) * header.height)
        return {};
    // Copied row by row: the bytes may go before the image, and a resource's bytes need not
    // lie on the boundary the image's pixels need.
    QImage image(int(header.width), int(header.height), QImage::Format(header.format));
    if (image.isNull())
        return {};
    const char *row = bytes.constData() + sizeof header;
    for (int y = 0; y < image.height(); ++y, row += header.bytesPerLine)
        std::memcpy(image.scanLine(y), row, header.bytesPerLine);
    return image;
}

QImage PreparedImage::read(const QString &imagePath)
{
    const QResource resource(resourceOf(imagePath));
    if (!resource.isValid())
        return {};
    return decode(resource.uncompressedData());
}
