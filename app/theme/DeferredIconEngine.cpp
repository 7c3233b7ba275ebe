/*
 * Keeps a list of image files with their stated sizes and loads a file only when pixmap picks it.
 * bestMatch chooses an entry by area, pixmap reads and caches it, shrinks it if needed and derives
 * the look for other modes, and paint draws the result. actualSize and availableSizes answer from
 * the stated sizes without reading a file. An entry whose file cannot be read is removed for good,
 * so later answers leave it out.
 */
#include "app/theme/DeferredIconEngine.h"

#include "app/theme/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

int area(const QSize &size)
{
    return size.width() * size.height();
}

// The smallest image at least as large as asked for, or else the largest.
bool betterMatch(const QSize &wanted, const QSize &candidate, const QSize &best)
{
    // With images of 16 and 24 pixels, a wish for 20 compares areas 256 and 576 with 400: the
    // smaller falls short, so 24 wins. A wish for 16 is met by 256, so 16 stays. On equal areas
    // the candidate wins, so the later entry is taken.
    const int asked = area(wanted);
    const int a = area(candidate);
    const int b = area(best);
    const int chosen = qMin(a, b) >= asked ? qMin(a, b) : qMax(a, b);
    return chosen == a;
}

qreal paintDevicePixelRatio()
{
    return qApp->testAttribute(Qt::AA_UseHighDpiPixmaps) ? qApp->devicePixelRatio() : qreal(1.0);
}

} // namespace

DeferredIconEngine::DeferredIconEngine(const QVector<File> &files)
{
    m_entries.reserve(files.size());
    for (const File &file : files)
        m_entries.append(Entry{file.path, file.size, QPixmap(), false});
}

// The pointer leads into m_entries and is void once an entry is erased. It is null only when no
// entry is left.
DeferredIconEngine::Entry *DeferredIconEngine::bestMatch(const QSize &size)
{
    Entry *best = nullptr;
    for (Entry &entry : m_entries) {
        if (!best || betterMatch(size, entry.size, best->size))
            best = &entry;
    }
    return best;
}

QPixmap DeferredIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    Entry *entry = bestMatch(size);
    while (entry) {
        if (!entry->read) {
            entry->pixmap = Theme::loadPixmap(entry->path);
            entry->read = true;
        }
        if (!entry->pixmap.isNull())
            break;
        // An image that cannot be read leaves the others to choose from.
        m_entries.erase(m_entries.begin() + (entry - m_entries.data()));
        // The erase has made the old pointer invalid, so the choice is made anew. Each failure
        // shortens the list, which ends the loop.
        entry = bestMatch(size);
    }
    if (!entry)
        return QPixmap();
    QPixmap result = entry->pixmap;
    QSize fitted = result.size();
    // Images are only made smaller: 24 pixels asked for at 16 are scaled down, asked for at 32
    // they stay 24.
    if (fitted.width() > size.width() || fitted.height() > size.height())
        fitted.scale(size, Qt::KeepAspectRatio);
    if (result.size() != fitted)
        result = result.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (mode != QIcon::Normal) {
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, result, &option);
        if (!generated.isNull())
            result = generated;
    }
    return result;
}

QSize DeferredIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    const Entry *entry = bestMatch(size);
    if (!entry || entry->size.isNull())
        return QSize();
    QSize actual = entry->size;
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

void DeferredIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // The pixmap is asked for in device pixels, then drawn to fill the rectangle in logical ones.
    painter->drawPixmap(rect, pixmap(rect.size() * paintDevicePixelRatio(), mode, state));
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) const
{
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off)
        return sizes;
    for (const Entry &entry : m_entries) {
        if (!entry.size.isEmpty())
            sizes.append(entry.size);
    }
    return sizes;
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("DeferredIconEngine");
}

QIconEngine *DeferredIconEngine::clone() const
{
    // The copy takes along the images read so far, so it does not load them again.
    return new DeferredIconEngine(*this);
}
