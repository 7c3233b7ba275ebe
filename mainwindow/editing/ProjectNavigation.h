#pragma once

#include <QString>
#include <QStringList>

class EditorFiles;
class OrvanIDE;
class QTreeWidgetItem;

// What the window does for the project view and the code navigator: which open files go to the
// project, and opening the files and lines that the two views name.
class ProjectNavigation
{
public:
    ProjectNavigation(OrvanIDE &window, EditorFiles &files);

    // The files of all editors that are project sources (".orv"), in editor order.
    QStringList openSourceFiles() const;
    // The current tab's file when it is a project source; otherwise the user is told so and the
    // name is empty.
    QString currentSourceFile();
    // The current tab's file when it is a project source that was saved; otherwise empty.
    QString currentSavedSourceFile();
    // Opens the file of a navigator item and moves the cursor to the item's line; the name of the
    // file when it could not be loaded, else empty.
    QString openNavigatorItem(QTreeWidgetItem *item);

private:
    static bool isProjectSource(const QString &name);

    OrvanIDE &m_window;
    EditorFiles &m_files;
};
