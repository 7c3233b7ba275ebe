#include "SearchLineScan.h"

#include <QTextCodec>

#include <cstring>

SearchLineScan::SearchLineScan(const QByteArray& bytes, const QTextCodec& codec, const SearchBytePattern& pattern)
    : data(bytes.constData())
    , size(bytes.size())
    , codec(codec)
    , pattern(pattern)
{
}

qsizetype SearchLineScan::nextBreak(qsizetype from)
{
    const auto next = [this, from](qsizetype& cached, char c) {
        if (cached < from) {
            const void* found = memchr(data + from, c, static_cast<size_t>(size - from));
            cached = found ? static_cast<const char*>(found) - data : size;
        }
    };
    next(nextCr, '\r');
    next(nextLf, '\n');
    return qMin(nextCr, nextLf);
}

bool SearchLineScan::findLine(qsizetype limit)
{
    const qsizetype found = pattern.find(data, size, position, limit);
    if (found < 0) {
        position = qMax(position, limit);
        return false;
    }
    while (true) {
        lineEnd = nextBreak(lineStart);
        if (lineEnd >= found || lineEnd >= size)
            break;
        lineStart = lineEnd + (data[lineEnd] == '\r' && lineEnd + 1 < size && data[lineEnd + 1] == '\n' ? 2 : 1);
        ++line;
    }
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
