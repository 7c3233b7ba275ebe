/*
 * Brings the theme named in the settings to the window. applyTheme first sets the shared Theme
 * state and the title bar, then the editors, and last the icons, tab bar buttons and docks, since
 * the colours these take are read back from Theme. The settings are held by reference and read on
 * each call, so a changed theme name takes effect at the next applyTheme.
 */
#include "mainwindow/WindowTheme.h"

#include "app/AppConstants.h"
#include "app/settings/IdeSettings.h"
#include "app/theme/Theme.h"
#include "editor/EditorTabBar.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/StatusIndicators.h"
#include "mainwindow/editing/EditorSetup.h"
#include "mainwindow/editing/EditorViews.h"
#include "ui_OrvanIDE.h"

#include <QToolButton>

WindowTheme::WindowTheme(OrvanIDE &window, Ui::OrvanIDE &ui, const IdeSettings &settings,
                         const EditorSetup &editorSetup, EditorViews &views, StatusIndicators &status, DockViews &docks)
    : m_window(window)
    , m_settings(settings)
    , m_editorSetup(editorSetup)
    , m_views(views)
    , m_status(status)
    , m_docks(docks)
    , m_actionIcons(window, ui)
{
}

void WindowTheme::setActionIcons()
{
    m_actionIcons.set();
}

void WindowTheme::applyTheme()
{
    const int themeId = Theme::themeFromName(m_settings.theme);
    Theme::setTheme(themeId);
    Theme::setFollowSystem(m_settings.theme.compare(AppConstants::themeNameSystem, Qt::CaseInsensitive) == 0);
    Theme::applyTitleBar(&m_window);

    m_editorSetup.applyTheme(m_views.allEditors());
    if (OrvanEditor *editor = m_views.currentEditor())
        editor->restyle();
    refreshThemedWidgets();
}

void WindowTheme::refreshThemedWidgets()
{
    setActionIcons();
    m_status.setStatusIcon();

    QPalette buttons;
    buttons.setBrush(QPalette::All, QPalette::Button, Theme::windowColor());
    buttons.setBrush(QPalette::All, QPalette::Window, Theme::windowColor());
    buttons.setBrush(QPalette::All, QPalette::ButtonText, Theme::textColor());
    // findChildren also finds nested buttons, but just those that exist now; a tab bar made later
    // keeps its own palette until the next refresh.
    for (EditorTabWidget *view : m_views.editorTabWidgets()) {
        for (QToolButton *button : view->editorTabBar()->findChildren<QToolButton *>())
            button->setPalette(buttons);
    }

    m_docks.applyStyle();
}
