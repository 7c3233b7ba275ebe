/*
 * Translates between the line and UTF-16 index of a search hit and the byte positions Scintilla
 * works with. Both directions measure from the start of the line, so only that line's text is
 * encoded or decoded. Out-of-range input is clamped to the document as it stands, since it may
 * have changed since the search.
 */
#include "editor/SearchPosition.h"

#include <Qsci/qsciscintilla.h>

namespace {

QString lineTextWithoutBreak(const QsciScintilla &editor, int line)
{
    QString text = editor.text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Outside UTF-8 mode each UTF-16 unit counts as one byte.
int encodedLength(const QsciScintilla &editor, const QString &text)
{
    return editor.isUtf8() ? text.toUtf8().size() : text.size();
}

} // namespace

namespace SearchPosition {

// In UTF-8, index 2 of "äb" lies 3 bytes after the line start, as "ä" takes two.
long editorPosition(const QsciScintilla &editor, int line, int index)
{
    line = qBound(0, line, qMax(0, editor.lines() - 1));
    const QString text = lineTextWithoutBreak(editor, line);
    index = qBound(0, index, text.size());
    // Never split a surrogate pair: the document holds the whole character or none of it.
    if (index > 0 && index < text.size() && text.at(index).isLowSurrogate())
        ++index;
    const long start = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    return start + encodedLength(editor, text.left(index));
}

void searchLineIndex(const QsciScintilla &editor, long position, int &line, int &index)
{
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    position = qBound(0L, position, length);
    line = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const long start = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    // Scintilla ends the range with a NUL, which fits in the terminator byte QByteArray keeps
    // beyond its size.
    QByteArray bytes(static_cast<int>(position - start), '\0');
    if (!bytes.isEmpty())
        editor.SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, position, bytes.data());
    index = editor.isUtf8() ? QString::fromUtf8(bytes).size() : bytes.size();
}

// A hit stays within its line: index 8 and length 5 in a line of 10 select 2 characters.
void selectHit(QsciScintilla &editor, int line, int index, int length)
{
    line = qBound(0, line, qMax(0, editor.lines() - 1));
    const int lineLength = lineTextWithoutBreak(editor, line).size();
    index = qBound(0, index, lineLength);
    if (index + length > lineLength)
        length = qMax(0, lineLength - index);
    // Unfolds the line first, as a selection in a folded line would stay hidden.
    editor.ensureLineVisible(line);
    const long start = editorPosition(editor, line, index);
    const long end = editorPosition(editor, line, index + qMax(0, length));
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
    editor.setFocus();
}

} // namespace SearchPosition
