#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QtTest>

// The picture of a widget as the X server shows it, and the measures that tell whether it was
// painted as it should be.

inline QImage grabFromScreen(QWidget &widget)
{
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The picture of a part of a window, as the screen shows it within the window.
inline QImage grabAreaFromScreen(QWidget &window, QWidget &part)
{
    return grabFromScreen(window).copy(QRect(part.mapTo(&window, QPoint(0, 0)), part.size()));
}

// Distinct colours in the picture: a window that was not drawn is one flat colour.
inline int colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

// The share in percent of the area's pixels that have the colour.
inline int colourShare(const QImage &image, const QRect &area, const QColor &colour)
{
    int hits = 0;
    int total = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            ++total;
            hits += image.pixel(x, y) == colour.rgb();
        }
    }
    return total ? hits * 100 / total : 0;
}

// Whether a pixel of the area (within the picture) is no further from the colour than the
// tolerance in each channel.
inline bool hasColourNear(const QImage &image, const QRect &area, const QColor &wanted, int tolerance)
{
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - wanted.red()) <= tolerance && qAbs(c.green() - wanted.green()) <= tolerance
                && qAbs(c.blue() - wanted.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

// The pictures as one, side by side from the left and aligned at the top, on grey where
// they leave room.
inline QImage sideBySide(const QList<QImage> &pictures)
{
    int width = 0;
    int height = 0;
    for (const QImage &picture : pictures) {
        width += picture.width();
        height = qMax(height, picture.height());
    }
    QImage all(width, height, QImage::Format_RGB32);
    all.fill(Qt::gray);
    QPainter painter(&all);
    int x = 0;
    for (const QImage &picture : pictures) {
        painter.drawImage(x, 0, picture);
        x += picture.width();
    }
    return all;
}

// The pictures as one, each under the one before, on grey where they leave room.
inline QImage oneUnderAnother(const QList<QImage> &pictures)
{
    int width = 0;
    int height = 0;
    for (const QImage &picture : pictures) {
        width = qMax(width, picture.width());
        height += picture.height();
    }
    QImage all(width, height, QImage::Format_RGB32);
    all.fill(Qt::gray);
    QPainter painter(&all);
    int y = 0;
    for (const QImage &picture : pictures) {
        painter.drawImage(0, y, picture);
        y += picture.height();
    }
    return all;
}

// Keeps the picture under the name among the build's artefacts, for a person to look at.
inline void keepScreenshot(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(ORVAN_ARTIFACT_DIR));
    const QString path = QStringLiteral(ORVAN_ARTIFACT_DIR "/") + name;
    QVERIFY2(image.save(path), qPrintable(path));
    qInfo("screenshot kept in %s", qPrintable(path));
}
