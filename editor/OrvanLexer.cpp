/*
 * Splits the lines on screen into tokens, picks a style for each token and passes the editor runs
 * of styled bytes. A repaint enters through styleText, which goes to styleVisibleLines; that walks
 * the lines in order through tokenizeLine and then either styles a line or adds it to a pending
 * comment run. The string state and the pending run live in members between lines, so lines must
 * be handled top to bottom. The runs are laid end to end, so their lengths must add up to the
 * exact bytes of the text. Edits arrive separately through slotModified, which renumbers, drops
 * and rereads block directives so that the next repaint starts at the right depth.
 */
#include "editor/OrvanLexer.h"

#include <QColor>
#include <QFont>
#include <QRegularExpression>
#include <Qsci/qsciscintilla.h>
#include <cmath>

namespace {

const QString umlauts = QStringLiteral("\u00f6\u00e4\u00fc\u00d6\u00c4\u00dc\u00df");

// The dot counts as part of a word so that 1.5 stays one token, and the dollar sign so that a name
// such as a$ does.
bool isWordCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '.'
           || u == '$' || umlauts.contains(c);
}

// The range from '+' to ':' also takes in the digits and the dot, but tokenizeLine asks
// isWordCharacter first, so those never get here from it.
bool isSpecialCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '+' && u <= ':') || QStringLiteral("%&/()=][<>,;*~#").contains(c);
}

// Decides where a word ends for marking the selection, apart from the tokenizer's own classes.
// Underscore and dollar are not separators, so selecting "max" does not mark it inside "max_1".
bool isSeparator(QChar c)
{
    static const QString separators = QStringLiteral("\"'`#\\^\u00b0<>|\u20ac\u00b5\u00a7!%&/()=?\u00b4{[]}~@*+;,.-:");
    return c.isSpace() || separators.contains(c);
}

// The non-capturing group keeps the anchors around the whole pattern; without it an alternation
// would tie \A to its first branch and \z to its last.
QRegularExpression fullMatch(const QString &pattern, bool caseInsensitive = true)
{
    return QRegularExpression(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z"),
                              caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                              : QRegularExpression::NoPatternOption);
}

struct Patterns
{
    // The number forms accepted here are, for example, 12, 1.5 and 10k as decimal, 101b as binary,
    // 0ffh as hexadecimal and 17o as octal. A hexadecimal number must begin with a digit, so ffh
    // is an ordinary word.
    QRegularExpression decimal = fullMatch(QStringLiteral("\\d+(\\.\\d+|m|k)?"));
    QRegularExpression binary = fullMatch(QStringLiteral("[01]+b"));
    QRegularExpression hexadecimal = fullMatch(QStringLiteral("\\d+[\\da-f]*h"));
    QRegularExpression octal = fullMatch(QStringLiteral("[0-7]+o"));
    // Catches tokens that begin like a number but fit none of the forms above, such as 1.2.3, or
    // 12b, where the 2 is no binary digit. styleOfToken tries it after the valid forms.
    QRegularExpression invalidNumber = fullMatch(QStringLiteral(
        "((\\..*)|(\\d.*[\u00f6\u00e4\u00fc\u00d6\u00c4\u00dc\u00df].*)|(\\d.*[a-z].*\\d)|(\\d+\\.(\\d*[a-z.]+\\d*)*)"
        "|(\\d.*[ac-gijlnp-z.]+)|(\\d.*\\D.*[km])|(([2-9]|\\d.*[2-9a-z.]).*b)|(\\d.*[.g-z].*h)"
        "|(([89]|\\d.*[a-z89.]).*o))"));
    // Matched with case, since both cases of the umlauts are listed.
    QRegularExpression umlaut = fullMatch(QStringLiteral("(.*[\u00f6\u00e4\u00fc\u00d6\u00c4\u00dc\u00df].*)"), false);
    QRegularExpression special = fullMatch(QStringLiteral("[%&/()=\\]\\[<>,;*~#+-:]+"));
    // Has no case option, so the text must already be lower case, as directiveText makes it. The
    // directive must be followed by the end of the line or a listed character, so "#cmx" is no
    // directive.
    QRegularExpression blockDirective = QRegularExpression(QStringLiteral(
        "^\\s*(#(cm|comment|endcm|endcomment))($|[ \\t%&/()=\\]\\[<>,;:\\-+*~#]+)"));
    Patterns()
    {
        for (QRegularExpression *re : {&decimal, &binary, &hexadecimal, &octal, &invalidNumber, &umlaut, &special,
                                       &blockDirective})
            re->optimize();
    }
};

