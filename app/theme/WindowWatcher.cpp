/*
 * Catches Show events and passes top-level widgets on for title bar theming.
 */
#include "app/theme/WindowWatcher.h"

#include "app/theme/Theme.h"

#include <QEvent>
#include <QWidget>

bool WindowWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow())
            Theme::applyTitleBar(widget);
    }
    // The base filter returns false, so the watched object still receives its event.
    return QObject::eventFilter(watched, event);
}
