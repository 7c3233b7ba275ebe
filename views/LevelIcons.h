#pragma once

#include <QIcon>

// The style's warning and error icons, looked up when first needed: the lookup in the desktop's
// icon theme is a noticeable part of the window's start, and most logs never show either.
class LevelIcons
{
public:
    // level 1 is a warning, 2 an error; any other level has no icon.
    const QIcon &icon(int level);

private:
    QIcon m_icons[2];
    bool m_lookedUp[2] = {false, false};
};
