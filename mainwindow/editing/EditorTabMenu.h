#pragma once

#include <QPoint>

class EditorTabWidget;
class EditorViews;
class OrvanIDE;
class QAction;
class QMenu;

namespace Ui {
class OrvanIDE;
}

// The context menu of an editor tab: closing, saving, moving the tab to the other view,
// reloading, and the file's name, folder and properties.
class EditorTabMenu
{
public:
    EditorTabMenu(OrvanIDE &window, Ui::OrvanIDE &ui);

    // Opens the menu for the tab at the position of the view that asked for it (or the active
    // view), which becomes the current tab of the active view.
    void popup(EditorViews &views, EditorTabWidget *sender, const QPoint &position);

private:
    QMenu *m_menu;
    QAction *m_moveToOtherViewAction;
    QAction *m_addToProjectViewAction;
    QAction *m_addToCodeNavigatorAction;
};
