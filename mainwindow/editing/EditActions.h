#pragma once

#include <QString>

#include <functional>
#include <optional>

class AutoIndenter;
class EditorViews;
struct IdeSettings;

namespace Ui {
class OrvanIDE;
}

// The Edit menu as far as it depends on the current editor: which actions are enabled for its
// text, its selection and the clipboard, and the edits of the whole text (indenting, trailing
// blanks, line ends).
class EditActions
{
public:
    EditActions(Ui::OrvanIDE &ui, EditorViews &views, const AutoIndenter &autoIndenter, const IdeSettings &settings);

    // The search window's text, none while there is no search window: Find Next and Find
    // Previous need one.
    void setSearchTextProvider(std::function<std::optional<QString>()> provider) { m_searchText = std::move(provider); }

    void textSelected(bool selected);
    void editorTextChanged();
    void clipboardDataChanged();
    // The tab at the index of the active view became the current one: the project entries of the
    // menu name its file.
    void currentTabChanged(int index);
    // Without a tab left, nothing can be edited.
    void disableWithoutTabs();
    void autoIndent();
    void removeTrailingSpaces();
    void setLineEnds(int eolMode);

private:
    Ui::OrvanIDE &m_ui;
    EditorViews &m_views;
    const AutoIndenter &m_autoIndenter;
    const IdeSettings &m_settings;
    std::function<std::optional<QString>()> m_searchText;
};
