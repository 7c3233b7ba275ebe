#pragma once

#include "views/FlashSectorGroup.h"

#include <QDateTime>
#include <QWidget>

class FlashSectorMap;
class QLabel;
class QPushButton;
class QScrollArea;

// The "Flash sectors" panel: a status line with the Refresh button above the sector map and
// the colour legend below it. It holds no module logic; the main window fills it.
class OrvanViewFlashSectors : public QWidget
{
    Q_OBJECT
public:
    explicit OrvanViewFlashSectors(QWidget *parent = nullptr);

    void setSectorStates(const QVector<FlashSectorGroup> &groups, const QDateTime &readTime);
    void clear(const QString &text);
    void setRefreshEnabled(bool enabled);
    static QString summaryText(const QVector<FlashSectorGroup> &groups, const QDateTime &readTime);
    // Rebuilds the legend in the colours of the current theme.
    void legendText();

signals:
    void signalSectorClicked(uint offset, uint size);
    void signalRefreshRequested();

private:
    QLabel *m_statusLabel;
    QPushButton *m_refreshButton;
    QScrollArea *m_scrollArea;
    FlashSectorMap *m_map;
    QLabel *m_legendLabel;
};
