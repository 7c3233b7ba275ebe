/*
 * Cuts lines into words at blanks and tabs and finds where a comment begins. The two ways to drop
 * a comment differ: directiveWords stops at a word that starts with an apostrophe, so an
 * apostrophe inside a word stays, while stripComment cuts inside a word too and spares only text
 * in double quotes.
 */
#include "preprocessor/PreprocessorWords.h"

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QStringList splitWords(const QString &line)
{
    QStringList words;
    int i = 0;
    const int size = line.size();
    while (i < size) {
        while (i < size && isSeparator(line.at(i)))
            ++i;
        const int start = i;
        while (i < size && !isSeparator(line.at(i)))
            ++i;
        if (i > start)
            words.append(line.mid(start, i - start));
    }
    return words;
}

int firstWordStart(const QString &line)
{
    int start = 0;
    const int size = line.size();
    while (start < size && isSeparator(line.at(start)))
        ++start;
    return start;
}

// The result refers to the characters of line and holds no copy, so line must stay alive and
// unchanged while it is used.
QStringRef firstWord(const QString &line)
{
    const int start = firstWordStart(line);
    const int size = line.size();
    int end = start;
    while (end < size && !isSeparator(line.at(end)))
        ++end;
    return line.midRef(start, end - start);
}

QStringList directiveWords(const QString &line)
{
    QStringList words = splitWords(line);
    for (int i = 0; i < words.size(); ++i) {
        if (words.at(i).startsWith(QLatin1Char('\''))) {
            words.erase(words.begin() + i, words.end());
            break;
        }
    }
    return words;
}

QString stripComment(const QString &line)
{
    bool inString = false;
    for (int i = 0; i < line.size(); ++i) {
        // A doubled quote inside a string flips the flag twice and so leaves the scan inside the
        // string.
        if (line.at(i) == QLatin1Char('"'))
            inString = !inString;
        else if (line.at(i) == QLatin1Char('\'') && !inString)
            return line.left(i);
    }
    return line;
}
