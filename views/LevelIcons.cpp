/*
 * Fetches each icon from the application's style once and returns references into this object, or
 * to a shared empty icon for other levels.
 */
#include "views/LevelIcons.h"

#include <QApplication>
#include <QStyle>

const QIcon &LevelIcons::icon(int level)
{
    static const QIcon none;
    if (level != 1 && level != 2)
        return none;
    const int index = level - 1;
    if (!m_lookedUp[index]) {
        m_icons[index] = QApplication::style()->standardIcon(level == 1 ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical);
        m_lookedUp[index] = true;
    }
    return m_icons[index];
}
