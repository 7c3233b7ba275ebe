#pragma once

class QsciScintilla;

// The one place where search positions and editor positions meet. The search engine counts
// UTF-16 units of a line's text; the editor component counts bytes of its document (UTF-8 or
// Latin-1). Lines are the same on both sides.
namespace SearchPosition {

// Document position of the search index on a line; both are limited to the document.
long editorPosition(const QsciScintilla &editor, int line, int index);
// Line and search index of a document position.
void searchLineIndex(const QsciScintilla &editor, long position, int &line, int &index);
// Selects a hit, its line and index limited to the editor's text, makes it visible and focuses
// the editor.
void selectHit(QsciScintilla &editor, int line, int index, int length);

} // namespace SearchPosition
