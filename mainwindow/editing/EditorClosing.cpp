/*
 * Closes editor tabs and sees to it that changed text is saved or given up by the user's choice
 * first. Closing one tab asks about its file alone; closing several collects the modified files
 * into one question, saves the chosen ones and closes only if each of those was saved. Tabs are
 * named by their index within a view, so the saving code makes a view active before it uses its
 * indices. The questions and closeEditorTab() return true when closing is to stop.
 */
#include "mainwindow/editing/EditorClosing.h"

#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/editing/EditorFiles.h"
#include "mainwindow/editing/EditorViews.h"
#include "mainwindow/editing/RecentFiles.h"

#include <QDir>
#include <QFileInfo>

EditorClosing::EditorClosing(OrvanIDE &window, EditorViews &views, EditorFiles &files, RecentFiles &recentFiles)
    : m_window(window)
    , m_views(views)
    , m_files(files)
    , m_recentFiles(recentFiles)
{
}

void EditorClosing::rememberClosedFile(int tab)
{
    // A relative name belongs to a new file that has no place on disk yet, so there is nothing to
    // open again later.
    if (OrvanEditor *editor = m_views.editorAtCurrentView(tab);
        editor && editor->isFileOnDisk() && !QFileInfo(editor->fileName()).isRelative())
        m_recentFiles.addRecentFile(editor->fileName());
}

// True means that the tab was kept: the user aborted or a save did not go through. False means
// that it was removed, or that there was no editor at the index.
bool EditorClosing::closeEditorTab(int tab)
{
    // The go-to window follows whatever tab is current afterwards, closed or not.
    struct GoToRefresh
    {
        EditorViews &views;
        ~GoToRefresh() { views.updateGoToWindow(); }
    } refresh{m_views};

    OrvanEditor *editor = m_views.editorAtCurrentView(tab);
    if (!editor)
        return false;
    if (editor->isTextModified()) {
        const QString name = editor->fileName();
        const QMessageBox::StandardButton answer = m_window.askUser(
            QMessageBox::Warning, OrvanIDE::tr("Save file"),
            OrvanIDE::tr("File %1 has been modified. Save before closing?").arg(QFileInfo(name).fileName()),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort);
        if (answer == QMessageBox::Yes) {
            // The name used in the failure message. For a new file it becomes the one chosen in
            // the dialog and is empty if the dialog was cancelled.
            QString tried = name;
            bool saved;
            if (QFileInfo(name).isRelative()) {
                tried = m_window.askSaveFileName(
                    QDir(m_files.newFileFolder()).filePath(name));
                saved = m_files.saveEditorAs(tab, tried);
            } else {
                saved = m_files.writeEditorFile(tab);
            }
            if (!saved) {
                const QString error = m_files.lastFileError();
                // Cancelling the Latin-1 question or the file dialog keeps the tab as it is.
                if (tried.isEmpty() || (editor->isTextModified() && error.isEmpty()))
                    return true;
                QString text =
                    OrvanIDE::tr("Saving file \"%1\" failed. \nClose without saving or cancel and keep editor?")
                        .arg(tried);
                if (!error.isEmpty())
                    text += QLatin1Char('\n') + error;
                // Only Close goes on and gives up the text; Cancel is the default, so it takes a
                // deliberate choice.
                if (m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Error"), text,
                                     QMessageBox::Close | QMessageBox::Cancel, QMessageBox::Cancel)
                    != QMessageBox::Close)
                    return true;
            }
        } else if (answer != QMessageBox::No) {
            return true;
        }
    }
    // Has to come before the removal, as the editor is looked up by the tab's index.
    rememberClosedFile(tab);
    m_views.removeTabAt(tab);
    return false;
}

bool EditorClosing::askSaveFiles(const QList<int> &tabs, const QString &heading)
{
    return askSaveFiles({{m_views.currentTabWidget(), tabs}}, heading);
}

// True tells the caller not to close: the user cancelled, or a chosen file was not saved. False
// also covers the case that nothing was modified or that the user chose no file, whose changes are
// then lost on closing.
bool EditorClosing::askSaveFiles(const QList<ViewTabs> &sets, const QString &heading)
{
    QStringList names;
    for (const ViewTabs &set : sets) {
        for (int i = set.tabs.size() - 1; i >= 0; --i) {
            if (OrvanEditor *editor = EditorViews::editorAt(set.view, set.tabs.at(i)); editor && editor->isTextModified())
                names << editor->fileName();
        }
    }
    if (names.isEmpty())
        return false;
    QStringList chosen;
    if (!m_window.askFilesToSave(names, heading, chosen))
        return true;
    QList<ViewTabs> toSave;
    for (const ViewTabs &set : sets) {
        ViewTabs chosenTabs{set.view, {}};
        for (int i = set.tabs.size() - 1; i >= 0; --i) {
            OrvanEditor *editor = EditorViews::editorAt(set.view, set.tabs.at(i));
            // The answer holds names, not tabs, so tabs are matched by file name. A file open in
            // two of the given views is saved from both.
            if (chosen.contains(editor ? editor->fileName() : QString()))
                chosenTabs.tabs << set.tabs.at(i);
        }
        if (!chosenTabs.tabs.isEmpty())
            toSave << chosenTabs;
    }
    // A file the user wanted saved but that is still unsaved must not be closed with its text.
    return !saveFiles(toSave);
}

