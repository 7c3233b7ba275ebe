#pragma once

#include "editor/SearchBytePattern.h"

#include <QString>

class QTextCodec;

// Walks the bytes of a single-byte or UTF-8 file from line to line that may hold an occurrence,
// counting line ends only up to those lines and decoding only them. Lines are cut at CR LF, CR
// and LF, as in the decoded text. The file comes in pieces: each piece but the last ends with an
// unfinished line, which the next piece begins with, after the line end before it.
class SearchLineScan
{
public:
    SearchLineScan(const QTextCodec &codec, const SearchBytePattern &pattern);

    // Takes the first piece of the file, or the next one, which begins with the bytes from the
    // place carry() gave; last when the file ends with it.
    void setPiece(const char *bytes, qsizetype byteCount, bool last);
    // Moves to the next line with a place of the pattern that starts before limit; false, having
    // moved to limit or to the end of the piece's whole lines, when there is none.
    bool findLine(qsizetype limit);
    // Whether the whole lines of the piece are searched.
    bool pieceDone() const { return position >= scanEnd; }
    // Where in the piece the search goes on.
    qsizetype piecePosition() const { return position; }
    int lineNumber() const { return line; }
    // The line found, decoded as the whole file would be, into text, whose memory serves again.
    void lineText(QString &text) const;
    // Where in this piece the next one must begin: at the line end before the unfinished line.
    qsizetype carry();

private:
    const QTextCodec &codec;
    const SearchBytePattern &pattern;
    const char *data = nullptr;
    // The bytes of the piece that are looked at: a CR at the end of a piece but the last waits
    // for the next piece, which shows whether an LF follows it.
    qsizetype size = 0;
    // Places start before scanEnd: the last line end of the piece, or its end when it is the last.
    qsizetype scanEnd = 0;
    // Where the unfinished line at the end of the piece begins.
    qsizetype tail = 0;
    qsizetype position = 0;
    qsizetype lineStart = 0;
    qsizetype lineEnd = 0;
    int line = 0;
    qsizetype counted = 0;
    // 1 once a piece begins with the line end before its first line.
    qsizetype begin = 0;
    // Bytes of the piece before this hold no line end after begin: the unfinished line carried.
    qsizetype unbrokenUntil = 0;
    bool latin1;
};
