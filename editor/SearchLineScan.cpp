#include "editor/SearchLineScan.h"

#include "editor/ByteLanes.h"

#include <QTextCodec>

#include <cstring>

namespace {

const int kMibLatin1 = 4;

bool isBreak(char c)
{
    return c == '\n' || c == '\r';
}

// Line ends in [from, to): every LF, and every CR not directly followed by LF, so that CR LF
// counts once. The byte after to is looked at, where there is one.
int countBreaks(const char *data, qsizetype size, qsizetype from, qsizetype to)
{
    const ByteLanes lf = ByteLanes{} + '\n';
    const ByteLanes cr = ByteLanes{} + '\r';
    int count = 0;
    qsizetype i = from;
    // Sixteen bytes at a time while the byte after them is there to be looked at.
    const qsizetype lanesEnd = qMin(to, size - 1);
    while (lanesEnd - i >= 16) {
        // Taking away a lane that ends a line, 255 as a byte, adds one; 255 rounds fit in a byte.
        const qsizetype rounds = qMin<qsizetype>(255, (lanesEnd - i) / 16);
        ByteLanes sums = {};
        for (qsizetype round = 0; round < rounds; ++round, i += 16) {
            const ByteLanes bytes = byteLanesAt(data + i);
            const ByteLanes next = byteLanesAt(data + i + 1);
            sums -= ByteLanes((bytes == lf) | ((bytes == cr) & ~(next == lf)));
        }
        for (int k = 0; k < 16; ++k)
            count += sums[k];
    }
    for (; i < to; ++i)
        count += data[i] == '\n' || (data[i] == '\r' && (i + 1 >= size || data[i + 1] != '\n'));
    return count;
}

bool isAscii(const char *data, qsizetype size)
{
    unsigned char any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(data[i]);
    return any < 0x80;
}

} // namespace

SearchLineScan::SearchLineScan(const QTextCodec &codec, const SearchBytePattern &pattern)
    : codec(codec)
    , pattern(pattern)
    , latin1(codec.mibEnum() == kMibLatin1)
{
}

void SearchLineScan::setPiece(const char *bytes, qsizetype byteCount, bool last)
{
    data = bytes;
    size = byteCount;
    if (!last && size - 1 >= begin && data[size - 1] == '\r')
        --size;
    position = begin;
    counted = begin;
    lineStart = begin;
    lineEnd = begin;
    if (last) {
        scanEnd = size;
        return;
    }
    // The piece's last line end; a piece that goes on in the next holds its line whole there.
    qsizetype lastBreak = begin - 1;
    const qsizetype from = qMax(begin, unbrokenUntil);
    if (from < size) {
        const void *lf = memrchr(data + from, '\n', size_t(size - from));
        const qsizetype afterLf = lf ? static_cast<const char *>(lf) - data + 1 : from;
        const void *cr = memrchr(data + afterLf, '\r', size_t(size - afterLf));
        if (cr)
            lastBreak = static_cast<const char *>(cr) - data;
        else if (lf)
            lastBreak = afterLf - 1;
    }
    scanEnd = qMax<qsizetype>(lastBreak, 0);
    tail = lastBreak + 1;
}

qsizetype SearchLineScan::carry()
{
    // The line end before tail is never a CR of a CR LF: its LF would be a later line end.
    line += countBreaks(data, size, counted, tail);
    const qsizetype keepFrom = tail > 0 ? tail - 1 : 0;
    begin = tail > 0 ? 1 : 0;
    unbrokenUntil = size - keepFrom;
    return keepFrom;
}

bool SearchLineScan::findLine(qsizetype limit)
{
    limit = qMin(limit, scanEnd);
    const qsizetype found = pattern.find(data, size, position, limit);
    if (found < 0) {
        position = qMax(position, limit);
        return false;
    }
    // found never lies between CR and LF, as no place starts with LF.
    line += countBreaks(data, size, counted, found);
    counted = found;
    lineStart = found;
    while (lineStart > 0 && !isBreak(data[lineStart - 1]))
        --lineStart;
    lineEnd = found;
    while (lineEnd < size && !isBreak(data[lineEnd]))
        ++lineEnd;
    position = qMin(lineEnd + 1, size);
    return true;
}

void SearchLineScan::lineText(QString &text) const
{
    const char *begin = data + lineStart;
    const int length = static_cast<int>(lineEnd - lineStart);
    // A Latin-1 byte is its character, and so is an ASCII byte in UTF-8 once the line holds no
    // other: its neighbouring line ends end any sequence of the lines around it.
    if (latin1 || isAscii(begin, length)) {
        text.resize(length);
        QChar *out = text.data();
        for (int i = 0; i < length; ++i)
            out[i] = QLatin1Char(begin[i]);
        return;
    }
    // A multi-byte sequence never holds CR or LF, and the decoder never swallows them, so the
    // line decodes as in the whole file once its neighbouring line ends are decoded with it: an
    // unfinished sequence at its end is cut as there, and a byte order mark inside the file is
    // not taken for the file's own.
    const qsizetype from = lineStart > 0 ? lineStart - 1 : 0;
    const qsizetype to = lineEnd < size ? lineEnd + 1 : size;
    text = codec.toUnicode(data + from, static_cast<int>(to - from));
    if (lineEnd < size)
        text.chop(1);
    if (lineStart > 0)
        text.remove(0, 1);
}
