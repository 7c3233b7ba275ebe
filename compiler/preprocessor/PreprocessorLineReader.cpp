#include "preprocessor/PreprocessorLineReader.h"
#include "common/AppendRead.h"
#include "preprocessor/PreprocessorCodePage.h"
#include "preprocessor/PreprocessorTexts.h"

#include "platform/PagePopulation.h"

#include <cstring>

namespace {

constexpr qint64 ChunkSize = 256 * 1024;

int indexIn(const QString &buffer, char c, int from)
{
    return buffer.indexOf(QLatin1Char(c), from);
}

int indexIn(const QByteArray &buffer, char c, int from)
{
    // The byte array's own search takes one byte at a time.
    const char *data = buffer.constData();
    const void *found = std::memchr(data + from, c, size_t(buffer.size() - from));
    return found ? int(static_cast<const char *>(found) - data) : -1;
}

using PreprocessorCodePage::codeOf;

// Copied into the caller's buffer, which keeps its room from line to line.
void setLine(QString &line, const QChar *data, int length)
{
    line.setUnicode(data, length);
}

void setLine(std::string_view &line, const char *data, int length)
{
    line = std::string_view(data, size_t(length));
}

} // namespace

NativeFile::ReadOpen PreprocessorLineReader::open(const QString &path)
{
    // Every read is a large one into the chunk: a buffer of the file's own would only add a
    // copy and fresh pages.
    const NativeFile::ReadOpen opened = m_file.openForReading(path);
    if (opened != NativeFile::Opened)
        return opened;
    char mark[3] = {};
    const QByteArray head(mark, int(qMax<qint64>(0, m_file.readAt(mark, sizeof mark, 0))));
    m_codec = nullptr;
    qint64 dataStart = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_codec = QTextCodec::codecForName("UTF-8");
        dataStart = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        m_codec = QTextCodec::codecForName("UTF-16LE");
        dataStart = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        m_codec = QTextCodec::codecForName("UTF-16BE");
        dataStart = 2;
    }
    m_decoder.reset(m_codec ? m_codec->makeDecoder(QTextCodec::IgnoreHeader) : nullptr);
    // Room for a read beside the rest of a line of the greatest length, taken once before the
    // first read and kept for every read: a larger block later costs a copy and fresh pages. A
    // file smaller than a read never holds more than its own bytes, and one read more finds
    // its end.
    m_fileSize = m_file.size();
    const qint64 size = m_fileSize;
    m_readSize = int(qMin(ChunkSize, size + 1));
    m_chunk.resize(0);
    m_chunk.reserve(m_readSize + int(qMin<qint64>(size, PreprocessorMaxLineLength + 2)));
    // The first read fills the room whole: its pages come in one call, not one fault each.
    populateBlock(m_chunk.data(), size_t(m_readSize));
    int kept = 0;
    m_splitAtCr = !fileHoldsCrLf(dataStart, kept);
    m_chunk.resize(kept);
    m_buffer.resize(0);
    return kept > 0 || m_file.seek(dataStart, NativeFile::FromStart) ? NativeFile::Opened : NativeFile::NotOpened;
}

