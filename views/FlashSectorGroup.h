#pragma once

#include "views/FlashSector.h"

#include <QString>
#include <QVector>

// One flash area of the sector map. The part of the title before its first colon names the area.
struct FlashSectorGroup
{
    QString title;
    QVector<FlashSector> sectors;
};
