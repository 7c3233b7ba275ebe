/*
 * Turns a search scope into the list of texts and paths that a search run works through. Scopes 0
 * and 1 start from editors and take the text from each, while scope 2 starts from the names in the
 * project view and attaches a text only where an open editor has the same path. Project entries
 * with no such editor carry just a path, with inEditor false and tab index -1.
 */
#include "mainwindow/search/SearchFileList.h"

#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewProject.h"

#include <QFileInfo>
#include <QSet>

SearchFileList::SearchFileList(OrvanIDE &window, DockViews &docks)
    : m_window(window)
    , m_docks(docks)
{
}

// A scope outside 0 to 2 gives an empty list, as does scope 0 with no current editor.
QVector<SearchFile> SearchFileList::build(int scope) const
{
    QVector<SearchFile> files;
    QList<OrvanEditor *> editors;
    if (scope == 0) {
        if (OrvanEditor *editor = m_window.currentEditor())
            editors << editor;
    } else if (scope == 1) {
        editors = m_window.allEditors();
    } else if (scope == 2) {
        return projectFiles();
    }
    for (OrvanEditor *editor : editors) {
        SearchFile file;
        file.inEditor = true;
        // The pointer's numeric value serves as the id; it does not keep the editor alive.
        file.editorId = quintptr(editor);
        file.text = editor->text();
        QTabWidget *view = m_window.tabWidgetOfEditor(editor);
        file.editorTabIndex = view ? view->indexOf(editor->parentWidget()) : -1;
        // A text without a file name has no path, so its tab title stands in, or a translated word
        // when no tab holds it.
        if (!editor->fileName().isEmpty())
            file.path = QFileInfo(editor->fileName()).absoluteFilePath();
        else if (file.editorTabIndex >= 0)
            file.path = view->tabText(file.editorTabIndex);
        else
            file.path = OrvanIDE::tr("New");
        files << file;
    }
    return files;
}

// Every file of the project view once; a file open in an editor is searched as the editor holds it.
QVector<SearchFile> SearchFileList::projectFiles() const
{
    QVector<SearchFile> files;
    QSet<QString> seen;
    const QList<OrvanEditor *> editors = m_window.allEditors();
    for (const QString &name : m_docks.projectView()->projectFiles()) {
        SearchFile file;
        file.path = QFileInfo(name).absoluteFilePath();
        // Folding the case makes spellings such as Src/Main and src/main one entry, in line with
        // the case-insensitive comparison with the editors below.
        if (seen.contains(file.path.toCaseFolded()))
            continue;
        seen.insert(file.path.toCaseFolded());
        file.editorTabIndex = -1;
        file.inEditor = false;
        for (OrvanEditor *editor : editors) {
            if (QFileInfo(editor->fileName()).absoluteFilePath().compare(file.path, Qt::CaseInsensitive) != 0)
                continue;
            QTabWidget *view = m_window.tabWidgetOfEditor(editor);
            file.editorTabIndex = view ? view->indexOf(editor->parentWidget()) : -1;
            file.inEditor = true;
            file.editorId = quintptr(editor);
            file.text = editor->text();
            // With several editors on one file, the first in the window's list supplies the text.
            break;
        }
        files << file;
    }
    return files;
}