// Built once, on first use, and then shared, so the expressions are not compiled again for each
// token.
const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

// The carriage return has to go because blockDirective does not allow one after the directive:
// "#cm\r\n" would otherwise not match.
QString directiveText(QString line)
{
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    return line.toLower();
}

} // namespace

OrvanLexer::OrvanLexer(QObject *parent)
    : QsciLexerCustom(nullptr)
{
    setParent(parent);
    const QFont font(QStringLiteral("Consolas"), 12);
    setDefaultFont(font);
    setDefaultColor(Qt::black);
    setDefaultPaper(Qt::white);
    setPaper(Qt::white, -1);
    setColor(Qt::red, Functions);
    setColor(Qt::blue, Instructions);
    setColor(Qt::green, Comments);
    setColor(Qt::green, Preprocessor);
    setColor(Qt::green, Strings);
    setFont(font, -1);
}

const char *OrvanLexer::language() const
{
    return "OrvanBasic";
}

QString OrvanLexer::description(int) const
{
    return QString();
}

const char *OrvanLexer::wordCharacters() const
{
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$";
}

// The requested range is ignored; each call styles the visible lines as a whole.
void OrvanLexer::styleText(int, int)
{
    styleVisibleLines();
}

// Null while the lexer is attached to no editor, which is why the entry points test it before use.
QsciScintilla *OrvanLexer::sci() const
{
    return editor();
}

int OrvanLexer::encodedLength(const QString &text) const
{
    if (!sci() || !sci()->isUtf8())
        return text.size();
    int bytes = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800     ? 2
                            : c.isSurrogate() ? 2
                                              : 3;
    }
    return bytes;
}

// Joined together, the tokens give back the text exactly, spaces and line end included; the byte
// counts in the styling code depend on that. The call also reads and replaces the string state
// left by the line before, so calling it out of order changes the result.
QStringList OrvanLexer::tokenizeLine(const QString &text)
{
    QStringList tokens;
    lineStartsInString = stringContinues;
    bool inString = lineStartsInString;
    stringContinues = false;
    QString word;
    QString other;
    bool afterAmpersand = false;
    // Empty buffers are skipped, so no token is ever empty and styleOfToken may read its first
    // character.
    auto emitBuffer = [&tokens](QString &buffer) {
        if (!buffer.isEmpty()) {
            tokens.append(buffer);
            buffer.clear();
        }
    };
    const int length = text.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        // A closing quote belongs to the token it ends, while an opening quote first flushes what
        // came before and then starts a new token.
        if (c == QLatin1Char('"')) {
            if (inString) {
                word.append(c);
                emitBuffer(word);
            } else {
                emitBuffer(other);
                emitBuffer(word);
                word.append(c);
            }
            inString = !inString;
        } else if (inString) {
            // An escaped quote is taken as a pair, so it does not end the string.
            if (c == QLatin1Char('\\') && i + 1 < length && text.at(i + 1) == QLatin1Char('"')) {
                word.append(text.midRef(i, 2));
                // Steps over the quote just taken; otherwise the next round would see it as the
                // closing one.
                ++i;
            } else if (c == QLatin1Char('\'') && afterAmpersand) {
                // After an ampersand, with at most spaces between, an apostrophe starts a comment
                // even inside the open string. For "abc & 'note the tokens are the string up to
                // the apostrophe and then the comment, and stringContinues stays true for the next
                // line.
                emitBuffer(word);
                tokens.append(text.mid(i));
                return tokens;
            } else {
                word.append(c);
                if (c == QLatin1Char('&')) {
                    stringContinues = true;
                    afterAmpersand = true;
                } else if (c != QLatin1Char(' ')) {
                    // Spaces leave the flag alone, so the ampersand and the apostrophe need not
                    // touch.
                    afterAmpersand = false;
                }
            }
        } else if (c == QLatin1Char('\'')) {
            emitBuffer(other);
            emitBuffer(word);
            tokens.append(text.mid(i));
            return tokens;
        } else {
            if (isWordCharacter(c)) {
                emitBuffer(other);
                word.append(c);
            } else if (isSpecialCharacter(c)) {
                // Outside strings at most one of the two buffers holds text, since adding to one
                // flushes the other, so flushing a single one is enough and keeps the order.
                if (!other.isEmpty())
                    emitBuffer(other);
                else
                    emitBuffer(word);
                tokens.append(QString(c));
            } else {
                emitBuffer(word);
                other.append(c);
            }
            // Text after the closing quote cancels a continuation noted inside the string. In "a &
            // b" followed by a line end, the line end itself does so.
            stringContinues = false;
        }
    }
    emitBuffer(other);
    emitBuffer(word);
    return tokens;
}

