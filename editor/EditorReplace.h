#pragma once

class QsciScintilla;
class QString;

// Replaces every occurrence of a literal text in an editor as one undo step and puts the cursor
// and the view back where they were; answers the number replaced (0 without an editor). A
// replacement that contains the searched text is never searched again.
int replaceAllInEditor(QsciScintilla *editor, const QString &expression, const QString &replaceText,
                       bool caseSensitive, bool wholeWords);
