/*
 * Draws flash areas as blocks of square cells and finds the cell under the mouse from the same
 * geometry. No cell position is stored: the columns follow from the current width, and cellRect(),
 * hitTest(), paintEvent() and minimumMapHeight() each walk the areas from the top in the same
 * steps, so a changed distance must reach all four. New groups or a new width renew the minimum
 * height. Clicks, the cursor shape and tooltips all rely on hitTest().
 */
#include "views/FlashSectorMap.h"

#include "app/theme/Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int margin = 6;
constexpr int pitch = 17; // a 14 pixel square and a 3 pixel gap
constexpr int cellSize = 14;
constexpr int groupGap = 10;
constexpr int bottomSpace = 16;
constexpr int emptyHeight = 12;

QColor stateColour(int state)
{
    if (state == FlashSector::Erased)
        return Theme::sectorErasedColor();
    if (state == FlashSector::NotErased)
        return Theme::sectorNotErasedColor();
    // The state is a plain int, so a value outside the enum is drawn as unknown too.
    return Theme::sectorUnknownColor();
}

QString hexOffset(quint64 offset)
{
    return QStringLiteral("%1").arg(offset, 8, 16, QLatin1Char('0'));
}

} // namespace

FlashSectorMap::FlashSectorMap(QWidget *parent)
    : QWidget(parent)
{
    m_headerHeight = fontMetrics().height() + 4;
    // Without tracking, move events arrive only while a button is held, and the hand cursor would
    // not follow the mouse.
    setMouseTracking(true);
    // Room for eight columns: (148 - 9) / 17 = 8.
    setMinimumWidth(148);
}

void FlashSectorMap::setSectorGroups(const QVector<FlashSectorGroup> &groups)
{
    m_groups = groups;
    // Read again because the font may have changed since construction; the height computed next
    // depends on it.
    m_headerHeight = fontMetrics().height() + 4;
    setMinimumHeight(minimumMapHeight());
    updateGeometry();
    update();
}

int FlashSectorMap::columnCount() const
{
    const int columns = (width() - 9) / pitch;
    // At least one, because rowCount() and the cell positions divide by this number.
    return columns > 0 ? columns : 1;
}

int FlashSectorMap::rowCount(const FlashSectorGroup &group, int columns)
{
    // Rounds up: 10 sectors in 8 columns give 17 / 8 = 2 rows, and an area without sectors gives
    // 0.
    return (group.sectors.size() + columns - 1) / columns;
}

int FlashSectorMap::minimumMapHeight() const
{
    if (m_groups.isEmpty())
        return emptyHeight;
    const int columns = columnCount();
    int y = margin;
    int end = y;
    for (const FlashSectorGroup &group : m_groups) {
        // The gap goes into y only, so none is added after the last area. With a header of 20, 8
        // columns and areas of 32 and 8 sectors, the ends are 6 + 20 + 68 = 94 and 104 + 20 + 17 =
        // 141, and the result is 157.
        end = y + m_headerHeight + rowCount(group, columns) * pitch;
        y = end + groupGap;
    }
    return end + bottomSpace;
}

QRect FlashSectorMap::cellRect(int group, int index) const
{
    if (group < 0 || group >= m_groups.size() || index < 0 || index >= m_groups.at(group).sectors.size())
        return QRect();
    const int columns = columnCount();
    int y = margin;
    // Skips the areas above. With a header of 20, 8 columns and 32 sectors in the first area, cell
    // 3 of the second lies at x = 6 + 51 = 57 and y = 104 + 20 = 124.
    for (int g = 0; g < group; ++g)
        y += m_headerHeight + rowCount(m_groups.at(g), columns) * pitch + groupGap;
    y += m_headerHeight;
    return QRect(margin + (index % columns) * pitch, y + (index / columns) * pitch, cellSize, cellSize);
}

