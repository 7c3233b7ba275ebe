/*
 * Builds editors from the settings and brings open ones up to date when settings or theme change.
 * Keyword lists are read once by readKeywordLists and handed to each editor that createEditor
 * makes, so they have to be read before the first editor that needs them. Light or dark variants
 * of styles and word marker colour are picked through isDark in every place that styles an editor.
 */
#include "mainwindow/editing/EditorSetup.h"

#include "app/settings/ConfiguredPaths.h"
#include "app/settings/IdeSettings.h"
#include "app/theme/Theme.h"
#include "compiler/driver/OrvanCompiler.h"
#include "compiler/sysfiles/ModuleFile.h"
#include "editor/AutoIndenter.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "platform/ExactCaseFileInfo.h"

#include <QLayout>

EditorSetup::EditorSetup(const IdeSettings &settings)
    : m_settings(settings)
{
}

// The first configured folder whose module file loads, which load reports as 0, supplies the
// function names, and the search ends there. The instruction names come from the compiler object,
// but are taken only in that case. If no folder fits, both lists keep what they held.
void EditorSetup::readKeywordLists()
{
    OrvanCompiler compiler(QString(), nullptr, 31);
    ModuleFile reader;
    for (const QString &folder : m_settings.systemFilePaths) {
        const QString path = ConfiguredPaths::expandRootDir(folder) + QStringLiteral("/oac0100.oac");
        if (reader.load(path) == 0) {
            m_functionKeywords = reader.functionNames();
            m_instructionKeywords = compiler.instructionList();
            return;
        }
    }
}

// Empties the lists of the given editors only; the lists kept here stay and still go to editors
// created later.
void EditorSetup::releaseKeywords(const QList<OrvanEditor *> &editors)
{
    for (OrvanEditor *editor : editors) {
        editor->setFunctionKeywords({});
        editor->setInstructionKeywords({});
    }
}

bool EditorSetup::isDark() const
{
    return Theme::themeFromName(m_settings.theme) == 1;
}

// The page must already have a layout, since it is used unchecked; adding the editor to it makes
// the page its parent, which deletes it. The steps at the end depend on their order: the text
// comes before the scroll and cursor positions, which need existing lines, and the modified flag
// is cleared after the text was set, or a new tab would start out as changed.
OrvanEditor *EditorSetup::createEditor(QWidget *page, const ExactCaseFileInfo &file, const QString &text, bool utf8,
                                       int firstLine, bool evaluationEnabled) const
{
    const QString nativeName = nativeFilePath(file);
    const bool dark = isDark();
    auto *editor = new OrvanEditor(page, m_settings.editorFont,
                                   m_settings.syntaxHighlighting && OrvanIDE::isOrvanFile(nativeName),
                                   m_settings.showLineNumbers,
                                   dark ? m_settings.syntaxStylesDark : m_settings.syntaxStyles,
                                   dark ? m_settings.wordMarkerColorDark : m_settings.wordMarkerColor,
                                   m_settings.autoRemoveTrailingSpaces, evaluationEnabled);
    editor->setColors(Theme::editorColors());
    editor->setMenuIcons(setEditorActionIcons());
    editor->setFileName(nativeName);
    // A file that is not on disk yet has no time to remember.
    if (file.exists())
        editor->setLastModified(file.lastModified());
    editor->setFunctionKeywords(m_functionKeywords);
    editor->setInstructionKeywords(m_instructionKeywords);
    page->layout()->addWidget(editor);
    editor->setWritesUtf8(utf8);
    editor->setTextDetectEol(text);
    editor->setFirstVisibleLine(firstLine);
    editor->setCursorPosition(firstLine, 0);
    editor->setModified(false);
    editor->enableLexerTracking();
    return editor;
}

// Simple options are mostly set only where they differ. Restyling the whole text is the costly
// part, so it is skipped unless force is set or the font, the highlighting, a style or the marker
// colour changed.
void EditorSetup::applyEditorSettings(OrvanEditor *editor, bool force) const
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

    const bool highlighting = m_settings.syntaxHighlighting && OrvanIDE::isOrvanFile(editor->fileName());
    const bool dark = isDark();
    const SyntaxStyleList &styles = dark ? m_settings.syntaxStylesDark : m_settings.syntaxStyles;
    const QString &wordMarkerColor = dark ? m_settings.wordMarkerColorDark : m_settings.wordMarkerColor;
    // The lexer's first style holds the editor font, in its own weight and slant.
    const QFont lexerFont = editor->lexerFont();
    // Only family and size are compared. With a bold first style, comparing whole fonts would find
    // a difference on each call and restyle every time.
    const bool fontDiffers = lexerFont.family() != m_settings.editorFont.family()
                             || lexerFont.pointSize() != m_settings.editorFont.pointSize();
    if (!force && !fontDiffers && editor->lexerHighlighting() == highlighting && !editor->stylesDiffer(styles)
        && !editor->wordMarkerColorDiffers(wordMarkerColor))
        return;
    editor->applyStyles(m_settings.editorFont, highlighting, styles, wordMarkerColor);
    editor->restyle();
}

void EditorSetup::applyTheme(const QList<OrvanEditor *> &editors) const
{
    // Without an editor the icons would be read for nothing: each new editor reads its own.
    if (editors.isEmpty())
        return;
    // Colours and icons are fetched once and shared by all the editors. Nothing is compared here,
    // as in applyEditorSettings: a theme change styles each editor.
    const EditorColors colors = Theme::editorColors();
    const QVector<QIcon> icons = setEditorActionIcons();
    const bool dark = isDark();
    for (OrvanEditor *editor : editors) {
        editor->setColors(colors);
        editor->setMenuIcons(icons);
        editor->applyStyles(m_settings.editorFont,
                            m_settings.syntaxHighlighting && OrvanIDE::isOrvanFile(editor->fileName()),
                            dark ? m_settings.syntaxStylesDark : m_settings.syntaxStyles,
                            dark ? m_settings.wordMarkerColorDark : m_settings.wordMarkerColor);
    }
}

// Sets nothing itself but returns the icons for setMenuIcons. They carry no names, only positions,
// so a new or moved entry has to be matched where the editor uses them.
QVector<QIcon> EditorSetup::setEditorActionIcons()
{
    // For "watch" this gives :icons/16x16/watch.png and :icons/24x24/watch.png; small passes an
    // empty path in place of the larger picture.
    const auto both = [](const char *name) {
        return Theme::icon(QStringLiteral(":icons/16x16/%1.png").arg(QLatin1String(name)),
                           QStringLiteral(":icons/24x24/%1.png").arg(QLatin1String(name)));
    };
    const auto small = [](const char *name) {
        return Theme::icon(QStringLiteral(":icons/16x16/%1.png").arg(QLatin1String(name)), QString());
    };
    return {both("quickWatch"), both("watch"), both("evaluateString"), both("toggleBreakpoint"), small("undo"),
            small("redo"), small("cut"), small("copy"), small("paste"), small("delete")};
}

// Reads the settings passed in, not m_settings, and leaves the indenter's other options as they
// are.
void EditorSetup::applyIndenterOptions(AutoIndenter &indenter, const IdeSettings &settings)
{
    indenter.setIndentWidth(settings.indentWidth);
    indenter.setIndentLineComments(settings.indentLineComments);
    indenter.setIndentBlockComments(settings.indentBlockComments);
    indenter.setIndentPreprocessor(settings.indentPreprocessor);
}
