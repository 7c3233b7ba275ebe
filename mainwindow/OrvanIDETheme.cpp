#include "mainwindow/OrvanIDE.h"

#include "app/theme/Theme.h"
#include "mainwindow/OptionsControl.h"
#include "mainwindow/WindowTheme.h"

// The appearance of the window: the theme of the settings reaching the editors, the tab bars,
// the dock views and the icons, at start and whenever it changes.

void OrvanIDE::setThemeName(const QString &name)
{
    const QString previous = m_settings.theme;
    m_settings.theme = name;
    m_options->takeOverTheme(previous);
}

void OrvanIDE::slotSystemAppearanceChanged()
{
    m_theme->applyTheme();
    logInfo(Theme::isDark() ? tr("Windows switched to the dark appearance.")
                            : tr("Windows switched to the light appearance."),
            false, 0);
}