// The order of the tests decides: quotes and comments first, then the name lists, and only then
// the number forms. A listed name therefore keeps its style even if it contains an umlaut, while
// an unlisted one with an umlaut is shown as InvalidNumber.
int OrvanLexer::styleOfToken(const QString &token) const
{
    if (token.startsWith(QLatin1Char('"')))
        return Strings;
    if (token.startsWith(QLatin1Char('\'')))
        return Comments;
    const QString upper = token.toUpper();
    if (instructionNames.contains(upper))
        return Instructions;
    if (functionNames.contains(upper))
        return Functions;
    const Patterns &p = patterns();
    const QChar first = token.at(0);
    if (first.isDigit() || first == QLatin1Char('.')) {
        if (p.decimal.match(token).hasMatch())
            return Decimal;
        if (p.binary.match(token).hasMatch())
            return Binary;
        if (p.hexadecimal.match(token).hasMatch())
            return Hexadecimal;
        if (p.octal.match(token).hasMatch())
            return Octal;
        if (p.invalidNumber.match(token).hasMatch())
            return InvalidNumber;
    }
    if (p.umlaut.match(token).hasMatch())
        return InvalidNumber;
    if (p.special.match(token).hasMatch())
        return SpecialCharacters;
    return Default;
}

// setStyling colours from where the last run ended and moves on by the length, so a run left out
// or counted wrongly would shift all the styles after it.
void OrvanLexer::styleBytes(int length, int style)
{
    if (length > 0)
        setStyling(length, style);
}

// Must run before anything else is styled, because the pending bytes lie in front of it.
void OrvanLexer::flushPendingComment()
{
    styleBytes(pendingCommentLength, Comments);
    pendingCommentLength = 0;
}

// Expects tokens from the latest tokenizeLine call, since it relies on lineStartsInString.
// significant is the first non-blank token in upper case, joined with the next one if it is a lone
// "#".
void OrvanLexer::styleOrdinaryLine(QStringList tokens, const QString &significant)
{
    flushPendingComment();
    if (lineStartsInString) {
        // The rest of a continued string has no opening quote, so styleOfToken could not recognise
        // it. In a line such as abc" + x the first token, abc", is styled here and removed, and
        // the others go through the loop below.
        if (!tokens.isEmpty() && tokens.first().toUpper() == significant && !tokens.first().trimmed().isEmpty()) {
            styleBytes(encodedLength(tokens.takeFirst()), Strings);
        } else if (tokens.size() > 1 && tokens.first().trimmed().isEmpty()) {
            styleBytes(encodedLength(tokens.takeFirst()), Strings);
            styleBytes(encodedLength(tokens.takeFirst()), Strings);
        }
    } else if (significant.startsWith(QLatin1Char('#'))) {
        int preprocessorBytes = 0;
        int restBytes = 0;
        bool inComment = false;
        // A directive line gets just two runs: everything up to the comment, then the comment. An
        // apostrophe in a quoted token such as "it's" does not start the comment.
        for (const QString &token : qAsConst(tokens)) {
            if (inComment) {
                restBytes += encodedLength(token);
                continue;
            }
            const int apostrophe = token.indexOf(QLatin1Char('\''));
            if (!token.startsWith(QLatin1Char('"')) && apostrophe >= 0) {
                preprocessorBytes += encodedLength(token.left(apostrophe));
                restBytes += encodedLength(token.mid(apostrophe));
                inComment = true;
            } else {
                preprocessorBytes += encodedLength(token);
            }
        }
        styleBytes(preprocessorBytes, Preprocessor);
        styleBytes(restBytes, Comments);
        return;
    }
    for (const QString &token : qAsConst(tokens))
        styleBytes(encodedLength(token), styleOfToken(token));
}

