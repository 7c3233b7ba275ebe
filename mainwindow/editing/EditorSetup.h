#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QVector>

struct IdeSettings;
class AutoIndenter;
class ExactCaseFileInfo;
class OrvanEditor;
class QWidget;

// How an editor looks and behaves by the settings: a new editor set up for its file, the editor
// options handed to an editor, the theme's colours and icons, and the keyword lists of the
// module's system file that every editor highlights.
class EditorSetup
{
public:
    explicit EditorSetup(const IdeSettings &settings);

    // The function names of the first system-file folder that holds a readable system file and
    // the compiler's instruction list; both stay empty when no folder holds one.
    void readKeywordLists();
    // Every editor lets go of the keyword lists before they go.
    static void releaseKeywords(const QList<OrvanEditor *> &editors);

    // A new editor on the page, holding the text of the file; its evaluation actions are
    // enabled while a debug session can evaluate.
    OrvanEditor *createEditor(QWidget *page, const ExactCaseFileInfo &file, const QString &text, bool utf8,
                              int firstLine, bool evaluationEnabled) const;
    // Hands the editor options of the settings to one editor; its styles only when they differ,
    // unless forced.
    void applyEditorSettings(OrvanEditor *editor, bool force) const;
    // The theme's colours, icons and syntax styles for every editor.
    void applyTheme(const QList<OrvanEditor *> &editors) const;
    // The icons of the editors' context menus in the current theme.
    static QVector<QIcon> setEditorActionIcons();
    // The indent options of the settings, for the settings read at the start and those the
    // options dialog applies.
    static void applyIndenterOptions(AutoIndenter &indenter, const IdeSettings &settings);

private:
    bool isDark() const;

    const IdeSettings &m_settings;
    QStringList m_functionKeywords;
    QStringList m_instructionKeywords;
};
