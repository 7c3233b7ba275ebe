#include "preprocessor/PreprocessorLineReader.h"
#include "preprocessor/PreprocessorCodePage.h"
#include "preprocessor/PreprocessorTexts.h"

#include <QFileInfo>
#include <cstring>

namespace {

constexpr qint64 ChunkSize = 256 * 1024;

} // namespace

bool PreprocessorLineReader::open(const QString &path)
{
    m_file.setFileName(path);
    if (QFileInfo(path).isDir() || !m_file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = m_file.peek(3);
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
    m_splitAtCr = !fileHoldsCrLf(dataStart);
    return m_file.seek(dataStart);
}

// Decides the line-end convention before the first line is split.
bool PreprocessorLineReader::fileHoldsCrLf(qint64 dataStart)
{
    if (!m_file.seek(dataStart))
        return false;
    const bool utf16 = m_codec && (m_codec->mibEnum() == 1013 || m_codec->mibEnum() == 1014);
    if (!utf16) {
        // CR and LF bytes never occur inside a multi-byte character of the 8-bit or UTF-8 text,
        // so the bytes tell without being decoded. Only a CR can begin the pair: most files
        // hold none, and the byte search skips them fast.
        char previous = 0;
        m_chunk.resize(int(ChunkSize));
        qint64 got;
        while ((got = m_file.read(m_chunk.data(), ChunkSize)) > 0) {
            const char *bytes = m_chunk.constData();
            if (previous == '\r' && bytes[0] == '\n')
                return true;
            const char *end = bytes + got;
            const char *cr = bytes;
            while ((cr = static_cast<const char *>(std::memchr(cr, '\r', size_t(end - cr)))) != nullptr) {
                if (cr + 1 < end && cr[1] == '\n')
                    return true;
                ++cr;
            }
            previous = end[-1];
        }
        return false;
    }
    std::unique_ptr<QTextDecoder> decoder(m_codec->makeDecoder(QTextCodec::IgnoreHeader));
    QChar previous;
    while (!m_file.atEnd()) {
        const QByteArray bytes = m_file.read(ChunkSize);
        if (bytes.isEmpty())
            break;
        const QString text = decoder->toUnicode(bytes);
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
    // One buffer for every read: a fresh block of this size each time costs fresh pages.
    m_chunk.resize(int(ChunkSize));
    const qint64 got = m_file.read(m_chunk.data(), ChunkSize);
    if (got <= 0) {
        m_atEnd = true;
        return false;
    }
    m_buffer.remove(0, m_position);
    m_position = 0;
    m_nextLf = m_nextCr = m_nextZero = -1;
    if (m_decoder)
        m_buffer.append(m_decoder->toUnicode(m_chunk.constData(), int(got)));
    else
        PreprocessorCodePage::appendDecoded(m_chunk.constData(), int(got), m_buffer);
    return true;
}

// The string's own search is vectorised; a character-by-character loop costs several
// instructions for every character of the program.
int PreprocessorLineReader::nextAt(int &cached, char c)
{
    if (cached < m_position) {
        cached = m_buffer.indexOf(QLatin1Char(c), m_position);
        if (cached < 0)
            cached = m_buffer.size();
    }
    return cached;
}

PreprocessorLineReader::Result PreprocessorLineReader::next(QString &line)
{
    for (;;) {
        const QChar *data = m_buffer.constData();
        const int size = m_buffer.size();
        const int lf = nextAt(m_nextLf, '\n');
        const int end = m_splitAtCr ? qMin(lf, nextAt(m_nextCr, '\r')) : lf;
        if (end < size || (m_atEnd && !m_lastLineGiven)) {
            int length = end - m_position;
            if (end < size && !m_splitAtCr && length > 0 && data[end - 1] == QLatin1Char('\r'))
                --length;
            if (length > PreprocessorMaxLineLength)
                return TooLong;
            // Copied into the caller's buffer, which keeps its room from line to line.
            line.setUnicode(data + m_position, length);
            const bool binary = nextAt(m_nextZero, '\0') < m_position + length;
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
