#include "mainwindow/compile/BoundedLineReader.h"

#include "compiler/common/BreakFlag.h"
#include "platform/NativeFile.h"

#include <QTextCodec>

#include <cstring>

namespace {

constexpr qint64 pieceSize = 256 * 1024;

// Where the next byte c stands from `from` on, or `size` when there is none.
qint64 indexOf(const char *data, qint64 from, qint64 size, char c)
{
    const void *found = std::memchr(data + from, c, size_t(size - from));
    return found ? static_cast<const char *>(found) - data : size;
}

} // namespace

BoundedLineReader::BoundedLineReader(QTextCodec *codec, int keptBytes, int measuredFrom, const char *breakFlag)
    : m_codec(codec)
    , m_keptBytes(keptBytes)
    , m_measuredFrom(measuredFrom)
    , m_breakFlag(breakFlag)
{
    Q_ASSERT(measuredFrom <= keptBytes);
}

BoundedLineReader::~BoundedLineReader() = default;

BoundedLineReader::Result BoundedLineReader::read(const QString &path, const Visitor &visit)
{
    // A named pipe or a device named by a source is never opened: it would wait for a writer
    // or never end.
    NativeFile file;
    if (file.openForReading(path) != NativeFile::Opened)
        return NotRead;
    m_line = Line();
    m_line.number = 1;
    m_decoder.reset();
    QByteArray piece(int(pieceSize), Qt::Uninitialized);
    const char *data = piece.constData();
    bool afterCr = false;
    for (;;) {
        if (m_breakFlag && isBreakFlagSet(m_breakFlag))
            return Stopped;
        const qint64 got = file.read(piece.data(), pieceSize);
        if (got < 0)
            return NotRead;
        if (got == 0)
            break;
        qint64 position = 0;
        // A CR that ended the piece before and the LF that begins this one are one line end.
        if (afterCr && data[0] == '\n')
            position = 1;
        afterCr = false;
        qint64 nextLf = -1;
        qint64 nextCr = -1;
        while (position < got) {
            if (nextLf < position)
                nextLf = indexOf(data, position, got, '\n');
            if (nextCr < position)
                nextCr = indexOf(data, position, got, '\r');
            const qint64 end = qMin(nextLf, nextCr);
            append(data + position, end - position);
            if (end == got)
                break;
            if (!endLine(true, visit))
                return Stopped;
            position = end + 1;
            if (data[end] == '\r') {
                if (position == got)
                    afterCr = true;
                else if (data[position] == '\n')
                    ++position;
            }
        }
    }
    if (m_line.size > 0 && !endLine(false, visit))
        return Stopped;
    return Read;
}

void BoundedLineReader::append(const char *data, qint64 size)
{
    if (size <= 0)
        return;
    if (!m_line.hasQuote && std::memchr(data, '"', size_t(size)))
        m_line.hasQuote = true;
    const qint64 kept = qMin<qint64>(size, qMax(0, m_keptBytes - m_line.head.size()));
    m_line.head.append(data, int(kept));
    m_line.size += size;
    if (m_codec && m_measuredFrom >= 0 && m_line.size > m_keptBytes) {
        // The head no longer holds the whole line: its text is measured as it comes.
        if (!m_decoder)
            measure(m_line.head.constData(), m_line.head.size());
        measure(data + kept, size - kept);
    }
}

void BoundedLineReader::measure(const char *data, qint64 size)
{
    if (!m_decoder) {
        // A byte-order mark counts as a character except at the start of the file.
        m_decoder.reset(m_codec->makeDecoder(m_line.number == 1 ? QTextCodec::DefaultConversion
                                                                : QTextCodec::IgnoreHeader));
    }
    if (size > 0)
        m_line.length += m_codec->fromUnicode(m_decoder->toUnicode(data, int(size))).size();
}

bool BoundedLineReader::endLine(bool terminated, const Visitor &visit)
{
    if (m_measuredFrom >= 0 && m_line.size > m_measuredFrom) {
        if (!m_codec) {
            m_line.length = m_line.size;
        } else {
            if (!m_decoder)
                measure(m_line.head.constData(), m_line.head.size());
            if (terminated) {
                // A sequence the line end breaks off counts as a text stream decodes it: the
                // decoder gives it up at the next byte.
                QString rest = m_decoder->toUnicode("\n", 1);
                if (rest.endsWith(QLatin1Char('\n')))
                    rest.chop(1);
                m_line.length += m_codec->fromUnicode(rest).size();
            }
        }
    }
    const bool goOn = visit(m_line);
    const int next = m_line.number + 1;
    m_line.head.resize(0);
    m_line.size = 0;
    m_line.length = 0;
    m_line.hasQuote = false;
    m_line.number = next;
    m_decoder.reset();
    return goOn;
}
