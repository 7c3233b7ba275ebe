#pragma once

#include <QtGlobal>

// One flash sector of the connected module, as the sector map draws it.
struct FlashSector
{
    enum State {
        Unknown = 0,
        Erased = 1,
        NotErased = 2
    };

    int number = 0;     // counted from 0 within its area
    quint32 offset = 0; // from the start of its area
    quint32 size = 0;
    bool openable = false; // lies in the separate data flash, which the flash memory view can show
    int state = Unknown;
};
