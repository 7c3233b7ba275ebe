#pragma once

#include "views/FlashSectorGroup.h"

#include <QWidget>

// The flash as a grid of small squares, one per sector, area by area under the area's title,
// coloured by the sector's state. A click on a sector of the separate data flash asks for it to
// be shown; the gaps between the squares belong to no sector.
class FlashSectorMap : public QWidget
{
    Q_OBJECT
public:
    explicit FlashSectorMap(QWidget *parent = nullptr);

    void setSectorGroups(const QVector<FlashSectorGroup> &groups);
    const QVector<FlashSectorGroup> &sectorGroups() const { return m_groups; }

    int columnCount() const;
    int minimumMapHeight() const;
    // The null rectangle for a group or index that does not exist.
    QRect cellRect(int group, int index) const;
    bool hitTest(const QPoint &point, int *group, int *index) const;

signals:
    void signalSectorClicked(uint offset, uint size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    static int rowCount(const FlashSectorGroup &group, int columns);
    QString toolTipText(const FlashSectorGroup &group, const FlashSector &sector) const;

    QVector<FlashSectorGroup> m_groups;
    int m_headerHeight = 0;
};
