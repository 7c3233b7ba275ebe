/*
 * Picks project sources out of the open editors by their file ending, and turns a navigator item
 * into an open file with the cursor on the item's line. Nothing is remembered between calls; names
 * come from the window's editors or the given item. Mind the two meanings of an empty name: the
 * current-file methods return it for "no project source", openNavigatorItem for success or for no
 * item.
 */
#include "mainwindow/editing/ProjectNavigation.h"

#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/editing/EditorFiles.h"
#include "views/OrvanViewCodeNavigator.h"

#include <QFileInfo>
#include <QTreeWidgetItem>

ProjectNavigation::ProjectNavigation(OrvanIDE &window, EditorFiles &files)
    : m_window(window)
    , m_files(files)
{
}

bool ProjectNavigation::isProjectSource(const QString &name)
{
    return name.endsWith(QLatin1String(".orv"), Qt::CaseInsensitive);
}

QStringList ProjectNavigation::openSourceFiles() const
{
    QStringList files;
    for (const OrvanEditor *editor : m_window.allEditors()) {
        if (isProjectSource(editor->fileName()))
            files << editor->fileName();
    }
    return files;
}

QString ProjectNavigation::currentSourceFile()
{
    const QString file = m_window.currentFileName();
    if (isProjectSource(file))
        return file;
    m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Error"),
                     OrvanIDE::tr("Only project files (*.orv) can be processed and shown in project view."),
                     QMessageBox::Ok);
    return QString();
}

QString ProjectNavigation::currentSavedSourceFile()
{
    // A never saved tab has the relative name "New".
    const QFileInfo info(m_window.currentFileName());
    return info.isAbsolute() && isProjectSource(info.fileName()) ? info.absoluteFilePath() : QString();
}

QString ProjectNavigation::openNavigatorItem(QTreeWidgetItem *item)
{
    if (!item)
        return QString();
    // The path is read from the topmost node, so the walk goes up from an item at any depth.
    const QTreeWidgetItem *fileNode = item;
    while (fileNode->parent())
        fileNode = fileNode->parent();
    const QString file = fileNode->data(0, OrvanViewCodeNavigator::CodeNavigatorPathRole).toString();
    if (!m_files.openOrGetFocusOfFile(file))
        return file;
    // The line is the item's own. A negative one opens the file without moving the cursor; an item
    // without line data gives 0, the first line.
    const int line = item->data(0, OrvanViewCodeNavigator::CodeNavigatorLineRole).toInt();
    OrvanEditor *editor = m_window.currentEditor();
    if (line >= 0 && editor) {
        editor->setCursorPosition(line, 0);
        editor->setFirstVisibleLine(line);
    }
    return QString();
}
