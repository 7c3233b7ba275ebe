#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QTextCodec;
class QTextDecoder;

// Reads the lines of a regular file a piece at a time, so that neither a huge file nor a huge
// line takes more memory than a piece and the first bytes of one line. Lines end at LF, CR LF
// and CR, as the compiler splits them. A break byte, set by another thread, stops the reading
// before the next piece.
class BoundedLineReader
{
public:
    struct Line
    {
        int number = 0;  // counted from 1
        QByteArray head; // the line's first bytes, at most keptBytes of them
        qint64 size = 0; // all its bytes
        // For a line of more than measuredFrom bytes: the bytes that the codec makes of its
        // text or, without a codec, its characters; else 0.
        qint64 length = 0;
        bool hasQuote = false;
    };
    enum Result {
        Read,
        NotRead, // no regular file, or a read failed
        Stopped  // by the break byte or by visit
    };
    using Visitor = std::function<bool(const Line &)>;

    // measuredFrom: at most keptBytes; below 0 no line is measured.
    BoundedLineReader(QTextCodec *codec, int keptBytes, int measuredFrom, const char *breakFlag);
    ~BoundedLineReader();
    BoundedLineReader(const BoundedLineReader &) = delete;
    BoundedLineReader &operator=(const BoundedLineReader &) = delete;

    // Hands every line of the file to visit, in order, until visit answers false; a file that
    // ends with a line end has no empty line after it.
    Result read(const QString &path, const Visitor &visit);

private:
    void append(const char *data, qint64 size);
    void measure(const char *data, qint64 size);
    bool endLine(bool terminated, const Visitor &visit);

    QTextCodec *m_codec;
    int m_keptBytes;
    int m_measuredFrom;
    const char *m_breakFlag;
    Line m_line;
    // Decodes the text of a line being measured that outgrew its head.
    std::unique_ptr<QTextDecoder> m_decoder;
};
