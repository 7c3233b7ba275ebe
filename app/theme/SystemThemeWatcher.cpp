/*
 * Has the desktop's preference checked again when the application palette changes, and lets the
 * event pass on.
 */
#include "app/theme/SystemThemeWatcher.h"

#include <QEvent>

bool SystemThemeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && !Theme::detail::settingPalette())
        Theme::detail::checkSystemPreference();
    return QObject::eventFilter(watched, event);
}