// Decides the line-end convention before the first line is split.
bool PreprocessorLineReader::fileHoldsCrLf(qint64 dataStart, int &kept)
{
    kept = 0;
    if (!m_file.seek(dataStart, NativeFile::FromStart))
        return false;
    const bool utf16 = m_codec && (m_codec->mibEnum() == 1013 || m_codec->mibEnum() == 1014);
    if (!utf16) {
        // CR and LF bytes never occur inside a multi-byte character of the 8-bit or UTF-8 text,
        // so the bytes tell without being decoded. Only a CR can begin the pair: most files
        // hold none, and the byte search skips them fast.
        char previous = 0;
        m_chunk.resize(m_readSize);
        qint64 got;
        qint64 firstRead = 0;
        qint64 allRead = 0;
        // Windows-1252 lines are taken from the chunk as read: when the first read decides,
        // it stays there, and the file is read once.
        auto keepFirstRead = [&] {
            if (!m_decoder && firstRead == allRead)
                kept = int(firstRead);
        };
        while ((got = m_file.read(m_chunk.data(), m_readSize)) > 0) {
            if (!firstRead)
                firstRead = got;
            allRead += got;
            const char *bytes = m_chunk.constData();
            if (previous == '\r' && bytes[0] == '\n')
                return true;
            const char *end = bytes + got;
            const char *cr = bytes;
            while ((cr = static_cast<const char *>(std::memchr(cr, '\r', size_t(end - cr)))) != nullptr) {
                if (cr + 1 < end && cr[1] == '\n') {
                    keepFirstRead();
                    return true;
                }
                ++cr;
            }
            previous = end[-1];
        }
        keepFirstRead();
        return false;
    }
    std::unique_ptr<QTextDecoder> decoder(m_codec->makeDecoder(QTextCodec::IgnoreHeader));
    QChar previous;
    QByteArray bytes(m_readSize, Qt::Uninitialized);
    qint64 got;
    while ((got = m_file.read(bytes.data(), m_readSize)) > 0) {
        const QString text = decoder->toUnicode(bytes.constData(), int(got));
        if (previous == QLatin1Char('\r') && text.startsWith(QLatin1Char('\n')))
            return true;
        if (text.contains(QLatin1String("\r\n")))
            return true;
        if (!text.isEmpty())
            previous = text.back();
    }
    return false;
}

bool PreprocessorLineReader::readChunk()
{
    m_nextLf = m_nextCr = m_nextZero = -1;
    if (!m_decoder) {
        // The rest of the last line moves to the front, and the read goes behind it.
        const int kept = m_chunk.size() - m_position;
        std::memmove(m_chunk.data(), m_chunk.constData() + m_position, size_t(kept));
        m_position = 0;
        m_chunk.resize(kept);
        m_atEnd = appendRead(m_file, m_chunk, m_readSize) <= 0;
        return !m_atEnd;
    }
    m_chunk.resize(m_readSize);
    const qint64 got = m_file.read(m_chunk.data(), m_readSize);
    if (got <= 0) {
        m_atEnd = true;
        return false;
    }
    m_buffer.remove(0, m_position);
    m_position = 0;
    m_buffer.append(m_decoder->toUnicode(m_chunk.constData(), int(got)));
    return true;
}

// The searches are vectorised; a character-by-character loop costs several instructions for
// every character of the program.
template <typename Buffer>
int PreprocessorLineReader::nextAt(const Buffer &buffer, int &cached, char c)
{
    if (cached < m_position) {
        cached = indexIn(buffer, c, m_position);
        if (cached < 0)
            cached = buffer.size();
    }
    return cached;
}

template <typename Buffer, typename Text>
PreprocessorLineReader::Result PreprocessorLineReader::nextIn(const Buffer &buffer, Text &line)
{
    for (;;) {
        const auto *data = buffer.constData();
        const int size = buffer.size();
        const int lf = nextAt(buffer, m_nextLf, '\n');
        const int end = m_splitAtCr ? qMin(lf, nextAt(buffer, m_nextCr, '\r')) : lf;
        if (end < size || (m_atEnd && !m_lastLineGiven)) {
            int length = end - m_position;
            if (end < size && !m_splitAtCr && length > 0 && codeOf(data[end - 1]) == '\r')
                --length;
            if (length > PreprocessorMaxLineLength)
                return TooLong;
            setLine(line, data + m_position, length);
            const bool binary = nextAt(buffer, m_nextZero, '\0') < m_position + length;
            if (end < size)
                m_position = end + 1;
            else
                m_lastLineGiven = true;
            return binary ? Binary : Line;
        }
        if (m_atEnd)
            return End;
        if (size - m_position > PreprocessorMaxLineLength + 1)
            return TooLong;
        readChunk();
    }
}

PreprocessorLineReader::Result PreprocessorLineReader::next(QString &line)
{
    Q_ASSERT(!givesBytes());
    return nextIn(m_buffer, line);
}

PreprocessorLineReader::Result PreprocessorLineReader::next(std::string_view &line)
{
    Q_ASSERT(givesBytes());
    return nextIn(m_chunk, line);
}

std::string_view PreprocessorLineReader::bytesAhead() const
{
    Q_ASSERT(givesBytes());
    return std::string_view(m_chunk.constData() + m_position, size_t(m_chunk.size() - m_position));
}
