#pragma once

#include <QObject>

// Watches the desktop's appearance while the environment follows it. On this platform the
// desktop announces a new preference by changing the application palette; palettes the theme
// sets itself are not the desktop's and are passed over.
class SystemThemeWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

namespace Theme::detail {
// Whether the application palette is being set by the theme right now.
bool settingPalette();
// Re-reads the desktop's preference and reports a change through the notifier.
void checkSystemPreference();
} // namespace Theme::detail
