/*
 * Replaces plain text, never regular expressions, by looping over find, replace and count until
 * the editor finds no further match. The searches do not wrap at the end of the text, so the loop
 * does not come round to its own replacements. The three methods differ in where they search and
 * in how they put the cursor back.
 */
#include "mainwindow/editing/EditorReplacer.h"

#include "editor/OrvanEditor.h"

int EditorReplacer::replaceAllInEditor(OrvanEditor *editor, const QString &expression, const QString &replaceWith,
                                       bool caseSensitive, bool wholeWords)
{
    if (!editor)
        return 0;
    const int firstVisible = editor->firstVisibleLine();
    int line, index;
    editor->getCursorPosition(&line, &index);
    int count = 0;
    bool found = editor->findFirst(expression, false, caseSensitive, wholeWords, false, true, 0, 0, true);
    editor->beginUndoAction();
    while (found) {
        editor->replace(replaceWith);
        ++count;
        found = editor->findNext();
    }
    editor->endUndoAction();
    editor->selectAll(false);
    editor->setCursorPosition(qBound(0, line, qMax(0, editor->lines() - 1)), index);
    editor->setFirstVisibleLine(firstVisible);
    return count;
}

// The wrapAround option is not read here, and the cursor is not put back afterwards.
int EditorReplacer::replaceAllInSelection(OrvanEditor &editor, const QString &expression, const QString &replaceWith,
                                          const Options &options)
{
    int count = 0;
    editor.beginUndoAction();
    bool found = editor.findFirstInSelection(expression, false, options.caseSensitive, options.wholeWords, false, true);
    while (found) {
        editor.replace(replaceWith);
        ++count;
        found = editor.findNext();
    }
    editor.endUndoAction();
    return count;
}

int EditorReplacer::replaceAllFromCursor(OrvanEditor &editor, bool forward, const QString &expression,
                                         const QString &replaceWith, const Options &options)
{
    int count = 0;
    int lineCount = editor.lines();
    int cursorLine, cursorIndex;
    editor.getCursorPosition(&cursorLine, &cursorIndex);
    int lineFrom, indexFrom, lineTo, indexTo;
    editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    const bool hadSelection = lineFrom >= 0;
    const QString selected = hadSelection ? editor.selectedText() : QString();
    int startLine = 0;
    int startIndex = 0;
    if (!options.wrapAround) {
        startLine = hadSelection ? lineFrom : cursorLine;
        startIndex = hadSelection ? indexFrom : cursorIndex;
    }
    bool found = editor.findFirst(expression, false, options.caseSensitive, options.wholeWords, false, forward,
                                  startLine, startIndex, true);
    while (found) {
        editor.replace(replaceWith);
        ++count;
        if (editor.lines() != lineCount) {
            const int change = editor.lines() - lineCount;
            int reference, unused;
            editor.getCursorPosition(&reference, &unused);
            if (change > 0)
                reference -= change;
            if (cursorLine > reference)
                cursorLine += change;
            if (hadSelection && lineFrom > reference) {
                lineFrom += change;
                lineTo += change;
            }
            lineCount = editor.lines();
        }
        found = editor.findNext();
    }
    // The old selection is kept only if it still covers the same text; after a replacement inside
    // it, only the cursor is restored.
    if (hadSelection) {
        editor.setSelection(lineFrom, indexFrom, lineTo, indexTo);
        if (editor.selectedText() != selected) {
            editor.selectAll(false);
            editor.setCursorPosition(cursorLine, cursorIndex);
        }
    } else {
        editor.selectAll(false);
        editor.setCursorPosition(cursorLine, cursorIndex);
    }
    return count;
}
