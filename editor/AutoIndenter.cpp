/*
 * Looks up the leading key of each line in a keyword table and moves a running indentation by what
 * it finds. init empties that table, so it has to come before setKeywords, as in the constructor.
 * Keys are lowered before the lookup but the table is filled as given, so keywords must be passed
 * in lower case.
 */
#include "editor/AutoIndenter.h"

#include <QRegularExpression>

AutoIndenter::AutoIndenter(const QStringList &opening, const QStringList &closing, const QStringList &both,
                           int width, bool lineComments, bool blockComments, bool preprocessor)
{
    init(width, lineComments, blockComments, preprocessor);
    setKeywords(opening, closing, both);
}

void AutoIndenter::init(int indentWidth, bool indentLineComments, bool indentBlockComments, bool indentPreprocessor)
{
    keywords.clear();
    width = indentWidth;
    lineComments = indentLineComments;
    blockComments = indentBlockComments;
    preprocessor = indentPreprocessor;
}

// Adds to the table without emptying it. A word in several lists keeps the kind inserted last, so
// Both wins over Closes, and Closes over Opens.
void AutoIndenter::setKeywords(const QStringList &opening, const QStringList &closing, const QStringList &both)
{
    for (const QString &word : opening)
        keywords.insert(word, Opens);
    for (const QString &word : closing)
        keywords.insert(word, Closes);
    for (const QString &word : both)
        keywords.insert(word, Both);
}

void AutoIndenter::clearKeywords()
{
    keywords.clear();
}
QStringList AutoIndenter::openingKeywords() const
{
    return keywordsOfKind(Opens);
}
QStringList AutoIndenter::closingKeywords() const
{
    return keywordsOfKind(Closes);
}
QStringList AutoIndenter::bothKeywords() const
{
    return keywordsOfKind(Both);
}
int AutoIndenter::indentWidth() const
{
    return width;
}
void AutoIndenter::setIndentWidth(int indentWidth)
{
    width = indentWidth;
}
bool AutoIndenter::indentLineComments() const
{
    return lineComments;
}
void AutoIndenter::setIndentLineComments(bool on)
{
    lineComments = on;
}
bool AutoIndenter::indentBlockComments() const
{
    return blockComments;
}
void AutoIndenter::setIndentBlockComments(bool on)
{
    blockComments = on;
}
bool AutoIndenter::indentPreprocessor() const
{
    return preprocessor;
}
void AutoIndenter::setIndentPreprocessor(bool on)
{
    preprocessor = on;
}

// The map is sorted, so the words come back in key order, not in the order they were given.
QStringList AutoIndenter::keywordsOfKind(int kind) const
{
    QStringList result;
    for (auto it = keywords.cbegin(); it != keywords.cend(); ++it) {
        if (it.value() == kind)
            result.append(it.key());
    }
    return result;
}

QString AutoIndenter::indent(const QString &text, const QString &lineEnd) const
{
    static const QRegularExpression word(QStringLiteral("\\w+"));
    const QStringList lines = text.split(lineEnd);
    QString indentation;
    int depth = 0;
    QString result;
    const int step = qMax(0, width);
    for (const QString &line : lines) {
        // The key runs from the line start up to and including its first word.
        const QRegularExpressionMatch match = word.match(line);
        // For example "  #IF x" gives "#if" and "End If" gives "end"; a line without a word is its
        // own key.
        const QString key = (match.hasMatch() ? line.left(match.capturedEnd()) : line).trimmed().toLower();
        const QString trimmed = line.trimmed();
        if (key.isEmpty()) {
            result += indentation + trimmed + lineEnd;
            continue;
        }
        // The end mark lowers the depth before its line is handled and the start mark raises it
        // afterwards, so the marks of an outermost block are treated as lying outside it.
        if (depth > 0 && (key == QLatin1String("#endcm") || key == QLatin1String("#endcomment")))
            --depth;
        bool written = false;
        // Commented-out lines go to the left margin, and keywords in them leave the indentation
        // alone.
        if (depth > 0 && !blockComments && !key.startsWith(QLatin1Char('#'))) {
            result += trimmed + lineEnd;
            written = true;
        } else {
            const auto found = keywords.constFind(key);
            if (found != keywords.cend()) {
                // Closing acts before the line is written and opening after it. With a width of 2,
                // an ELSE of kind Both inside one block is written at 0 and the next line at 2.
                // Chopping more than is there leaves an empty string, so surplus closers do no
                // harm.
                if (*found != Opens)
                    indentation.chop(step);
                result += indentation + trimmed + lineEnd;
                if (*found != Closes)
                    indentation += QString(step, QLatin1Char(' '));
                written = true;
            } else if ((!preprocessor && key.startsWith(QLatin1Char('#')))
                       || (!lineComments && key.startsWith(QLatin1Char('\'')))) {
                result += trimmed + lineEnd;
                written = true;
            }
        }
        if (key == QLatin1String("#cm") || key == QLatin1String("#comment"))
            ++depth;
        if (!written)
            result += indentation + trimmed + lineEnd;
    }
    // Each piece got a line end, one more than the text had, so the last is removed.
    result.chop(lineEnd.size());
    return result;
}
