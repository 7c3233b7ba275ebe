#include "mainwindow/OrvanIDE.h"

#include "app/theme/Theme.h"
#include "mainwindow/WindowTheme.h"

// The appearance of the window: the theme of the settings reaching the editors, the tab bars,
// the dock views and the icons, at start and whenever it changes.

void OrvanIDE::setThemeName(const QString &name)
{
    if (name == m_settings.theme)
        return;
    m_settings.theme = name;
    m_theme->applyTheme();
    logInfo(tr("The appearance was changed. Windows which are open at the moment keep their colours until they are "
               "opened again."),
            false, 0);
}

void OrvanIDE::slotSystemAppearanceChanged()
{
    m_theme->applyTheme();
    logInfo(Theme::isDark() ? tr("Windows switched to the dark appearance.")
                            : tr("Windows switched to the light appearance."),
            false, 0);
}
