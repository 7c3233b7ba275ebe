#include "mainwindow/OrvanIDE.h"

#include "dialogs/ReloadFileDialog.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/EditorViews.h"
#include "ui_OrvanIDE.h"

#include <QFileInfo>

// Files changed or removed on disk by another program are noticed when the application comes
// to the front again, and the user decides per file what the editor keeps.

namespace {

enum Answer {
    AnswerYes = 1,
    AnswerYesToAll = 2,
    AnswerNo = 3,
    AnswerNoToAll = 4
};

void appendModifiedMark(QTabWidget *view, OrvanEditor *editor)
{
    const int index = view->indexOf(editor->parentWidget());
    if (index >= 0 && !view->tabText(index).endsWith(QLatin1Char('*')))
        view->setTabText(index, view->tabText(index) + QLatin1Char('*'));
}

} // namespace

int OrvanIDE::askReload(ReloadFileDialog *dialog, const QString &title, const QString &text, bool withoutCloseButton)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!withoutCloseButton)
        flags |= Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
    dialog->setWindowTitle(title);
    dialog->setInfoText(text);
    return dialog->exec();
}

void OrvanIDE::slotFocusChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    checkAllViewsChangedOutside();
    m_ipc.sendPid();
}

void OrvanIDE::checkAllViewsChangedOutside()
{
    EditorTabWidget *remembered = currentTabWidget();
    for (EditorTabWidget *view : editorTabWidgets()) {
        if (view->count() > 0) {
            m_views->setActiveView(view);
            checkFilesChangedOutside();
        }
    }
    m_views->setActiveView(remembered);
}

void OrvanIDE::checkFilesChangedOutside()
{
    if (m_reloadDialog)
        return;
    ReloadFileDialog dialog(this);
    m_reloadDialog = &dialog;
    EditorTabWidget *view = currentTabWidget();
    bool anotherPass = view->count() > 0;
    while (anotherPass) {
        QList<int> missing;
        for (int i = 0; i < view->count(); ++i) {
            OrvanEditor *editor = editorAtCurrentView(i);
            if (editor && editor->isFileOnDisk() && editor->isFileMissing())
                missing << i;
        }
        // From the last to the first, so that closing a tab leaves the indices still to ask valid.
        int forAll = 0;
        for (int k = missing.size() - 1; k >= 0; --k) {
            const int tab = missing.at(k);
            OrvanEditor *editor = editorAtCurrentView(tab);
            const int answer = forAll ? forAll
                                      : askReload(&dialog, tr("%1 file(s) can't be found").arg(k + 1),
                                                  tr("The file might have been moved or deleted outside of\n"
                                                     "OrvanIDE:\n\n%1\n\nDo you want to keep it in Editor?")
                                                      .arg(QFileInfo(editor->fileName()).fileName()),
                                                  true);
            if (answer == AnswerYesToAll || answer == AnswerNoToAll)
                forAll = answer;
            if (answer == AnswerYes || answer == AnswerYesToAll) {
                keepMissingFile(tab);
            } else if (answer == AnswerNo || answer == AnswerNoToAll) {
                editor->setFileOnDisk(false);
                closeEditorTab(tab);
            }
        }

        QList<int> modifiedInEditor;
        QList<int> clean;
        for (int i = 0; i < view->count(); ++i) {
            OrvanEditor *editor = editorAtCurrentView(i);
            if (!editor)
                continue;
            if (editor->isFileOnDisk()) {
                if (editor->isChangedOnDisk())
                    (editor->isTextModified() ? modifiedInEditor : clean) << i;
            } else if (QFileInfo::exists(editor->fileName())) {
                editor->setFileOnDisk(true);
                modifiedInEditor << i;
            }
        }
        const QList<int> changed = modifiedInEditor + clean;
        forAll = 0;
        for (int k = 0; k < changed.size(); ++k) {
            const int tab = changed.at(k);
            const int remaining = changed.size() - k;
            const QString name = QFileInfo(editorAtCurrentView(tab)->fileName()).fileName();
            const QString text =
                k < modifiedInEditor.size()
                    ? tr("The unsaved file was also modified outside of OrvanIDE:\n\n%1\n\n"
                         "Reload this file and discard editor changes?")
                          .arg(name)
                    : tr("The file was modified outside of OrvanIDE:\n\n%1\n\nReload this file?").arg(name);
            const int answer = forAll ? forAll
                                      : askReload(&dialog,
                                                  remaining == 1 ? tr("1 file has changed - Reload?")
                                                                 : tr("%1 files have changed - Reload?").arg(remaining),
                                                  text, false);
            if (answer == AnswerYesToAll || answer == AnswerNoToAll)
                forAll = answer;
            if (answer == AnswerYes || answer == AnswerYesToAll)
                reloadEditorTab(tab);
            else if (answer == AnswerNo || answer == AnswerNoToAll)
                keepEditorVersion(tab);
        }
        anotherPass = !missing.isEmpty() || !changed.isEmpty();
    }
    m_reloadDialog = nullptr;
}

void OrvanIDE::reloadEditorTab(int tab)
{
    OrvanEditor *editor = editorAtCurrentView(tab);
    if (!editor)
        return;
    // The file is read back in the encoding the editor writes it in, which the loader chose for
    // this file; the encoding setting only applies to files without a mark of their own.
    if (!editor->reloadWithEncoding(editor->writesUtf8() ? QStringLiteral("UTF-8")
                                                         : QStringLiteral("ISO 8859-1 (Latin1)"))) {
        // Left as it was, the file would be asked about again at once, for ever.
        logInfo(tr("Reloading file \"%1\" failed; the editor keeps its version.").arg(editor->fileName()), true, 1);
        keepEditorVersion(tab);
        return;
    }
    applyEditorSettings(editor, true);
    m_views->markTab(editor);
    ui->actionUndo->setEnabled(false);
    editor->setFileOnDisk(true);
}

void OrvanIDE::keepMissingFile(int tab)
{
    OrvanEditor *editor = editorAtCurrentView(tab);
    if (!editor)
        return;
    editor->setFileOnDisk(false);
    editor->setModified(true);
    appendModifiedMark(currentTabWidget(), editor);
}

void OrvanIDE::keepEditorVersion(int tab)
{
    OrvanEditor *editor = editorAtCurrentView(tab);
    if (!editor)
        return;
    editor->setLastModified(QFileInfo(editor->fileName()).lastModified());
    editor->setModified(true);
    appendModifiedMark(currentTabWidget(), editor);
}
