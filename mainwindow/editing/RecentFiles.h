#pragma once

#include <QStringList>

class QAction;
class QMenu;
class QObject;

// The files closed last, newest first and at most ten, as the File menu offers them again.
class RecentFiles
{
public:
    // The list is the one the settings keep; the menu is refilled from it, its "Clear list"
    // entry a child of the owner.
    RecentFiles(QStringList &files, QMenu *menu, QObject *owner);

    // Puts a file at the top, once.
    void addRecentFile(const QString &name);
    void removeRecentFile(const QString &name);
    void rebuildRecentFilesMenu();
    // True for the menu's "Clear list" entry, which it carries out.
    bool clearIfClearAction(QAction *action);

private:
    QStringList &m_files;
    QMenu *m_menu;
    QObject *m_owner;
    QAction *m_clearRecentFilesAction = nullptr;
};
