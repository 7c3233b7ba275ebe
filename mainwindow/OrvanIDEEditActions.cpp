/*
 * Carries out editing commands on the current editor and keeps the window in step with what
 * editors report. Simple commands go straight to the editor and do nothing when none is open;
 * indenting, trailing spaces and line ends go through m_editActions. Text, cursor and selection
 * changes come back as slots that refresh the action states, the status labels, the go-to window
 * and the code navigator. The last methods show the properties or the folder of the file in the
 * current tab.
 */
#include "mainwindow/OrvanIDE.h"

#include "dialogs/FilePropertiesDialog.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/StatusIndicators.h"
#include "mainwindow/editing/EditActions.h"
#include "mainwindow/editing/EditorViews.h"
#include "ui_OrvanIDE.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

// The Edit menu: every action works on the editor the user is in.

void OrvanIDE::on_actionCut_triggered()
{
    if (OrvanEditor *editor = currentEditor())
        editor->cut();
}

void OrvanIDE::on_actionCopy_triggered()
{
    if (OrvanEditor *editor = currentEditor())
        editor->copy();
}

void OrvanIDE::on_actionPaste_triggered()
{
    if (OrvanEditor *editor = currentEditor())
        editor->paste();
}

void OrvanIDE::on_actionDelete_triggered()
{
    if (OrvanEditor *editor = currentEditor())
        editor->removeSelectedText();
}

void OrvanIDE::on_actionSelect_All_triggered()
{
    if (OrvanEditor *editor = currentEditor())
        editor->selectAll();
}

void OrvanIDE::on_actionUndo_triggered()
{
    if (OrvanEditor *editor = currentEditor())
        editor->undo();
}

void OrvanIDE::on_actionRedo_triggered()
{
    if (OrvanEditor *editor = currentEditor())
        editor->redo();
}

void OrvanIDE::on_actionAuto_Indent_triggered()
{
    m_editActions->autoIndent();
}

void OrvanIDE::on_actionRemove_trailing_spaces_triggered()
{
    m_editActions->removeTrailingSpaces();
}

void OrvanIDE::slotTextSelected(bool selected)
{
    m_editActions->textSelected(selected);
}

void OrvanIDE::slotEditorTextChanged()
{
    m_editActions->editorTextChanged();
    // The editor whose text changed: a reload or a replace across files changes editors that are
    // not the current one.
    auto *editor = qobject_cast<OrvanEditor *>(sender());
    // A call made outside any signal, or a sender of another class, leaves the cast null.
    if (!editor)
        editor = currentEditor();
    // The signal carries the whole text, so it is fetched just when a code navigator exists.
    if (editor && m_docks->codeNavigator())
        emit signalUpdateCodeNavigator(editor->fileName(), editor->text());
}

void OrvanIDE::slotClipboardDataChanged()
{
    m_editActions->clipboardDataChanged();
}

// The two arguments are ignored; the label is refreshed from the current editor instead.
void OrvanIDE::slotEditorCursorPositionChanged(int, int)
{
    if (OrvanEditor *editor = currentEditor())
        m_status->updateCursorLabel(editor);
    m_views->updateGoToWindow();
}

void OrvanIDE::slotEditorSelectionChanged()
{
    if (OrvanEditor *editor = currentEditor()) {
        m_status->updateSelectionLabel(editor);
        editor->restyle();
    }
}

void OrvanIDE::slotEditorOverwriteModeChanged()
{
    if (OrvanEditor *editor = currentEditor())
        m_status->updateModeLabel(editor);
}

void OrvanIDE::slotEditorViewportChanged()
{
    if (OrvanEditor *editor = currentEditor())
        editor->restyle();
}

void OrvanIDE::slotGoToLine(qlonglong line)
{
    // line counts from 1 and the editor from 0: 12 becomes 11, and both 1 and 0 give 0, the first
    // line.
    if (OrvanEditor *editor = currentEditor())
        editor->setCursorPosition(int(qMax<qlonglong>(0, line - 1)), 0);
    m_views->hideGoToWindow();
}

void OrvanIDE::on_actionWindows_triggered()
{
    m_editActions->setLineEnds(QsciScintilla::EolWindows);
}

void OrvanIDE::on_actionLinux_triggered()
{
    m_editActions->setLineEnds(QsciScintilla::EolUnix);
}

void OrvanIDE::on_actionMac_triggered()
{
    m_editActions->setLineEnds(QsciScintilla::EolMac);
}

void OrvanIDE::slotShowFileProperties()
{
    const QString name = fileNameOfTab(currentTabWidget()->currentIndex());
    // A relative name would be looked up in the working directory, which need not hold the file,
    // so no dialog opens for such a tab.
    if (name.isEmpty() || QFileInfo(name).isRelative())
        return;
    // show() returns at once, so the dialog has to outlive this method; it lives on the heap and
    // deletes itself when closed.
    auto *dialog = new FilePropertiesDialog(name, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void OrvanIDE::showFolder(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void OrvanIDE::slotOpenFileFolderInExplorer()
{
    const QString name = fileNameOfTab(currentTabWidget()->currentIndex());
    // absolutePath() leaves out the file name: for /work/a.txt the folder opened is /work.
    if (!name.isEmpty() && QFileInfo(name).isAbsolute())
        showFolder(QFileInfo(name).absolutePath());
}
