/*
 * Puts an EditorTabBar in place of the default tab bar, which makes the cast in editorTabBar()
 * valid.
 */
#include "editor/EditorTabWidget.h"

#include "editor/EditorTabBar.h"

EditorTabWidget::EditorTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new EditorTabBar(this));
    tabBar()->setExpanding(false);
}

EditorTabBar *EditorTabWidget::editorTabBar() const
{
    return static_cast<EditorTabBar *>(tabBar());
}
