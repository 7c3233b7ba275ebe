/*
 * Shows sector states handed in from outside and passes user actions back out as signals. The
 * constructor wires the map and the button to signals of the same meaning, then puts the panel
 * into its empty state through clear. After that setSectorStates and clear each replace the map's
 * content and the status text together, so the two agree.
 */
#include "views/OrvanViewFlashSectors.h"

#include "app/theme/Theme.h"
#include "views/FlashSectorMap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

OrvanViewFlashSectors::OrvanViewFlashSectors(QWidget *parent)
    : QWidget(parent)
    , m_statusLabel(new QLabel(this))
    , m_refreshButton(new QPushButton(tr("Refresh"), this))
    , m_scrollArea(new QScrollArea(this))
    , m_map(new FlashSectorMap)
    , m_legendLabel(new QLabel(this))
{
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setToolTip(tr("Read the flash sector states from the orvan module"));
    // The scroll area takes ownership of the map, which was created without a parent for this
    // reason.
    m_scrollArea->setWidget(m_map);
    m_scrollArea->setWidgetResizable(true);
    m_legendLabel->setObjectName(QStringLiteral("legendLabel"));
    m_legendLabel->setTextFormat(Qt::RichText);

    auto *top = new QHBoxLayout;
    top->addWidget(m_statusLabel, 1);
    top->addWidget(m_refreshButton, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_scrollArea, 1);
    layout->addWidget(m_legendLabel, 0);

    legendText();
    connect(m_map, &FlashSectorMap::signalSectorClicked, this, &OrvanViewFlashSectors::signalSectorClicked);
    connect(m_refreshButton, &QPushButton::clicked, this, &OrvanViewFlashSectors::signalRefreshRequested);
    clear(tr("No flash information available."));
}

void OrvanViewFlashSectors::setSectorStates(const QVector<FlashSectorGroup> &groups, const QDateTime &readTime)
{
    m_map->setSectorGroups(groups);
    m_statusLabel->setText(summaryText(groups, readTime));
}

void OrvanViewFlashSectors::clear(const QString &text)
{
    // An empty list removes the earlier sectors; otherwise they would stay on show beside a text
    // that no longer fits them.
    m_map->setSectorGroups({});
    m_statusLabel->setText(text);
}

void OrvanViewFlashSectors::setRefreshEnabled(bool enabled)
{
    m_refreshButton->setEnabled(enabled);
}

QString OrvanViewFlashSectors::summaryText(const QVector<FlashSectorGroup> &groups, const QDateTime &readTime)
{
    int sectors = 0;
    int erased = 0;
    int used = 0;
    quint32 sectorSize = 0;
    for (const FlashSectorGroup &group : groups) {
        for (const FlashSector &sector : group.sectors) {
            ++sectors;
            // The comparison adds 0 or 1. A sector in a further state raises only the total: 8
            // sectors with 5 erased and 2 not erased read "8 sectors, 5 erased, 2 used".
            erased += sector.state == FlashSector::Erased;
            used += sector.state == FlashSector::NotErased;
            // The first size other than 0 is quoted for the whole list; 4096 bytes come out as 4
            // KByte.
            if (!sectorSize)
                sectorSize = sector.size;
        }
    }
    QString text = tr("%1 sectors, %2 erased, %3 used").arg(sectors).arg(erased).arg(used);
    if (sectorSize)
        text += QStringLiteral("  -  ") + tr("sector size %1 KByte").arg(sectorSize / 1024);
    // An invalid time simply leaves this part out.
    if (readTime.isValid())
        text += QStringLiteral("  -  ") + tr("status of %1").arg(readTime.toString(QStringLiteral("hh:mm:ss")));
    return text;
}

void OrvanViewFlashSectors::legendText()
{
    // The colours are written into the text as names, so a theme change shows only after another
    // call.
    m_legendLabel->setText(
        QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;</span> %4 &nbsp;&nbsp;"
                       "<span style=\"background-color:%2\">&nbsp;&nbsp;&nbsp;</span> %5 &nbsp;&nbsp;"
                       "<span style=\"background-color:%3\">&nbsp;&nbsp;&nbsp;</span> %6")
            .arg(Theme::sectorErasedColor().name(), Theme::sectorNotErasedColor().name(),
                 Theme::sectorUnknownColor().name(), tr("erased"), tr("not erased"), tr("unknown")));
}
