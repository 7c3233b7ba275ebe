#include "mainwindow/editing/EditorTabMenu.h"

#include "app/theme/Theme.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/editing/EditorViews.h"
#include "ui_OrvanIDE.h"

#include <QMenu>
#include <QTabBar>

EditorTabMenu::EditorTabMenu(OrvanIDE &window, Ui::OrvanIDE &ui)
    : m_menu(new QMenu(ui.editorsTabWidget))
{
    OrvanIDE *w = &window;
    QMenu *menu = m_menu;
    menu->addAction(ui.actionClose_file);
    QObject::connect(menu->addAction(OrvanIDE::tr("Close all except this")), &QAction::triggered, w,
                     &OrvanIDE::slotCloseAllTabsExceptThis);
    QObject::connect(menu->addAction(OrvanIDE::tr("Close all to the left")), &QAction::triggered, w,
                     &OrvanIDE::slotCloseAllTabsToTheLeft);
    QObject::connect(menu->addAction(OrvanIDE::tr("Close all to the right")), &QAction::triggered, w,
                     &OrvanIDE::slotCloseAllTabsToTheRight);
    menu->addSeparator();
    menu->addAction(ui.actionSave_file);
    menu->addSeparator();
    m_moveToOtherViewAction = menu->addAction(OrvanIDE::tr("Move to the second view"));
    m_moveToOtherViewAction->setObjectName(QStringLiteral("moveToOtherViewAction"));
    QObject::connect(m_moveToOtherViewAction, &QAction::triggered, w, &OrvanIDE::slotMoveToOtherView);
    menu->addSeparator();
    QAction *reload = menu->addAction(
        Theme::icon(QStringLiteral(":icons/16x16/refresh.png"), QStringLiteral(":icons/24x24/refresh.png")),
        OrvanIDE::tr("Reload file"));
    reload->setObjectName(QStringLiteral("reloadFileAction"));
    QObject::connect(reload, &QAction::triggered, w, &OrvanIDE::slotReloadFile);
    menu->addSeparator();
    m_addToProjectViewAction = menu->addAction(OrvanIDE::tr("Add to project view"));
    QObject::connect(m_addToProjectViewAction, &QAction::triggered, w, &OrvanIDE::slotAddFileToProjectView);
    m_addToCodeNavigatorAction = menu->addAction(OrvanIDE::tr("Add to code navigator"));
    QObject::connect(m_addToCodeNavigatorAction, &QAction::triggered, w, &OrvanIDE::slotAddToCodeNavigatorRequest);
    menu->addSeparator();
    QObject::connect(menu->addAction(OrvanIDE::tr("Copy filename to clipboard")), &QAction::triggered, w,
                     &OrvanIDE::slotCopyFileNameToClipboard);
    QObject::connect(menu->addAction(OrvanIDE::tr("Copy file path to clipboard")), &QAction::triggered, w,
                     &OrvanIDE::slotCopyFilePathToClipboard);
    QObject::connect(menu->addAction(OrvanIDE::tr("Copy full file path to clipboard")), &QAction::triggered, w,
                     &OrvanIDE::slotCopyFullFilePathToClipboard);
    menu->addSeparator();
    QObject::connect(menu->addAction(OrvanIDE::tr("Open folder in explorer")), &QAction::triggered, w,
                     &OrvanIDE::slotOpenFileFolderInExplorer);
    menu->addSeparator();
    QObject::connect(menu->addAction(OrvanIDE::tr("File properties")), &QAction::triggered, w,
                     &OrvanIDE::slotShowFileProperties);
}

void EditorTabMenu::popup(EditorViews &views, EditorTabWidget *sender, const QPoint &position)
{
    if (sender)
        views.setActiveView(sender);
    EditorTabWidget *view = views.currentTabWidget();
    const int index = view->tabBar()->tabAt(view->tabBar()->mapFrom(view, position));
    if (index < 0)
        return;
    view->setCurrentIndex(index);
    OrvanEditor *editor = EditorViews::editorAt(view, index);
    if (!editor)
        return;
    editor->setFocus();
    const QString file = editor->fileName();
    m_addToProjectViewAction->setEnabled(file.endsWith(QLatin1String(".orv"), Qt::CaseInsensitive));
    m_addToCodeNavigatorAction->setEnabled(OrvanIDE::isOrvanFile(file));
    const bool inSecond = view == views.secondView();
    m_moveToOtherViewAction->setText(inSecond ? OrvanIDE::tr("Move back to the first view")
                                              : OrvanIDE::tr("Move to the second view"));
    m_moveToOtherViewAction->setEnabled(inSecond || view->count() > 1);
    m_menu->popup(view->mapToGlobal(position));
}