bool EditorClosing::saveFiles(const QList<int> &tabs)
{
    return saveFiles({{m_views.currentTabWidget(), tabs}});
}

bool EditorClosing::saveFiles(const QList<ViewTabs> &sets)
{
    // The active view is put back at the end, because callers such as closeTabs() go on with
    // indices of the view they began with.
    EditorTabWidget *remembered = m_views.currentTabWidget();
    QString failures;
    bool allSaved = true;
    for (const ViewTabs &set : sets) {
        // Saving works on the tabs of the active view.
        m_views.setActiveView(set.view);
        for (int tab : set.tabs)
            allSaved = saveTab(tab, failures) && allSaved;
    }
    m_views.setActiveView(remembered);
    // A tab can stay unsaved without an error text, for instance after a cancelled question. No
    // message appears then, but the result is still false.
    if (!failures.isEmpty())
        m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Error saving files"),
                         OrvanIDE::tr("The following files could not be saved:") + QStringLiteral("\n\n") + failures,
                         QMessageBox::Ok);
    return allSaved;
}

// False when the tab was not saved; a failure to write adds the file to the failures.
bool EditorClosing::saveTab(int tab, QString &failures)
{
    // A tab without an editor has nothing to save and must not stop the closing.
    if (!m_views.editorAtCurrentView(tab))
        return true;
    QString name;
    const bool saved = m_files.saveTabQuietly(tab, name);
    if (!saved) {
        if (const QString error = m_files.lastFileError(); !error.isEmpty())
            failures += name + QStringLiteral(" (") + error + QStringLiteral(")\n\n");
    }
    return saved;
}

void EditorClosing::closeTabs(const QList<int> &tabs)
{
    if (askSaveFiles(tabs, OrvanIDE::tr("The following files have unsaved changes:")))
        return;
    // From the last to the first, because removing a tab shifts those after it: with tabs 1 and 3,
    // removing 1 first would turn 3 into 2. The list therefore has to be in ascending order.
    for (int i = tabs.size() - 1; i >= 0; --i) {
        rememberClosedFile(tabs.at(i));
        m_views.removeTabAt(tabs.at(i));
    }
}

void EditorClosing::closeAllTabsExceptCurrent()
{
    EditorTabWidget *view = m_views.currentTabWidget();
    QList<int> tabs = EditorViews::tabIndices(view);
    tabs.removeAll(view->currentIndex());
    closeTabs(tabs);
}

void EditorClosing::closeAllTabsToTheLeft()
{
    EditorTabWidget *view = m_views.currentTabWidget();
    // With tab 2 current, this takes tabs 0 and 1. Without a current tab the index is -1, and qMax
    // makes that an empty list; a negative length would mean all tabs.
    closeTabs(EditorViews::tabIndices(view).mid(0, qMax(0, view->currentIndex())));
}

void EditorClosing::closeAllTabsToTheRight()
{
    EditorTabWidget *view = m_views.currentTabWidget();
    // With tab 2 of five current, this starts at 3 and takes tabs 3 and 4.
    closeTabs(EditorViews::tabIndices(view).mid(view->currentIndex() + 1));
}

void EditorClosing::closeAll()
{
    for (EditorTabWidget *view : m_views.editorTabWidgets()) {
        // closeTabs() works on the active view, so each view is made active in turn and asks about
        // its own files. Cancelling keeps the tabs of that view only, and the loop goes on with
        // the next.
        m_views.setActiveView(view);
        closeTabs(EditorViews::tabIndices(view));
    }
    m_views.setActiveView(m_views.firstView());
    m_views.updateViewSplit();
}

// Asks once for all views together and closes nothing itself. True means that the caller must not
// go on.
bool EditorClosing::maybeSaveAll(const QString &heading)
{
    QList<ViewTabs> sets;
    for (EditorTabWidget *view : m_views.editorTabWidgets()) {
        if (view->count() > 0)
            sets << ViewTabs{view, EditorViews::tabIndices(view)};
    }
    return askSaveFiles(sets, heading);
}

// Saves without a question, and only modified files. Those that fail are named in one message by
// saveFiles().
void EditorClosing::saveAll()
{
    QList<ViewTabs> sets;
    for (EditorTabWidget *view : m_views.editorTabWidgets()) {
        ViewTabs modified{view, {}};
        for (int i = view->count() - 1; i >= 0; --i) {
            if (OrvanEditor *editor = EditorViews::editorAt(view, i); editor && editor->isTextModified())
                modified.tabs << i;
        }
        if (!modified.tabs.isEmpty())
            sets << modified;
    }
    saveFiles(sets);
}
