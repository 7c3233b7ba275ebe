#include "mainwindow/OrvanIDE.h"

#include "dialogs/SaveFilesOnCloseDialog.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/EditorViews.h"
#include "ui_OrvanIDE.h"

#include <QFileInfo>

// Closing editor tabs and asking about their unsaved changes. A tab whose save was cancelled
// or failed always stays open, so no typed text is lost on the way.

bool OrvanIDE::askFilesToSave(const QStringList &files, const QString &heading, QStringList &chosen)
{
    SaveFilesOnCloseDialog dialog(this, files, heading);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen = dialog.selectedFiles();
    return true;
}

bool OrvanIDE::closeEditorTab(int tab)
{
    // The go-to window follows whatever tab is current afterwards, closed or not.
    struct GoToRefresh
    {
        OrvanIDE *window;
        ~GoToRefresh() { window->m_views->updateGoToWindow(); }
    } refresh{this};

    OrvanEditor *editor = editorAtCurrentView(tab);
    if (!editor)
        return false;
    if (editor->isTextModified()) {
        const QString name = editor->fileName();
        const QMessageBox::StandardButton answer =
            askUser(QMessageBox::Warning, tr("Save file"),
                    tr("File %1 has been modified. Save before closing?").arg(QFileInfo(name).fileName()),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort);
        if (answer == QMessageBox::Yes) {
            QString tried = name;
            bool saved;
            if (QFileInfo(name).isRelative()) {
                tried = askSaveFileName(name);
                saved = saveEditorAs(tab, tried);
            } else {
                saved = writeEditorFile(tab);
            }
            if (!saved) {
                // Cancelling the Latin-1 question or the file dialog keeps the tab as it is.
                if (tried.isEmpty() || (editor->isTextModified() && m_lastFileError.isEmpty()))
                    return true;
                QString text = tr("Saving file \"%1\" failed. \nClose without saving or cancel and keep editor?")
                                   .arg(tried);
                if (!m_lastFileError.isEmpty())
                    text += QLatin1Char('\n') + m_lastFileError;
                if (askUser(QMessageBox::Warning, tr("Error"), text, QMessageBox::Close | QMessageBox::Cancel,
                            QMessageBox::Cancel)
                    != QMessageBox::Close)
                    return true;
            }
        } else if (answer != QMessageBox::No) {
            return true;
        }
    }
    if (editor->isFileOnDisk() && !QFileInfo(editor->fileName()).isRelative())
        addRecentFile(editor->fileName());
    m_views->removeTabAt(tab);
    return false;
}

void OrvanIDE::slotCloseEditTab(int index)
{
    m_views->activateSenderView(sender());
    if (index >= 0)
        closeEditorTab(index);
    m_views->announceCurrentEditor();
    if (currentTabWidget()->count() == 0) {
        for (QAction *action : {ui->actionUndo, ui->actionRedo, ui->actionCut, ui->actionCopy, ui->actionPaste,
                                ui->actionDelete, ui->actionSelect_All, ui->actionFind, ui->actionFind_Next,
                                ui->actionFind_Previous, ui->actionReplace, ui->actionGoTo})
            action->setEnabled(false);
    }
}

void OrvanIDE::on_actionClose_file_triggered()
{
    slotCloseEditTab(currentTabWidget()->currentIndex());
}

bool OrvanIDE::askSaveFiles(const QList<int> &tabs, const QString &heading)
{
    QStringList names;
    for (int i = tabs.size() - 1; i >= 0; --i) {
        if (OrvanEditor *editor = editorAtCurrentView(tabs.at(i)); editor && editor->isTextModified())
            names << editor->fileName();
    }
    if (names.isEmpty())
        return false;
    QStringList chosen;
    if (!askFilesToSave(names, heading, chosen))
        return true;
    QList<int> toSave;
    for (int i = tabs.size() - 1; i >= 0; --i) {
        if (chosen.contains(fileNameOfTab(tabs.at(i))))
            toSave << tabs.at(i);
    }
    // A file the user wanted saved but that is still unsaved must not be closed with its text.
    return !saveFiles(toSave);
}

