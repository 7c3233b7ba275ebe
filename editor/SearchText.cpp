/*
 * Splits a text into lines, finds a literal expression within one line and shortens a line for
 * display. Offsets are UTF-16 indexes into the line, and an expression that holds a line break
 * finds nothing in split lines.
 */
#include "editor/SearchText.h"

namespace SearchText {

// ASCII only: "ß" ends a word, so a whole-word search for "Stra" hits "Straße".
bool isSearchWordCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$';
}

QVector<int> findOccurrencesInLine(QStringView line, const QString &expression, bool caseSensitive,
                                   bool wholeWords)
{
    QVector<int> found;
    findOccurrencesInLine(line, expression, caseSensitive, wholeWords, found);
    return found;
}

void findOccurrencesInLine(QStringView line, const QString &expression, bool caseSensitive, bool wholeWords,
                           QVector<int> &found)
{
    found.clear();
    const int length = expression.size();
    // An empty expression would match without advancing and loop forever.
    if (length == 0)
        return;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype from = 0;
    while (true) {
        const qsizetype i = line.indexOf(QStringView(expression), from, cs);
        if (i < 0)
            break;
        if (wholeWords && ((i > 0 && isSearchWordCharacter(line.at(i - 1))) || (i + length < line.size() && isSearchWordCharacter(line.at(i + length))))) {
            // Moves on by one, not by the length: for "a a" in "xa a a" the match at 1 is refused,
            // yet the overlapping one at 3 counts.
            from = i + 1;
            continue;
        }
        found.append(static_cast<int>(i));
        // Accepted hits never overlap: "aa" in "aaaa" gives 0 and 2.
        from = i + length;
    }
}

QVector<QStringView> splitIntoLines(const QString &text)
{
    QVector<QStringView> lines;
    const QChar *data = text.constData();
    const int size = text.size();
    int start = 0;
    for (int i = 0; i < size; ++i) {
        const ushort u = data[i].unicode();
        if (u != '\n' && u != '\r')
            continue;
        lines.append(QStringView(data + start, i - start));
        if (u == '\r' && i + 1 < size && data[i + 1].unicode() == '\n')
            ++i;
        start = i + 1;
    }
    // Runs even when nothing is left, so an empty text gives one empty line.
    lines.append(QStringView(data + start, size - start));
    return lines;
}

QString hitLineText(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.size() > kMaxHitLineLength)
        return trimmed.left(kMaxHitLineLength).toString() + QStringLiteral(" ...");
    return trimmed.toString();
}

} // namespace SearchText