// Writes the two results only on a hit; on false they keep what the caller put there.
bool FlashSectorMap::hitTest(const QPoint &point, int *group, int *index) const
{
    const int columns = columnCount();
    int y = margin;
    for (int g = 0; g < m_groups.size(); ++g) {
        const FlashSectorGroup &sectorGroup = m_groups.at(g);
        y += m_headerHeight;
        const int block = rowCount(sectorGroup, columns) * pitch;
        if (point.y() >= y && point.y() < y + block) {
            // Has to precede the division, which rounds towards zero: x = 0 would give -6 / 17 = 0
            // and count as the first column.
            if (point.x() <= margin - 1)
                return false;
            const int column = (point.x() - margin) / pitch;
            // Right of the last column; without this check, column 8 of 8 would pass for the first
            // cell of the next row.
            if (column >= columns)
                return false;
            // Remainders 14 to 16 fall into the gap after a square.
            if ((point.y() - y) % pitch >= cellSize || (point.x() - margin) % pitch >= cellSize)
                return false;
            const int hit = column + columns * ((point.y() - y) / pitch);
            // The last row may be partly filled: with 10 sectors in 8 columns, column 5 of the
            // second row gives 13.
            if (hit < 0 || hit >= sectorGroup.sectors.size())
                return false;
            *group = g;
            *index = hit;
            return true;
        }
        y += block + groupGap;
    }
    return false;
}

void FlashSectorMap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int columns = columnCount();
    int y = margin;
    for (const FlashSectorGroup &group : qAsConst(m_groups)) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(QPoint(margin, y), QPoint(width() - 7, y + m_headerHeight - 1)),
                         Qt::AlignLeft | Qt::AlignVCenter, group.title);
        y += m_headerHeight;
        for (int i = 0; i < group.sectors.size(); ++i) {
            const QRect cell(margin + (i % columns) * pitch, y + (i / columns) * pitch, cellSize, cellSize);
            painter.fillRect(cell, stateColour(group.sectors.at(i).state));
            painter.setPen(Theme::lightColor());
            // A one-pixel outline drawn by drawRect() is a pixel larger than the size passed, so
            // 13 keeps it inside the 14-pixel cell.
            painter.drawRect(cell.x(), cell.y(), cellSize - 1, cellSize - 1);
        }
        y += rowCount(group, columns) * pitch + groupGap;
    }
}

void FlashSectorMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int height = minimumMapHeight();
    // Another width can change the number of rows. The height is set only when it differs, which
    // spares needless layout passes.
    if (height != minimumHeight())
        setMinimumHeight(height);
}

void FlashSectorMap::mousePressEvent(QMouseEvent *event)
{
    int group = 0;
    int index = 0;
    if (event->button() == Qt::LeftButton && hitTest(event->localPos().toPoint(), &group, &index)) {
        const FlashSector &sector = m_groups.at(group).sectors.at(index);
        if (sector.openable)
            emit signalSectorClicked(sector.offset, sector.size);
        // A press on a sector that cannot be opened ends here as well; only gaps and other buttons
        // reach the base class.
        return;
    }
    QWidget::mousePressEvent(event);
}

void FlashSectorMap::mouseMoveEvent(QMouseEvent *event)
{
    int group = 0;
    int index = 0;
    if (hitTest(event->localPos().toPoint(), &group, &index) && m_groups.at(group).sectors.at(index).openable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

bool FlashSectorMap::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    int group = 0;
    int index = 0;
    if (hitTest(help->pos(), &group, &index))
        QToolTip::showText(help->globalPos(), toolTipText(m_groups.at(group), m_groups.at(group).sectors.at(index)),
                           this);
    else
        QToolTip::showText(help->globalPos(), QString());
    return true;
}

QString FlashSectorMap::toolTipText(const FlashSectorGroup &group, const FlashSector &sector) const
{
    // "Data flash:  2 of 8 sectors used" becomes "Data flash".
    const QString area = group.title.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString size = sector.size > 1023 ? tr("%1 KByte").arg(sector.size / 1024) : tr("%1 Byte").arg(sector.size);
    const QString state = sector.state == FlashSector::Erased      ? tr("erased")
                          : sector.state == FlashSector::NotErased ? tr("not erased")
                                                                   : tr("unknown");
    if (!sector.openable)
        return tr("%1, sector %2\n%3\n%4").arg(area, QString::number(sector.number), size, state);
    // An empty sector ends where it starts instead of one byte before it.
    const quint64 last = sector.size ? quint64(sector.offset) + sector.size - 1 : sector.offset;
    // For offset 0x3000 and size 0x1000 the range reads 00003000 - 00003fff. Passing all texts to
    // one arg() call replaces the markers in a single pass, so a percent sign in the area's name
    // is not taken for a marker.
    return tr("%1, sector %2\nOffset 0x%3 - 0x%4\n%5\n%6\n\nClick shows this sector in the flash memory view")
        .arg(area, QString::number(sector.number), hexOffset(sector.offset), hexOffset(last), size, state);
}