void OrvanLexer::styleVisibleLines()
{
    QsciScintilla *editor = sci();
    if (!editor)
        return;
    const int lastLine = editor->lines() - 1;
    int first = editor->firstVisibleLine();
    int last = qMin(first + static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)), lastLine);
    if (!highlightingOn) {
        const long from = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, first);
        // The end is the start of the line after the last one, or the document length when there
        // is no such line.
        const long to = last < lastLine ? editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, last + 1)
                                        : editor->length();
        startStyling(static_cast<int>(from));
        styleBytes(static_cast<int>(to - from), Default);
        markSelectedWord(-1, QString());
        return;
    }
    // Only a line with an ampersand can hand an open string to the next one, so going back to a
    // line whose predecessor has none guarantees that the string state may start as false.
    while (first > 0 && editor->text(first - 1).contains(QLatin1Char('&')))
        --first;
    // The line below may have been coloured as the continuation of a string that the deletion
    // ended, so one more line is restyled.
    if (textWasDeleted && deletedTextHadAmpersand) {
        deletedTextHadAmpersand = false;
        last = qMin(last + 1, lastLine);
    }
    // Has to follow the step back above, as the depth must belong to the line where styling really
    // starts.
    int depth = depthAt(first);
    lineCountAtStyling = editor->lines();
    textWasDeleted = false;
    const int startPosition = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, first));
    startStyling(startPosition);
    pendingCommentLength = 0;
    lineStartsInString = false;
    stringContinues = false;
    QString styledText;
    for (int line = first; line <= last; ++line) {
        const QString text = editor->text(line);
        styledText += text;
        const QStringList tokens = tokenizeLine(text);
        if (tokens.isEmpty()) {
            if (pendingCommentLength > 0 && line == lastLine)
                flushPendingComment();
            continue;
        }
        QString significant = tokens.first().toUpper();
        int next = 1;
        if (significant.trimmed().isEmpty()) {
            significant = tokens.size() > 1 ? tokens.at(1).toUpper() : QString();
            next = 2;
        }
        // The tokenizer splits "#" from the word behind it. For an indented "  #cm" the tokens are
        // the blanks, "#" and "cm", so next is 2 and the result is "#CM".
        if (significant == QLatin1String("#") && next < tokens.size())
            significant += tokens.at(next).toUpper();
        const bool opens = significant == QLatin1String("#CM") || significant == QLatin1String("#COMMENT");
        const bool closes = significant == QLatin1String("#ENDCM") || significant == QLatin1String("#ENDCOMMENT");
        bool joinsComment = false;
        // The outermost opening and closing lines are styled as directives, and nested ones join
        // the comment. For #cm, #cm, #endcm, #endcm the depth goes 1, 2, 1, 0, so only the middle
        // two join. A closing line at depth 0 is treated as an ordinary line.
        if (opens) {
            ++depth;
            joinsComment = depth > 1;
        } else if (closes && depth > 0) {
            --depth;
            joinsComment = depth > 0;
        } else {
            joinsComment = depth > 0;
        }
        if (joinsComment) {
            // Comment lines are only added up here and coloured in one run by the flush.
            pendingCommentLength += encodedLength(text);
            if (line == lastLine || line >= last)
                flushPendingComment();
        } else {
            styleOrdinaryLine(tokens, significant);
        }
    }
    flushPendingComment();
    markSelectedWord(startPosition, styledText);
}

