/*
 * Runs question passes over the tabs of a view whose files have vanished or changed on disk. Each
 * pass settles the missing files first, then the changed ones, and passes repeat until one finds
 * neither. The answers either reload the text, close the tab, or keep the text and mark the tab as
 * modified. Keeping also updates what the editor knows of the disk, the on-disk flag or the noted
 * time, so that the next pass does not ask again. Tab indices count in the active view, so the
 * view to check must be active before the methods run.
 */
#include "mainwindow/editing/OutsideChanges.h"

#include "dialogs/ReloadFileDialog.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/editing/EditorViews.h"

#include <QAction>
#include <QFileInfo>

namespace {

// Answers from askReload are compared with these as plain numbers. 0 is not among them, which lets
// forAll use it for "ask about each file".
enum Answer {
    AnswerYes = 1,
    AnswerYesToAll = 2,
    AnswerNo = 3,
    AnswerNoToAll = 4
};

// The tab page is the editor's parent widget, so the tab is looked up by that. Calling this twice
// does no harm: "main.orv" becomes "main.orv*" and stays so. A view that does not hold the editor
// is left alone.
void appendModifiedMark(QTabWidget *view, OrvanEditor *editor)
{
    const int index = view->indexOf(editor->parentWidget());
    if (index >= 0 && !view->tabText(index).endsWith(QLatin1Char('*')))
        view->setTabText(index, view->tabText(index) + QLatin1Char('*'));
}

} // namespace

OutsideChanges::OutsideChanges(OrvanIDE &window, EditorViews &views, QAction *undo)
    : m_window(window)
    , m_views(views)
    , m_undo(undo)
{
}

void OutsideChanges::checkAllViewsChangedOutside()
{
    // The check works on the active view only, so each view with tabs is made active in turn and
    // the user's own view is put back at the end.
    EditorTabWidget *remembered = m_views.currentTabWidget();
    for (EditorTabWidget *view : m_views.editorTabWidgets()) {
        if (view->count() > 0) {
            m_views.setActiveView(view);
            checkFilesChangedOutside();
        }
    }
    m_views.setActiveView(remembered);
}

void OutsideChanges::checkFilesChangedOutside()
{
    if (m_reloadDialog)
        return;
    ReloadFileDialog dialog(&m_window);
    // This points to a dialog on the stack, so it must be null again before the method returns.
    // Until then it turns away a check started while a question is open.
    m_reloadDialog = &dialog;
    EditorTabWidget *view = m_views.currentTabWidget();
    bool anotherPass = view->count() > 0;
    while (anotherPass) {
        // The indices are collected before the first question, and the list is built anew in every
        // pass because closed tabs shift them.
        QList<int> missing;
        for (int i = 0; i < view->count(); ++i) {
            OrvanEditor *editor = m_views.editorAtCurrentView(i);
            if (editor && editor->isFileOnDisk() && editor->isFileMissing())
                missing << i;
        }
        // From the last to the first, so that closing a tab leaves the indices still to ask valid.
        int forAll = 0;
        for (int k = missing.size() - 1; k >= 0; --k) {
            const int tab = missing.at(k);
            OrvanEditor *editor = m_views.editorAtCurrentView(tab);
            // As the loop runs downwards, k + 1 is the number of files still to settle: with three
            // missing files the titles say 3, 2 and 1.
            const int answer = forAll ? forAll
                                      : m_window.askReload(&dialog, OrvanIDE::tr("%1 file(s) can't be found").arg(k + 1),
                                                           OrvanIDE::tr("The file might have been moved or deleted outside of\n"
                                                                        "OrvanIDE:\n\n%1\n\nDo you want to keep it in Editor?")
                                                               .arg(QFileInfo(editor->fileName()).fileName()),
                                                           true);
            if (answer == AnswerYesToAll || answer == AnswerNoToAll)
                forAll = answer;
            // Yes means keep the text here, whereas in the loop over the changed files below it
            // means reload it.
            if (answer == AnswerYes || answer == AnswerYesToAll) {
                keepMissingFile(tab);
            } else if (answer == AnswerNo || answer == AnswerNoToAll) {
                editor->setFileOnDisk(false);
                m_window.closeEditorTab(tab);
            }
        }

        // Collected only now, since closing tabs above may have moved the remaining ones.
        QList<int> modifiedInEditor;
        QList<int> clean;
        for (int i = 0; i < view->count(); ++i) {
            OrvanEditor *editor = m_views.editorAtCurrentView(i);
            if (!editor)
                continue;
            if (editor->isFileOnDisk()) {
                if (editor->isChangedOnDisk())
                    (editor->isTextModified() ? modifiedInEditor : clean) << i;
            } else if (QFileInfo::exists(editor->fileName())) {
                // The file of a tab that had none on disk has appeared. The text may differ from
                // it even if the editor counts as unmodified, so the tab is asked about like an
                // unsaved one.
                editor->setFileOnDisk(true);
                modifiedInEditor << i;
            }
        }
        // Unsaved files come first, so k alone tells which text to show: with two unsaved and
        // three clean files, k = 0 and 1 warn of lost edits and k = 2 to 4 do not.
        const QList<int> changed = modifiedInEditor + clean;
        // An answer for all missing files does not carry over to the changed ones, where it would
        // mean something else.
        forAll = 0;
        for (int k = 0; k < changed.size(); ++k) {
            const int tab = changed.at(k);
            const int remaining = changed.size() - k;
            const QString name = QFileInfo(m_views.editorAtCurrentView(tab)->fileName()).fileName();
            const QString text =
                k < modifiedInEditor.size()
                    ? OrvanIDE::tr("The unsaved file was also modified outside of OrvanIDE:\n\n%1\n\n"
                                   "Reload this file and discard editor changes?")
                          .arg(name)
                    : OrvanIDE::tr("The file was modified outside of OrvanIDE:\n\n%1\n\nReload this file?").arg(name);
            const int answer = forAll ? forAll
                                      : m_window.askReload(&dialog,
                                                           remaining == 1 ? OrvanIDE::tr("1 file has changed - Reload?")
                                                                          : OrvanIDE::tr("%1 files have changed - Reload?").arg(remaining),
                                                           text, false);
            if (answer == AnswerYesToAll || answer == AnswerNoToAll)
                forAll = answer;
            if (answer == AnswerYes || answer == AnswerYesToAll)
                reloadEditorTab(tab);
            else if (answer == AnswerNo || answer == AnswerNoToAll)
                keepEditorVersion(tab);
        }
        // Files may change again while the questions are open, so only a pass that found nothing
        // ends the check.
        anotherPass = !missing.isEmpty() || !changed.isEmpty();
    }
    m_reloadDialog = nullptr;
}

