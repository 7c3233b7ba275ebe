#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The program's images as the image reader would give them, kept beside each image file in its
// pixels: the start shows some twenty of them, and reading those as pixels spares decoding each
// and loading every image plugin of the system for the first one.
class PreparedImage
{
public:
    // The resource holding the pixels of the image at a resource path.
    static QString resourceOf(const QString &imagePath);
    static QByteArray encode(const QImage &image);
    // A null image for anything but the bytes encode gives.
    static QImage decode(const QByteArray &bytes);
    // A null image when the image has no prepared pixels or they are damaged.
    static QImage read(const QString &imagePath);
};
