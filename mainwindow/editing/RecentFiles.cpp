/*
 * Keeps a list of file names and the menu made from it in step: adding, removing and clearing all
 * end in a full refill of the menu. The list belongs to the caller and is changed in place. Adding
 * compares files by where they lie on disk, removing only by their native path text.
 */
#include "mainwindow/editing/RecentFiles.h"

#include "app/settings/WorkspaceSettings.h"
#include "mainwindow/OrvanIDE.h"
#include "platform/ExactCaseFileInfo.h"

#include <QFileInfo>
#include <QMenu>

namespace {

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // Canonical paths follow links, so two routes to one file count as one entry. They are empty
    // for missing files, which would make any two of those equal; hence the absolute paths below.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

QString nativeName(const QString &name)
{
    return nativeFilePath(ExactCaseFileInfo(name));
}

} // namespace

RecentFiles::RecentFiles(QStringList &files, QMenu *menu, QObject *owner)
    : m_files(files)
    , m_menu(menu)
    , m_owner(owner)
{
}

void RecentFiles::addRecentFile(const QString &name)
{
    if (!name.isEmpty()) {
        for (int i = m_files.size() - 1; i >= 0; --i) {
            if (sameFile(m_files.at(i), name))
                m_files.removeAt(i);
        }
        m_files.prepend(nativeName(name));
        while (m_files.size() > maxRecentFiles)
            m_files.removeLast();
    }
    rebuildRecentFilesMenu();
}

void RecentFiles::removeRecentFile(const QString &name)
{
    const QString native = nativeName(name);
    for (int i = m_files.size() - 1; i >= 0; --i) {
        if (m_files.at(i).compare(native, Qt::CaseInsensitive) == 0)
            m_files.removeAt(i);
    }
    rebuildRecentFilesMenu();
}

void RecentFiles::rebuildRecentFilesMenu()
{
    // Clearing deletes the actions the menu owns. The "Clear list" action belongs to m_owner, so
    // it survives and is added again.
    m_menu->clear();
    for (const QString &file : m_files)
        m_menu->addAction(file);
    m_menu->addSeparator();
    if (!m_clearRecentFilesAction)
        m_clearRecentFilesAction = new QAction(OrvanIDE::tr("&Clear list"), m_owner);
    m_menu->addAction(m_clearRecentFilesAction);
    m_menu->setEnabled(!m_files.isEmpty());
}

bool RecentFiles::clearIfClearAction(QAction *action)
{
    if (action != m_clearRecentFilesAction)
        return false;
    m_files.clear();
    rebuildRecentFilesMenu();
    return true;
}
