#include "mainwindow/OrvanIDE.h"

#include "dialogs/FilePropertiesDialog.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/EditorViews.h"
#include "mainwindow/StatusIndicators.h"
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
    OrvanEditor *editor = currentEditor();
    if (!editor)
        return;
    int line, index;
    editor->getCursorPosition(&line, &index);
    const int oldLength = editor->text(line).size();
    QString lineEnd = QStringLiteral("\n");
    if (editor->eolMode() == QsciScintilla::EolMac)
        lineEnd = QStringLiteral("\r");
    else if (editor->eolMode() == QsciScintilla::EolWindows)
        lineEnd = QStringLiteral("\r\n");
    const QString indented = m_autoIndenter.indent(editor->text(), lineEnd);
    if (indented == editor->text())
        return;
    const int firstVisible = editor->firstVisibleLine();
    editor->selectAll();
    editor->replaceSelectedText(indented);
    editor->setCursorPosition(line, qMax(0, index + editor->text(line).size() - oldLength));
    editor->setFirstVisibleLine(firstVisible);
    editor->restyle();
}

void OrvanIDE::on_actionRemove_trailing_spaces_triggered()
{
    if (OrvanEditor *editor = currentEditor()) {
        editor->removeTrailingBlanks();
        editor->restyle();
    }
}

void OrvanIDE::slotTextSelected(bool selected)
{
    ui->actionCut->setEnabled(selected);
    ui->actionCopy->setEnabled(selected);
    ui->actionDelete->setEnabled(selected);
}

void OrvanIDE::slotEditorTextChanged()
{
    OrvanEditor *editor = currentEditor();
    if (!editor)
        return;
    const bool hasText = editor->length() > 0;
    for (QAction *action : {ui->actionSelect_All, ui->actionFind, ui->actionReplace})
        action->setEnabled(hasText);
    if (!hasText) {
        ui->actionFind_Next->setEnabled(false);
        ui->actionFind_Previous->setEnabled(false);
    }
    ui->actionUndo->setEnabled(editor->isUndoAvailable());
    ui->actionRedo->setEnabled(editor->isRedoAvailable());
}

void OrvanIDE::slotClipboardDataChanged()
{
    if (currentEditor())
        ui->actionPaste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
}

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
    if (OrvanEditor *editor = currentEditor())
        editor->setCursorPosition(int(qMax<qlonglong>(0, line - 1)), 0);
    m_views->hideGoToWindow();
}

void OrvanIDE::setLineEnds(int eolMode)
{
    OrvanEditor *editor = currentEditor();
    const auto mode = QsciScintilla::EolMode(eolMode);
    if (!editor || editor->eolMode() == mode)
        return;
    editor->setEolMode(mode);
    editor->convertEols(mode);
    if (m_settings.showLineBreakCharacters)
        editor->restyle();
}

void OrvanIDE::on_actionWindows_triggered()
{
    setLineEnds(QsciScintilla::EolWindows);
}

void OrvanIDE::on_actionLinux_triggered()
{
    setLineEnds(QsciScintilla::EolUnix);
}

void OrvanIDE::on_actionMac_triggered()
{
    setLineEnds(QsciScintilla::EolMac);
}

void OrvanIDE::slotShowFileProperties()
{
    const QString name = fileNameOfTab(currentTabWidget()->currentIndex());
    if (name.isEmpty() || QFileInfo(name).isRelative())
        return;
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
    if (!name.isEmpty() && QFileInfo(name).isAbsolute())
        showFolder(QFileInfo(name).absolutePath());
}
