#pragma once

#include "editor/SearchBytePattern.h"

#include <QString>

class QTextCodec;

// Walks the bytes of a single-byte or UTF-8 file from line to line that may hold an occurrence,
// counting line ends only up to those lines and decoding only them. Lines are cut at CR LF, CR
// and LF, as in the decoded text.
class SearchLineScan
{
public:
    SearchLineScan(const QByteArray &bytes, const QTextCodec &codec, const SearchBytePattern &pattern);

    // Moves to the next line with a place of the pattern that starts before limit; false, having
    // moved to limit, when there is none.
    bool findLine(qsizetype limit);
    bool atEnd() const { return position >= size; }
    // Bytes looked at so far.
    qsizetype bytesDone() const { return qMin(position, size); }
    int lineNumber() const { return line; }
    // The line found, decoded as the whole file would be, into text, whose memory serves again.
    void lineText(QString &text) const;

private:
    const char *data;
    qsizetype size;
    const QTextCodec &codec;
    const SearchBytePattern &pattern;
    qsizetype position = 0;
    qsizetype lineStart = 0;
    qsizetype lineEnd = 0;
    int line = 0;
    qsizetype counted = 0;
    bool latin1;
};