void OutsideChanges::reloadEditorTab(int tab)
{
    OrvanEditor *editor = m_views.editorAtCurrentView(tab);
    if (!editor)
        return;
    // The file is read back in the encoding the editor writes it in, which the loader chose for
    // this file; the encoding setting only applies to files without a mark of their own.
    // While the text is replaced the breakpoint markers pile up on its first line; the
    // breakpoints must not follow them there.
    QObject::disconnect(editor, &QsciScintilla::linesChanged, &m_window, &OrvanIDE::slotEditorLinesChanged);
    const bool reloaded = editor->reloadWithEncoding(editor->writesUtf8() ? QStringLiteral("UTF-8")
                                                                          : QStringLiteral("ISO 8859-1 (Latin1)"));
    // Connected again before the result is looked at, so a failed reload keeps the connection too;
    // the unique flag prevents a second one.
    QObject::connect(editor, &QsciScintilla::linesChanged, &m_window, &OrvanIDE::slotEditorLinesChanged,
                     Qt::UniqueConnection);
    if (!reloaded) {
        // Left as it was, the file would be asked about again at once, for ever.
        m_window.logInfo(OrvanIDE::tr("Reloading file \"%1\" failed; the editor keeps its version.").arg(editor->fileName().toHtmlEscaped()), true, 1);
        keepEditorVersion(tab);
        return;
    }
    m_window.showCompileMarkers(editor);
    m_window.restoreBreakpointMarkers(editor);
    m_window.applyEditorSettings(editor, true);
    m_views.markTab(editor);
    m_undo->setEnabled(false);
    editor->setFileOnDisk(true);
}

void OutsideChanges::keepMissingFile(int tab)
{
    OrvanEditor *editor = m_views.editorAtCurrentView(tab);
    if (!editor)
        return;
    // Without the flag the file no longer counts as missing. If it turns up again later, the check
    // treats it as a conflict with the kept text.
    editor->setFileOnDisk(false);
    editor->setModified(true);
    appendModifiedMark(m_views.currentTabWidget(), editor);
}

void OutsideChanges::keepEditorVersion(int tab)
{
    OrvanEditor *editor = m_views.editorAtCurrentView(tab);
    if (!editor)
        return;
    // Taking over the file's present time settles this change, while a later write brings a new
    // time. The text now differs from the disk, hence the modified state.
    editor->setLastModified(QFileInfo(editor->fileName()).lastModified());
    editor->setModified(true);
    appendModifiedMark(m_views.currentTabWidget(), editor);
}
