#include "mainwindow/OrvanIDE.h"

#include "app/AppConstants.h"
#include "app/theme/Theme.h"
#include "editor/EditorTabBar.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/DockViews.h"
#include "ui_OrvanIDE.h"

#include <QToolButton>

// The appearance of the window: the theme of the settings reaching the editors, the tab bars,
// the dock views and the icons, at start and whenever it changes.

void OrvanIDE::applyTheme()
{
    const int themeId = Theme::themeFromName(m_settings.theme);
    Theme::setTheme(themeId);
    Theme::setFollowSystem(m_settings.theme.compare(AppConstants::themeNameSystem, Qt::CaseInsensitive) == 0);
    Theme::applyTitleBar(this);

    m_editorSetup.applyTheme(allEditors());
    if (OrvanEditor *editor = currentEditor())
        editor->restyle();
    refreshThemedWidgets();
}

void OrvanIDE::refreshThemedWidgets()
{
    setActionIcons();
    setStatusIcon();

    QPalette buttons;
    buttons.setBrush(QPalette::All, QPalette::Button, Theme::windowColor());
    buttons.setBrush(QPalette::All, QPalette::Window, Theme::windowColor());
    buttons.setBrush(QPalette::All, QPalette::ButtonText, Theme::textColor());
    for (EditorTabWidget *view : editorTabWidgets()) {
        for (QToolButton *button : view->editorTabBar()->findChildren<QToolButton *>())
            button->setPalette(buttons);
    }

    m_docks->applyStyle();
}

void OrvanIDE::setThemeName(const QString &name)
{
    if (name == m_settings.theme)
        return;
    m_settings.theme = name;
    applyTheme();
    logInfo(tr("The appearance was changed. Windows which are open at the moment keep their colours until they are "
               "opened again."),
            false, 0);
}

void OrvanIDE::slotSystemAppearanceChanged()
{
    applyTheme();
    logInfo(Theme::isDark() ? tr("Windows switched to the dark appearance.")
                            : tr("Windows switched to the light appearance."),
            false, 0);
}
