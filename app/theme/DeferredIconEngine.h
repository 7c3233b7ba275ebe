#pragma once

#include <QIconEngine>
#include <QPixmap>
#include <QVector>

// An icon of image files of known sizes, each read when a size it is the best match for is
// first asked for: a tool bar of 24-pixel icons never reads their 16-pixel images, which only
// menus show. Picks, scales and derives the disabled and selected looks exactly as an icon
// given all its images at once would.
class DeferredIconEngine : public QIconEngine
{
public:
    struct File
    {
        QString path;
        QSize size;
    };
    // The files in the order an icon would have been given them; each file holds one image
    // of its size, for the normal mode and the off state.
    explicit DeferredIconEngine(const QVector<File> &files);

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
    QString key() const override;
    QIconEngine *clone() const override;

private:
    struct Entry
    {
        QString path;
        QSize size;
        QPixmap pixmap;
        bool read = false;
    };
    Entry *bestMatch(const QSize &size);

    QVector<Entry> m_entries;
};
