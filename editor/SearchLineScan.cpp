#include "editor/SearchLineScan.h"

#include <QTextCodec>

#include <cstring>

namespace {

bool isBreak(char c)
{
    return c == '\n' || c == '\r';
}

// Line feeds in 8 bytes at a time, without a branch per byte.
int countLineFeeds(const char *data, qsizetype size)
{
    const quint64 ones = 0x0101010101010101ULL;
    const quint64 low7 = 0x7f7f7f7f7f7f7f7fULL;
    int count = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        memcpy(&word, data + i, 8);
        const quint64 x = word ^ (ones * '\n');
        // The high bit of a byte is set here exactly when the byte of x is not zero.
        const quint64 nonZero = ((x & low7) + low7) | x;
        // One in the low bit of each byte that is a line feed, summed into the top byte by the
        // multiplication: no population count, which this processor baseline lacks.
        count += int((((~nonZero & ~low7) >> 7) * ones) >> 56);
    }
    for (; i < size; ++i)
        count += data[i] == '\n';
    return count;
}

} // namespace

SearchLineScan::SearchLineScan(const QByteArray &bytes, const QTextCodec &codec, const SearchBytePattern &pattern)
    : data(bytes.constData())
    , size(bytes.size())
    , codec(codec)
    , pattern(pattern)
    , hasCr(memchr(data, '\r', static_cast<size_t>(size)) != nullptr)
{
}

int SearchLineScan::countBreaks(qsizetype from, qsizetype to) const
{
    if (!hasCr)
        return countLineFeeds(data + from, to - from);
    // A CR LF pair is one break; to never lies between the two, as no place starts with LF.
    int count = 0;
    for (qsizetype i = from; i < to; ++i)
        count += data[i] == '\n' || (data[i] == '\r' && (i + 1 >= size || data[i + 1] != '\n'));
    return count;
}

bool SearchLineScan::findLine(qsizetype limit)
{
    const qsizetype found = pattern.find(data, size, position, limit);
    if (found < 0) {
        position = qMax(position, limit);
        return false;
    }
    line += countBreaks(counted, found);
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

QString SearchLineScan::lineText() const
{
    // A multi-byte sequence never holds CR or LF, and the decoder never swallows them, so the
    // line decodes as in the whole file once its neighbouring line ends are decoded with it: an
    // unfinished sequence at its end is cut as there, and a byte order mark inside the file is
    // not taken for the file's own.
    const qsizetype from = lineStart > 0 ? lineStart - 1 : 0;
    const qsizetype to = lineEnd < size ? lineEnd + 1 : size;
    QString text = codec.toUnicode(data + from, static_cast<int>(to - from));
    if (lineEnd < size)
        text.chop(1);
    if (lineStart > 0)
        text.remove(0, 1);
    return text;
}
