// Sources on disk are hostile bytes, and the search reads them in pieces, each after the
// unfinished line of the one before. The input gives the size of a piece, the encoding, case,
// how far one step of the search goes, the text searched for and the file's bytes; the lines
// found in pieces, with their numbers and texts, must be those found in the bytes whole.
#include "editor/SearchBytePattern.h"
#include "editor/SearchLineScan.h"

#include <QString>
#include <QTextCodec>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct FoundLine
{
    int number;
    QString text;
    bool operator==(const FoundLine &other) const { return number == other.number && text == other.text; }
};

// Searches a piece in steps of at most step bytes, as the engine does between its looks for a
// cancel.
void searchPiece(SearchLineScan &scan, qsizetype step, QVector<FoundLine> &found)
{
    QString text;
    while (!scan.pieceDone()) {
        const qsizetype limit = scan.piecePosition() + step;
        while (scan.findLine(limit)) {
            scan.lineText(text);
            found.append({scan.lineNumber(), text});
        }
    }
}

QVector<FoundLine> searchWhole(const QByteArray &bytes, const QTextCodec &codec, const SearchBytePattern &pattern,
                               qsizetype step)
{
    QVector<FoundLine> found;
    SearchLineScan scan(codec, pattern);
    scan.setPiece(bytes.constData(), bytes.size(), true);
    searchPiece(scan, step, found);
    return found;
}

// A piece that brings fewer new bytes than a whole piece is the last, as a short read at a
// regular file's end is; a file that fills its last piece ends with an empty one.
QVector<FoundLine> searchInPieces(const QByteArray &bytes, int pieceSize, const QTextCodec &codec,
                                  const SearchBytePattern &pattern, qsizetype step)
{
    QVector<FoundLine> found;
    SearchLineScan scan(codec, pattern);
    QByteArray buffer;
    int offset = 0;
    for (bool first = true;; first = false) {
        if (!first)
            buffer = buffer.mid(int(scan.carry()));
        const QByteArray fresh = bytes.mid(offset, pieceSize);
        offset += fresh.size();
        buffer += fresh;
        const bool last = fresh.size() < pieceSize;
        scan.setPiece(buffer.constData(), buffer.size(), last);
        searchPiece(scan, step, found);
        if (last)
            return found;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Pieces of a byte copy a long line once for every byte: larger inputs would only slow the search
    // for new ones.
    if (size < 3 || size > 4096)
        return 0;
    const int pieceSize = 1 + data[0] % 64;
    const bool utf8 = data[1] & 1;
    const bool caseSensitive = data[1] & 2;
    const qsizetype step = 1 + (data[1] >> 2) * 7;
    const int patternSize = 1 + data[2] % 6;
    if (size < size_t(3 + patternSize))
        return 0;
    const QTextCodec *codec = QTextCodec::codecForName(utf8 ? "UTF-8" : "ISO 8859-1");
    const char *rest = reinterpret_cast<const char *>(data) + 3;
    const QString expression = codec->toUnicode(rest, patternSize);
    const std::optional<SearchBytePattern> pattern = SearchBytePattern::forText(expression, caseSensitive, *codec);
    if (!pattern)
        return 0;
    const QByteArray bytes(rest + patternSize, int(size) - 3 - patternSize);
    if (searchInPieces(bytes, pieceSize, *codec, *pattern, step) != searchWhole(bytes, *codec, *pattern, step))
        abort();
    return 0;
}