bool OrvanIDE::saveFiles(const QList<int> &tabs)
{
    QString failures;
    bool allSaved = true;
    for (int tab : tabs) {
        OrvanEditor *editor = editorAtCurrentView(tab);
        if (!editor)
            continue;
        QString name = editor->fileName();
        bool saved;
        if (QFileInfo(name).isRelative()) {
            name = askSaveFileName(m_workspace.editorFolder);
            if (name.isEmpty()) {
                allSaved = false;
                continue;
            }
            saved = saveEditorAs(tab, name);
            if (saved)
                setLastEditorDirectory(name);
        } else {
            saved = writeEditorFile(tab);
        }
        if (!saved) {
            allSaved = false;
            if (!m_lastFileError.isEmpty())
                failures += name + QStringLiteral(" (") + m_lastFileError + QStringLiteral(")\n\n");
        }
    }
    if (!failures.isEmpty())
        askUser(QMessageBox::Warning, tr("Error saving files"),
                tr("The following files could not be saved:") + QStringLiteral("\n\n") + failures, QMessageBox::Ok);
    return allSaved;
}

void OrvanIDE::closeTabs(const QList<int> &tabs)
{
    if (askSaveFiles(tabs, tr("The following files have unsaved changes:")))
        return;
    for (int i = tabs.size() - 1; i >= 0; --i) {
        if (OrvanEditor *editor = editorAtCurrentView(tabs.at(i));
            editor && editor->isFileOnDisk() && !QFileInfo(editor->fileName()).isRelative())
            addRecentFile(editor->fileName());
        m_views->removeTabAt(tabs.at(i));
    }
}

void OrvanIDE::slotCloseAllTabsExceptThis()
{
    EditorTabWidget *view = currentTabWidget();
    QList<int> tabs = EditorViews::tabIndices(view);
    tabs.removeAll(view->currentIndex());
    closeTabs(tabs);
}

void OrvanIDE::slotCloseAllTabsToTheLeft()
{
    closeTabs(EditorViews::tabIndices(currentTabWidget()).mid(0, qMax(0, currentTabWidget()->currentIndex())));
}

void OrvanIDE::slotCloseAllTabsToTheRight()
{
    closeTabs(EditorViews::tabIndices(currentTabWidget()).mid(currentTabWidget()->currentIndex() + 1));
}

void OrvanIDE::on_actionClose_all_triggered()
{
    for (EditorTabWidget *view : editorTabWidgets()) {
        m_views->setActiveView(view);
        closeTabs(EditorViews::tabIndices(view));
    }
    m_views->setActiveView(m_views->firstView());
    m_views->updateViewSplit();
}

bool OrvanIDE::maybeSaveAll(const QString &heading)
{
    EditorTabWidget *remembered = currentTabWidget();
    bool cancelled = false;
    for (EditorTabWidget *view : editorTabWidgets()) {
        if (view->count() == 0)
            continue;
        m_views->setActiveView(view);
        if (askSaveFiles(EditorViews::tabIndices(view), heading)) {
            cancelled = true;
            break;
        }
    }
    m_views->setActiveView(remembered);
    return cancelled;
}

void OrvanIDE::on_actionSave_all_triggered()
{
    EditorTabWidget *remembered = currentTabWidget();
    for (EditorTabWidget *view : editorTabWidgets()) {
        m_views->setActiveView(view);
        QList<int> modified;
        for (int i = view->count() - 1; i >= 0; --i) {
            if (OrvanEditor *editor = editorAtCurrentView(i); editor && editor->isTextModified())
                modified << i;
        }
        if (!modified.isEmpty())
            saveFiles(modified);
    }
    m_views->setActiveView(remembered);
}
