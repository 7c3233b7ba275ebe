#pragma once

#include <QString>

class OrvanEditor;

// Replacing every occurrence of a text inside one editor, with the editor's own find functions.
class EditorReplacer
{
public:
    struct Options
    {
        bool caseSensitive = false;
        bool wholeWords = false;
        bool wrapAround = false;
    };

    // From the top of the text, in one undo step; the cursor and the first visible line stay where
    // they were. The number replaced; 0 without an editor.
    static int replaceAllInEditor(OrvanEditor *editor, const QString &expression, const QString &replaceWith,
                                  bool caseSensitive, bool wholeWords);
    // Inside the selection, in one undo step.
    static int replaceAllInSelection(OrvanEditor &editor, const QString &expression, const QString &replaceWith,
                                     const Options &options);
    // From the top when wrapping around, else from the selection or the cursor, each occurrence an
    // undo step of its own; the cursor and the selection follow the lines that were added or
    // removed above them.
    static int replaceAllFromCursor(OrvanEditor &editor, bool forward, const QString &expression,
                                    const QString &replaceWith, const Options &options);
};
