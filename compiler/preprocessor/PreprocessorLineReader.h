#pragma once

#include "platform/NativeFile.h"

#include <QString>
#include <QTextCodec>
#include <memory>
#include <string_view>

// Reads the lines of one source or include file as the preprocessor needs them, a chunk at a
// time so that memory stays bounded whatever the size of the file. Text without a byte-order
// mark is Windows-1252. When the file holds a CR LF anywhere, CR LF ends a line and a lone CR
// stays in the text; otherwise CR and LF each end a line. A file with n line ends has n + 1
// lines, so a text ending in a line end has an empty last line. Text without a byte-order mark
// is handed over as it is, in bytes, since that is the code page of the intermediate file too.
class PreprocessorLineReader
{
public:
    enum Result {
        Line,
        End,
        TooLong,
        Binary
    };

    // Opened, or why not: NotRegular for a named pipe or a device, which would block or never
    // end; NotOpened for anything else that cannot be read, a folder included.
    NativeFile::ReadOpen open(const QString &path);
    // The file's size as found on opening.
    qint64 fileSize() const { return m_fileSize; }
    // True for Windows-1252 text, whose lines next gives in bytes; other text gives them decoded.
    bool givesBytes() const { return !m_decoder; }
    Result next(QString &line);
    // The line stays valid until the next call.
    Result next(std::string_view &line);
    // For Windows-1252 text: the bytes in memory from the next line on, followed by a zero
    // byte. Valid until the next call of next.
    std::string_view bytesAhead() const;
    // Passes count bytes ahead, which end in a line end: as many calls of next would.
    void passBytes(int count) { m_position += count; }
    // Whether a lone CR ends a line; otherwise CR LF does, and LF.
    bool splitsAtCr() const { return m_splitAtCr; }

private:
    // Leaves the first read in the chunk, its size in kept, when that read alone decided.
    bool fileHoldsCrLf(qint64 dataStart, int &kept);
    bool readChunk();
    template <typename Buffer>
    int nextAt(const Buffer &buffer, int &cached, char c);
    template <typename Buffer, typename Text>
    Result nextIn(const Buffer &buffer, Text &line);

    NativeFile m_file;
    QTextCodec *m_codec = nullptr; // null for Windows-1252
    std::unique_ptr<QTextDecoder> m_decoder;
    QByteArray m_chunk; // the bytes read; the lines of Windows-1252 text are taken from it
    QString m_buffer;   // the decoded text of any other encoding
    int m_position = 0;
    int m_readSize = 0; // bytes asked for by each read
    qint64 m_fileSize = 0;
    // Where the next LF, CR and NUL stand in the buffer (its size when it holds none), or -1
    // when not yet searched for: a search is not repeated for each line before its result.
    int m_nextLf = -1;
    int m_nextCr = -1;
    int m_nextZero = -1;
    bool m_splitAtCr = true;
    bool m_atEnd = false;
    bool m_lastLineGiven = false;
};
