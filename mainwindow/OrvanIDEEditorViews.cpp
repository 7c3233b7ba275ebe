#include "OrvanIDE.h"

#include "EditorTabWidget.h"
#include "ExactCaseFileInfo.h"
#include "OrvanEditor.h"
#include "Theme.h"
#include "ui_OrvanIDE.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>

// The editor tabs: creating them, finding their editors and keeping their "*" mark.

namespace {

OrvanEditor* editorAt(QTabWidget* view, int index)
{
    QWidget* page = view ? view->widget(index) : nullptr;
    if (!page)
        return nullptr;
    const QList<OrvanEditor*> editors = page->findChildren<OrvanEditor*>(QString(), Qt::FindDirectChildrenOnly);
    return editors.isEmpty() ? nullptr : editors.last();
}

} // namespace

OrvanEditor* OrvanIDE::editorAtCurrentView(int index)
{
    return editorAt(currentTabWidget(), index);
}

OrvanEditor* OrvanIDE::currentEditor()
{
    EditorTabWidget* view = currentTabWidget();
    return view->count() == 0 ? nullptr : editorAt(view, view->currentIndex());
}

QList<int> OrvanIDE::tabIndices() const
{
    QList<int> tabs;
    for (int i = 0; i < ui->editorsTabWidget->count(); ++i)
        tabs << i;
    return tabs;
}

void OrvanIDE::createEditor(const QString& name, const QString& text, bool utf8, int firstLine)
{
    const ExactCaseFileInfo info(name);
    const QString nativeName = nativeFilePath(info);
    EditorTabWidget* view = currentTabWidget();
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    const int index = view->addTab(page, info.fileName());
    view->setTabToolTip(index, nativeName);
    ui->actionGoTo->setEnabled(true);

    const bool dark = Theme::themeFromName(m_settings.theme) == 1;
    auto* editor = new OrvanEditor(page, m_settings.editorFont, m_settings.syntaxHighlighting && isOrvanFile(nativeName),
                                   m_settings.showLineNumbers,
                                   dark ? m_settings.syntaxStylesDark : m_settings.syntaxStyles,
                                   dark ? m_settings.wordMarkerColorDark : m_settings.wordMarkerColor,
                                   m_settings.autoRemoveTrailingSpaces, false);
    editor->setColors(Theme::editorColors());
    editor->setFileName(nativeName);
    if (info.exists())
        editor->setLastModified(info.lastModified());
    editor->setFunctionKeywords(m_functionKeywords);
    editor->setInstructionKeywords(m_instructionKeywords);
    editor->setTabWidth(m_settings.tabSize);
    editor->setIndentationsUseTabs(m_settings.insertTab);
    editor->setEolVisibility(m_settings.showLineBreakCharacters);
    layout->addWidget(editor);
    editor->setWritesUtf8(utf8);
    editor->setTextDetectEol(text);
    editor->setFirstVisibleLine(firstLine);
    editor->setCursorPosition(firstLine, 0);
    editor->setModified(false);
    editor->enableLexerTracking();

    connect(editor, &QsciScintilla::textChanged, this, &OrvanIDE::slotUpdateEditorTabMarking, Qt::UniqueConnection);
    connect(editor, &QsciScintilla::cursorPositionChanged, this, &OrvanIDE::slotEditorCursorPositionChanged,
            Qt::UniqueConnection);
    connect(editor, &QsciScintilla::selectionChanged, this, &OrvanIDE::slotEditorSelectionChanged,
            Qt::UniqueConnection);
    connect(editor, &QsciScintilla::copyAvailable, this, &OrvanIDE::slotTextSelected);
    connect(editor, &QsciScintilla::textChanged, this, &OrvanIDE::slotEditorTextChanged);

    applyEditorSettings(editor, true);
    ui->actionPaste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    updateLinesLabel(editor);
    updateSelectionLabel(editor);
    updateModeLabel(editor);
    view->setCurrentIndex(index);
    editor->setFocus();
    editor->rebuildCommentBlocks();
}

void OrvanIDE::applyEditorSettings(OrvanEditor* editor, bool force)
{
    if (editor->tabWidth() != m_settings.tabSize)
        editor->setTabWidth(m_settings.tabSize);
    if (editor->indentationsUseTabs() != m_settings.insertTab)
        editor->setIndentationsUseTabs(m_settings.insertTab);
    if (editor->eolVisibility() != m_settings.showLineBreakCharacters)
        editor->setEolVisibility(m_settings.showLineBreakCharacters);
    editor->setLineNumbersShown(m_settings.showLineNumbers);
    if (editor->autoIndent() != m_settings.autoIndent)
        editor->setAutoIndent(m_settings.autoIndent);
    editor->setRemoveTrailingBlanksOnReturn(m_settings.autoRemoveTrailingSpaces);

    const bool highlighting = m_settings.syntaxHighlighting && isOrvanFile(editor->fileName());
    const bool dark = Theme::themeFromName(m_settings.theme) == 1;
    const SyntaxStyleList& styles = dark ? m_settings.syntaxStylesDark : m_settings.syntaxStyles;
    if (!force && editor->lexerHighlighting() == highlighting && !editor->stylesDiffer(styles))
        return;
    editor->applyStyles(m_settings.editorFont, highlighting, styles,
                        dark ? m_settings.wordMarkerColorDark : m_settings.wordMarkerColor);
    editor->restyle();
}

void OrvanIDE::markTab(OrvanEditor* editor)
{
    EditorTabWidget* view = currentTabWidget();
    const int index = view->indexOf(editor->parentWidget());
    if (index < 0)
        return;
    QString text = view->tabText(index);
    const bool marked = text.endsWith(QLatin1Char('*'));
    if (editor->isTextModified() && !marked)
        view->setTabText(index, text + QLatin1Char('*'));
    else if (!editor->isTextModified() && marked)
        view->setTabText(index, text.chopped(1));
}

void OrvanIDE::slotUpdateEditorTabMarking()
{
    auto* editor = qobject_cast<OrvanEditor*>(sender());
    markTab(editor ? editor : currentEditor());
}

void OrvanIDE::slotEditorTabChanged(int index)
{
    if (index < 0)
        return;
    if (OrvanEditor* editor = currentEditor()) {
        slotTextSelected(editor->hasSelectedText());
        slotEditorTextChanged();
        updateLinesLabel(editor);
        updateCursorLabel(editor);
        updateSelectionLabel(editor);
        updateModeLabel(editor);
    }
}

void OrvanIDE::removeTabAt(int index)
{
    EditorTabWidget* view = currentTabWidget();
    QWidget* page = view->widget(index);
    view->removeTab(index);
    if (page)
        page->deleteLater();
}
