/*
 * Links the editors with the project view and the code navigator. Files go to both by signals that
 * the window emits, with names from m_projectNavigation or the current editor, and files named by
 * the views are opened through m_files. Showing and hiding is left to m_docks. Where a view is to
 * receive a file, it is shown before the signal goes out.
 */
#include "mainwindow/OrvanIDE.h"

#include "editor/OrvanEditor.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/editing/EditorFiles.h"
#include "mainwindow/editing/ProjectNavigation.h"
#include "views/OrvanViewCodeNavigator.h"

#include <QFileDialog>

// The window's side of the project view and the code navigator: what it asks of them, and what
// it does when they name a file.

void OrvanIDE::showProjectView(bool show)
{
    m_docks->showProjectView(show);
}

void OrvanIDE::showCodeNavigatorView(bool show)
{
    m_docks->showCodeNavigatorView(show);
}

void OrvanIDE::slotActionProjectViewToggled(bool checked)
{
    showProjectView(checked);
}

void OrvanIDE::slotCodeNavigatorViewToggled(bool checked)
{
    m_docks->codeNavigatorViewToggled(checked);
}

void OrvanIDE::updateSavedFileInCodeNavigator(const QString &oldName, const QString &newName, const QString &text)
{
    // The navigator can be missing, and a saved file then needs no update there.
    if (OrvanViewCodeNavigator *navigator = m_docks->codeNavigator())
        navigator->updateSavedFile(oldName, newName, text);
}

void OrvanIDE::slotProjectViewPreprocessorError(const QString &msg, int type)
{
    // Messages of other types are dropped here. The text is escaped so that a < in source code
    // shows as a character and is not read as markup.
    if (type == 2)
        logInfo(msg.toHtmlEscaped(), true, 2);
}

void OrvanIDE::slotProjectViewPreprocessorFinished(const QString &file, int errCnt)
{
    // Any count other than 0 is logged as a failure, yet the closing status text is shown in both
    // cases, because the update has ended either way.
    if (errCnt != 0)
        logInfo(file.toHtmlEscaped() + tr(" parsing error, Orvan view probably incomplete."), true, 2);
    else
        logInfo(file.toHtmlEscaped() + tr(" parsed sucessfully."), false, 0);
    showStatusInfo(tr("Finished updating project view."));
}

void OrvanIDE::slotShowFileEditor(const QString &absoluteFilePath)
{
    m_files->openOrGetFocusOfFile(absoluteFilePath);
}

void OrvanIDE::slotUpdateLastOpenedFile(const QString &filename)
{
    setLastEditorDirectory(filename);
}

void OrvanIDE::slotAddAllOrvFilesToProjectView()
{
    emit signalAddFilesToProjectTree(m_projectNavigation->openSourceFiles());
}

// Shows the project view even when the current tab has no source file to offer; just the signal is
// left out then.
void OrvanIDE::slotUpdateProjectViewForCurrentFile()
{
    showProjectView(true);
    if (const QString file = m_projectNavigation->currentSourceFile(); !file.isEmpty())
        emit signalUpdateOrvFileInProjectView(file);
}

void OrvanIDE::slotAddToCodeNavigatorFromProjectView(const QString &fileName)
{
    // The file has to be open and current first, because the text sent on is read from the current
    // editor. If opening fails, the navigator is neither shown nor changed.
    if (!m_files->openOrGetFocusOfFile(fileName) || !currentEditor())
        return;
    showCodeNavigatorView(true);
    emit signalAddToCodeNavigator(fileName, currentEditor()->text());
}

void OrvanIDE::slotAddFileToProjectView()
{
    // Stricter than slotUpdateProjectViewForCurrentFile: it asks for a saved source file, and
    // without one the view is not opened either.
    if (const QString file = m_projectNavigation->currentSavedSourceFile(); !file.isEmpty()) {
        showProjectView(true);
        emit signalUpdateOrvFileInProjectView(file);
    }
}

void OrvanIDE::slotAddToCodeNavigatorRequest()
{
    showCodeNavigatorView(true);
    // Takes the text from the editor and not from the disk, so unsaved edits are included. Without
    // an editor the view opens and receives nothing.
    if (OrvanEditor *editor = currentEditor())
        emit signalAddToCodeNavigator(currentFileName(), editor->text());
}

void OrvanIDE::slotOpenFileInEditorFromCodeNavigator(QTreeWidgetItem *item)
{
    // A name comes back when the item's file could not be opened, and its entry is then removed
    // from the navigator. An empty result needs no action.
    if (const QString failed = m_projectNavigation->openNavigatorItem(item); !failed.isEmpty())
        emit signalRemoveFileFromCodeNavigator(failed);
}

void OrvanIDE::on_actionUpdate_orv_file_in_project_view_triggered()
{
    slotUpdateProjectViewForCurrentFile();
}

QStringList OrvanIDE::askProjectFiles(const QString &startFolder)
{
    // The one string serves as the list of filters and as the preselected one, so other file types
    // are not offered.
    QString selected = tr("Orv files (*.orv)");
    return QFileDialog::getOpenFileNames(this, tr("Open files"), startFolder, selected, &selected);
}

void OrvanIDE::on_actionAdd_file_triggered()
{
    const QStringList files = askProjectFiles(m_workspace.editorFolder);
    // A cancelled dialog gives an empty list; leaving here also protects files.first() below,
    // which needs at least one entry.
    if (files.isEmpty())
        return;
    showProjectView(true);
    // One file is enough to remember the folder, as the dialog picks its files from a single
    // folder.
    setLastEditorDirectory(files.first());
    emit signalAddFilesToProjectTree(files);
}

void OrvanIDE::on_actionAdd_currently_used_file_triggered()
{
    slotUpdateProjectViewForCurrentFile();
}

void OrvanIDE::on_actionAdd_all_opened_files_triggered()
{
    // Shown first so that the view is open when the signal with the file names arrives.
    showProjectView(true);
    slotAddAllOrvFilesToProjectView();
}
