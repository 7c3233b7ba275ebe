/*
 * Keeps the Edit menu in step with the current editor and carries out the edits that change its
 * whole text. Changes of tab, selection, text and clipboard each have a method that sets the
 * actions concerned; a change of tab runs the selection and text updates too. Nothing about the
 * editor is stored: each call asks EditorViews for the current one. When the last tab is gone,
 * disableWithoutTabs() has to switch the actions off, as the other updates leave them alone
 * without an editor.
 */
#include "mainwindow/editing/EditActions.h"

#include "app/settings/IdeSettings.h"
#include "editor/AutoIndenter.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/editing/EditorViews.h"
#include "ui_OrvanIDE.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

EditActions::EditActions(Ui::OrvanIDE &ui, EditorViews &views, const AutoIndenter &autoIndenter,
                         const IdeSettings &settings)
    : m_ui(ui)
    , m_views(views)
    , m_autoIndenter(autoIndenter)
    , m_settings(settings)
{
}

void EditActions::textSelected(bool selected)
{
    m_ui.actionCut->setEnabled(selected);
    m_ui.actionCopy->setEnabled(selected);
    m_ui.actionDelete->setEnabled(selected);
}

void EditActions::editorTextChanged()
{
    OrvanEditor *editor = m_views.currentEditor();
    if (!editor)
        return;
    const bool hasText = editor->length() > 0;
    for (QAction *action : {m_ui.actionSelect_All, m_ui.actionFind, m_ui.actionReplace})
        action->setEnabled(hasText);
    // No provider set counts the same as no search window.
    const std::optional<QString> searchText = m_searchText ? m_searchText() : std::nullopt;
    // Find Next and Find Previous need text in the editor and a search text: "abc" enables them,
    // an empty entry disables them. With text but no search window, they keep the state they had.
    if (!hasText || searchText) {
        const bool again = hasText && searchText && !searchText->isEmpty();
        m_ui.actionFind_Next->setEnabled(again);
        m_ui.actionFind_Previous->setEnabled(again);
    }
    m_ui.actionUndo->setEnabled(editor->isUndoAvailable());
    m_ui.actionRedo->setEnabled(editor->isRedoAvailable());
}

void EditActions::clipboardDataChanged()
{
    if (m_views.currentEditor())
        m_ui.actionPaste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
}

void EditActions::currentTabChanged(int index)
{
    EditorTabWidget *view = m_views.currentTabWidget();
    // An index of -1 means that no tab is current; the project entries are then hidden or
    // disabled.
    OrvanEditor *tabEditor = index >= 0 ? m_views.editorAtCurrentView(index) : nullptr;
    const QString file = tabEditor ? tabEditor->fileName() : QString();
    if (view->count() > 0 && index != -1) {
        const QString bareName = QFileInfo(file).fileName();
        m_ui.actionAdd_currently_used_file->setVisible(true);
        m_ui.actionAdd_currently_used_file->setEnabled(bareName.endsWith(QLatin1String(".orv"), Qt::CaseInsensitive));
        m_ui.actionAdd_all_opened_files->setEnabled(true);
        // An ampersand in the file name is shown as such, not taken for the entry's mnemonic.
        m_ui.actionAdd_currently_used_file->setText(
            OrvanIDE::tr("&Add \"%1\"").arg(QString(bareName).replace(QLatin1Char('&'), QLatin1String("&&"))));
    } else {
        m_ui.actionAdd_currently_used_file->setVisible(false);
        m_ui.actionAdd_all_opened_files->setEnabled(false);
    }
    if (OrvanEditor *editor = m_views.currentEditor()) {
        textSelected(editor->hasSelectedText());
        editorTextChanged();
    }
}

void EditActions::disableWithoutTabs()
{
    if (m_views.currentTabWidget()->count() > 0)
        return;
    for (QAction *action : {m_ui.actionUndo, m_ui.actionRedo, m_ui.actionCut, m_ui.actionCopy, m_ui.actionPaste,
                            m_ui.actionDelete, m_ui.actionSelect_All, m_ui.actionFind, m_ui.actionFind_Next,
                            m_ui.actionFind_Previous, m_ui.actionReplace, m_ui.actionGoTo})
        action->setEnabled(false);
}

void EditActions::autoIndent()
{
    OrvanEditor *editor = m_views.currentEditor();
    if (!editor)
        return;
    int line, index;
    editor->getCursorPosition(&line, &index);
    // The length before indenting shows how far the text at the cursor moves.
    const int oldLength = editor->text(line).size();
    QString lineEnd = QStringLiteral("\n");
    if (editor->eolMode() == QsciScintilla::EolMac)
        lineEnd = QStringLiteral("\r");
    else if (editor->eolMode() == QsciScintilla::EolWindows)
        lineEnd = QStringLiteral("\r\n");
    const QString indented = m_autoIndenter.indent(editor->text(), lineEnd);
    if (indented == editor->text())
        return;
    // Replacing the text can scroll the view, so the top line is noted and set again afterwards.
    const int firstVisible = editor->firstVisibleLine();
    editor->replaceTextByLines(indented);
    // The cursor moves with its text: at column 4 in a line that grows from 10 to 14 characters it
    // goes to column 8. If the line loses more than the cursor had before it, column 0 is used.
    editor->setCursorPosition(line, qMax(0, index + editor->text(line).size() - oldLength));
    editor->setFirstVisibleLine(firstVisible);
    editor->restyle();
}

void EditActions::removeTrailingSpaces()
{
    if (OrvanEditor *editor = m_views.currentEditor()) {
        editor->removeTrailingBlanks();
        editor->restyle();
    }
}

void EditActions::setLineEnds(int eolMode)
{
    OrvanEditor *editor = m_views.currentEditor();
    const auto mode = QsciScintilla::EolMode(eolMode);
    if (!editor || editor->eolMode() == mode)
        return;
    editor->setEolMode(mode);
    // The mode set above counts only for lines typed from now on; the existing line ends need this
    // conversion.
    editor->convertEols(mode);
    // Line ends are visible only with this setting, so without it no new styling is needed.
    if (m_settings.showLineBreakCharacters)
        editor->restyle();
}