// Marks each whole-word occurrence of the selected word in the styled text, ignoring case. The old
// marks are cleared first, so each early return leaves the range unmarked. A negative
// startPosition clears the whole document.
void OrvanLexer::markSelectedWord(int startPosition, const QString &styledText)
{
    QsciScintilla *editor = sci();
    editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, 0);
    if (startPosition < 0) {
        editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, editor->length());
        return;
    }
    const int styledBytes = encodedLength(styledText);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, startPosition, styledBytes);
    int lineFrom, indexFrom, lineTo, indexTo;
    editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    const QString selection = editor->selectedText();
    if (styledText.isEmpty() || selection.isEmpty() || lineFrom != lineTo)
        return;
    // Only a single word is marked, so a selection containing a separator ends here.
    for (const QChar c : selection) {
        if (isSeparator(c))
            return;
    }
    // Neighbours of the selection, read through byte positions so the line's encoding never matters.
    const long selectionStart = editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long lineStart = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, lineFrom);
    QString lineText = editor->text(lineFrom);
    lineText.remove(QLatin1Char('\r'));
    lineText.remove(QLatin1Char('\n'));
    const QByteArray lineBytes = editor->isUtf8() ? lineText.toUtf8() : lineText.toLatin1();
    const QByteArray beforeBytes = lineBytes.left(static_cast<int>(selectionStart - lineStart));
    const int beforeIndex = (editor->isUtf8() ? QString::fromUtf8(beforeBytes) : QString::fromLatin1(beforeBytes)).size();
    const QChar before = beforeIndex > 0 ? lineText.at(beforeIndex - 1) : QLatin1Char(' ');
    const int afterIndex = beforeIndex + selection.size();
    const QChar after = afterIndex < lineText.size() ? lineText.at(afterIndex) : QLatin1Char(' ');
    if (!isSeparator(before) || !isSeparator(after))
        return;
    QString haystack = styledText;
    // Each line-end character becomes one space, so indexes still correspond to styledText.
    haystack.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int from = 0;
    while ((from = haystack.indexOf(selection, from, Qt::CaseInsensitive)) >= 0) {
        const int end = from + selection.size();
        const bool beforeOk = from == 0 || isSeparator(haystack.at(from - 1));
        const bool afterOk = end >= haystack.size() || isSeparator(haystack.at(end));
        if (beforeOk && afterOk) {
            const int bytePosition = startPosition + encodedLength(haystack.left(from));
            editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, bytePosition,
                                  encodedLength(selection));
        }
        from = end;
    }
}

int OrvanLexer::depthAt(int line) const
{
    int depth = 0;
    for (const CommentDirective &directive : directives) {
        if (directive.line >= line)
            break;
        depth = directive.kind == 0 ? depth + 1 : qMax(0, depth - 1);
    }
    return depth;
}

// Only adds entries, so callers must first remove those for the same lines or they would be
// counted twice. Inserting before the first entry at or after the line keeps the list sorted.
void OrvanLexer::rescanLines(int from, int to)
{
    QsciScintilla *editor = sci();
    if (!editor)
        return;
    to = qMin(to, editor->lines() - 1);
    if (from < 0 || to < from)
        return;
    const QRegularExpression &pattern = patterns().blockDirective;
    for (int line = from; line <= to; ++line) {
        const QRegularExpressionMatch match = pattern.match(directiveText(editor->text(line)));
        if (!match.hasMatch())
            continue;
        const QString directive = match.captured(1);
        const int kind = directive == QLatin1String("#cm") || directive == QLatin1String("#comment") ? 0 : 1;
        auto position = std::find_if(directives.begin(), directives.end(),
                                     [line](const CommentDirective &d) { return d.line >= line; });
        directives.insert(position, CommentDirective{line, kind});
    }
}

// Drops the entries from fromLine to toLine, both included, and moves the later ones by shift.
// Their order does not change.
void OrvanLexer::removeDirectives(int fromLine, int toLine, int shift)
{
    QVector<CommentDirective> kept;
    kept.reserve(directives.size());
    for (CommentDirective directive : qAsConst(directives)) {
        if (directive.line >= fromLine && directive.line <= toLine)
            continue;
        if (directive.line > toLine)
            directive.line += shift;
        kept.append(directive);
    }
    directives = kept;
}

