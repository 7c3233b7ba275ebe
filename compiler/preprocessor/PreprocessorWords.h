#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

// How the preprocessor cuts a line into words: at single blanks and tabs, empty words dropped.
QStringList splitWords(const QString &line);
// Where the first word of the line begins: the line's size when it has none.
int firstWordStart(const QString &line);
// Inline: asked for every line.
inline int firstWordStart(std::string_view line)
{
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    return int(start);
}
// The first word of the line, empty when the line has none.
QStringRef firstWord(const QString &line);
// The words before the first word that begins with an apostrophe.
QStringList directiveWords(const QString &line);
// The line cut before its first apostrophe that lies outside double quotes.
QString stripComment(const QString &line);
