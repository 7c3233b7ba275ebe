/*
 * Searches forward from the start without wrapping and replaces each match through the selection
 * that the search leaves. Cursor and scroll position are saved before the first search, because
 * searching moves both.
 */
#include "editor/EditorReplace.h"

#include <Qsci/qsciscintilla.h>

int replaceAllInEditor(QsciScintilla *editor, const QString &expression, const QString &replaceText,
                       bool caseSensitive, bool wholeWords)
{
    if (!editor || expression.isEmpty())
        return 0;
    const int firstVisible = editor->firstVisibleLine();
    int cursorLine = 0;
    int cursorIndex = 0;
    editor->getCursorPosition(&cursorLine, &cursorIndex);
    int count = 0;
    bool found = editor->findFirst(expression, false, caseSensitive, wholeWords, false, true, 0, 0, true);
    editor->beginUndoAction();
    long searchFrom = 0;
    while (found) {
        const long start = editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        // Only text after the last replacement is searched, so the loop always ends.
        if (start < searchFrom)
            break;
        editor->replace(replaceText);
        ++count;
        // The editor keeps the new text selected, so its end is where searching may resume:
        // replacing "a" by "aa" at 0 gives 2.
        searchFrom = editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
        found = editor->findNext();
    }
    editor->endUndoAction();
    editor->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                          editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    // Replacing may have removed lines, so the old line number is held within the text.
    cursorLine = qBound(0, cursorLine, qMax(0, editor->lines() - 1));
    editor->setCursorPosition(cursorLine, cursorIndex);
    editor->setFirstVisibleLine(firstVisible);
    return count;
}