void OrvanLexer::slotModified(int startModify, int type, const char *text, int textLen, int, int, int, int, int,
                              int)
{
    QsciScintilla *editor = sci();
    if (!trackingEnabled || !editor)
        return;
    const int startLine = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, startModify));
    const int endLine =
        static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, startModify + textLen));
    // By now the text is gone and its ends are joined in one line, which may form or break a
    // directive, so that line is read again.
    if (type & QsciScintillaBase::SC_MOD_DELETETEXT) {
        rescanLines(deleteStartLine, deleteStartLine);
        textWasDeleted = true;
    }
    if (type & QsciScintillaBase::SC_MOD_BEFOREDELETE) {
        // The notification carries no text before a deletion; the range is read from the document.
        QByteArray deleted(textLen + 1, '\0');
        // The extra byte in the buffer is for the terminating zero that Scintilla writes.
        editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, startModify, startModify + textLen, deleted.data());
        deletedTextHadAmpersand = deleted.contains('&');
        if (startLine >= 0 && startLine <= endLine)
            removeDirectives(startLine, endLine, -(endLine - startLine));
        deleteStartLine = startLine;
    }
    if (type & QsciScintillaBase::SC_MOD_INSERTTEXT) {
        const QByteArray inserted(text ? text : "", text ? textLen : 0);
        const bool singleLineEnd = inserted == "\n" || inserted == "\r" || inserted == "\r\n";
        if (singleLineEnd && editor->lines() == lineCountAtStyling)
            return;
        if (startLine >= 0 && startLine <= endLine)
            removeDirectives(startLine, endLine, endLine - startLine);
        rescanLines(startLine, endLine + (endLine - startLine));
    }
}

void OrvanLexer::slotLineMargin()
{
    QsciScintilla *editor = sci();
    if (!editor)
        return;
    if (lineNumbersShown) {
        const int lineCount = editor->lines();
        // The maximum with 1 keeps the logarithm defined; 999 lines give 3 digits and 1000 give 4.
        const int digits = static_cast<int>(std::log10(static_cast<double>(qMax(1, lineCount)))) + 1;
        if (digits != lineNumberDigits) {
            lineNumberDigits = digits;
            // The string serves only to measure the width. 1234 lines give "12340", one digit more
            // than needed.
            editor->setMarginWidth(0, digits <= 3 ? QStringLiteral("9999") : QString::number(lineCount * 10));
        }
    } else if (lineNumberDigits != 0) {
        editor->setMarginWidth(0, 0);
        // Zero stands for a hidden margin. No line count yields zero digits, so showing the
        // numbers again always sets the width.
        lineNumberDigits = 0;
    }
}

// Only stores the choice; the next run of styleVisibleLines applies it.
void OrvanLexer::setHighlighting(bool on)
{
    highlightingOn = on;
}

bool OrvanLexer::highlighting() const
{
    return highlightingOn;
}

void OrvanLexer::setShowLineNumbers(bool show)
{
    lineNumbersShown = show;
    slotLineMargin();
}

bool OrvanLexer::showLineNumbers() const
{
    return lineNumbersShown;
}

// Names must come in upper case, since styleOfToken looks up the upper-case token and would never
// find any other spelling.
void OrvanLexer::setFunctionNames(const QStringList &names)
{
    functionNames = QSet<QString>(names.cbegin(), names.cend());
}

void OrvanLexer::setInstructionNames(const QStringList &names)
{
    instructionNames = QSet<QString>(names.cbegin(), names.cend());
}

// Until this is called slotModified ignores edits, so the directive list does not follow the
// document.
void OrvanLexer::enableTracking()
{
    trackingEnabled = true;
}

// Reads the whole document afresh. The list is cleared first because rescanLines does not replace
// entries.
void OrvanLexer::rebuildCommentBlocks()
{
    directives.clear();
    if (sci())
        rescanLines(0, sci()->lines() - 1);
}

void OrvanLexer::setDefaultColors(const QColor &color, const QColor &paper)
{
    setDefaultColor(color);
    setDefaultPaper(paper);
    setPaper(paper, -1);
}

QVector<OrvanLexer::CommentDirective> OrvanLexer::commentDirectives() const
{
    return directives;
}
