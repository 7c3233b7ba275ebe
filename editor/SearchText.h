#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

// The literal text matching shared by the search engine and its tests. Lines are views into the
// searched text, which must outlive them.
namespace SearchText {

const int kMaxHitLineLength = 200;

bool isSearchWordCharacter(QChar c);
QVector<int> findOccurrencesInLine(QStringView line, const QString &expression, bool caseSensitive,
                                   bool wholeWords);
// The same into found, emptied first; its memory serves line after line.
void findOccurrencesInLine(QStringView line, const QString &expression, bool caseSensitive, bool wholeWords,
                           QVector<int> &found);
// Cut at CR LF, CR and LF; n breaks give n + 1 lines.
QVector<QStringView> splitIntoLines(const QString &text);
QString hitLineText(QStringView line);

} // namespace SearchText
