/*
 * Reads a makefile of one-letter option lines into the compile's options, include paths and
 * message limits, and reports what it cannot take through a message sink. Both read functions end
 * in readLines, which fetches one line at a time, skips '#' lines and hands '-' lines to
 * applyOption. That picks the setting by its letter, and the helpers below it check and store the
 * value. The error count links them: error raises it, applyOption compares it with the limit, and
 * readLines returns it.
 */
#include "driver/MakefileReader.h"

#include "common/AppendRead.h"
#include "common/CompilerState.h"
#include "common/SourceFileNames.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/SystemImage.h"

#include "platform/NativeFile.h"

#include <QIODevice>
#include <cstring>

namespace {

// The lines of a makefile on disk, as a device's readLine gives them: up to and with the next
// line feed, at most the given number of bytes.
class FileLines
{
public:
    explicit FileLines(NativeFile &file)
        : m_file(file)
    {
    }

    QByteArray readLine(int maxSize)
    {
        // Fills the buffer until it holds a line feed, maxSize bytes or the end of the file. At
        // the end the remaining bytes are the last line, and after that the result is empty.
        for (;;) {
            const char *start = m_bytes.constData() + m_position;
            const int available = m_bytes.size() - m_position;
            const int searched = qMin(available, maxSize);
            const void *lineFeed = std::memchr(start, '\n', size_t(searched));
            if (lineFeed || available >= maxSize || m_atEnd) {
                const int length = lineFeed ? int(static_cast<const char *>(lineFeed) - start) + 1 : searched;
                m_position += length;
                // The bytes are copied, as the next fill shifts the buffer under this pointer.
                return QByteArray(start, length);
            }
            fill();
        }
    }

    bool atEnd()
    {
        // Tries a read before answering. Without it, a last line that lacks a line feed and uses
        // up the buffer would look as if more followed, and readLine would call it overlong.
        if (m_position == m_bytes.size() && !m_atEnd)
            fill();
        return m_position == m_bytes.size();
    }

private:
    void fill()
    {
        // Drops the lines already given out, so the buffer keeps just the unread tail and
        // m_position starts again at 0.
        m_bytes.remove(0, m_position);
        m_position = 0;
        // A failed read counts as the end of the file, like a read of no bytes.
        m_atEnd = appendRead(m_file, m_bytes, readSize) <= 0;
    }

    static constexpr int readSize = 16384;
    NativeFile &m_file;
    QByteArray m_bytes;
    int m_position = 0;
    bool m_atEnd = false;
};

// A byte of the makefile as it can be shown in a message: control and non-ASCII bytes
// as \xNN, so that a binary file gives a readable line.
QString shownCharacter(char byte)
{
    // Through unsigned char, because a byte of 0x80 or more may be negative as a char. A tab is
    // shown as \x09.
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code >= 0x7F)
        return QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
    return QString(QLatin1Char(byte));
}

// Reads one line including its line feed, a CR LF arriving as LF. A line longer than
// the reader's maximum is cut there and the rest of it skipped.
template <typename Device>
bool readLine(Device &device, QByteArray &line, bool &overlong)
{
    overlong = false;
    // One byte more than the maximum leaves room for the line feed of a line that is exactly that
    // long.
    line = device.readLine(MakefileReader::maxLineLength + 1);
    if (line.isEmpty())
        return false;
    if (!line.endsWith('\n') && !device.atEnd()) {
        overlong = true;
        QByteArray rest;
        // Reads on to the line feed, so that the tail of the long line is not taken for a line of
        // its own.
        do {
            rest = device.readLine(MakefileReader::maxLineLength + 1);
        } while (!rest.isEmpty() && !rest.endsWith('\n'));
        line.truncate(MakefileReader::maxLineLength);
        line.append('\n');
    }
    if (line.endsWith("\r\n")) {
        line.chop(2);
        line.append('\n');
    }
    return true;
}

QByteArray withoutLineEnds(const QByteArray &bytes)
{
    QByteArray result = bytes;
    result.replace('\r', QByteArray()).replace('\n', QByteArray());
    return result;
}

} // namespace

MakefileReaderTexts MakefileReaderTexts::forLanguage(int language)
{
    // 42 selects German, any other number English. Both lists are filled by position, so a text
    // added to one needs its counterpart at the same place in the other.
    if (language == 42) {
        return {QStringLiteral("Unbekannte Option '-"), QStringLiteral("Maximale Anzahl an Fehlern erreicht"),
                QStringLiteral("Unerwartetes Zeichen '"), QStringLiteral("Makefile konnte nicht geöffnet werden"),
                QStringLiteral("Makefile ist keine reguläre Datei (eine benannte Pipe oder ein Gerät)"),
                QStringLiteral("Der Wert der Option '-%1' ist zu lang; erlaubt sind höchstens %2 Bytes"),
                QStringLiteral("Die Option '-%1' nennt keine Quelldatei")};
    }
    return {QStringLiteral("Unknown option '-"), QStringLiteral("Maximum number of errors reached"),
            QStringLiteral("Unexpected character '"), QStringLiteral("Makefile could not be opened"),
            QStringLiteral("Makefile is not a regular file (a named pipe or a device)"),
            QStringLiteral("The value of option '-%1' is too long; at most %2 bytes are allowed"),
            QStringLiteral("The option '-%1' names no source file")};
}

MakefileReader::MakefileReader(MakefileOptions &options, QStringList &includePaths, MakefileReaderTexts texts,
                               MessageSink sink)
    : m_options(options)
    , m_includePaths(includePaths)
    , m_texts(std::move(texts))
    , m_sink(std::move(sink))
{
}

int MakefileReader::read(const QString &path)
{
    // A folder does not open; a named pipe or a device would block the reading or never end.
    NativeFile file;
    const NativeFile::ReadOpen opened = file.openForReading(path);
    if (opened != NativeFile::Opened) {
        // No line has been read, hence -1 as the line number; the return value counts this as one
        // error.
        m_sink(opened == NativeFile::NotRegular ? m_texts.notRegular : m_texts.notOpened, -1, 2);
        return 1;
    }
    FileLines lines(file);
    return readLines(lines);
}

int MakefileReader::read(QIODevice &device)
{
    return readLines(device);
}

template <typename Device>
int MakefileReader::readLines(Device &device)
{
    // Starts from zero, so that the result counts the errors of this reading alone.
    m_errors = 0;
    QByteArray line;
    bool overlong = false;
    for (int lineNumber = 1; readLine(device, line, overlong); ++lineNumber) {
        // A text editor may save the file as UTF-8 with a byte-order mark in front.
        // A file of the mark alone is an empty file.
        if (lineNumber == 1 && line.startsWith("\xEF\xBB\xBF") && line.remove(0, 3).isEmpty())
            break;
        if (line.startsWith('#'))
            continue;
        // The line feed counts in the size. A lone '-' with one reaches applyOption and is an
        // unknown option; without one, at the end of the file, it falls through to the error
        // below.
        if (line.size() >= 2 && line.startsWith('-')) {
            if (applyOption(line, lineNumber, overlong) == LineAction::Stop)
                return m_errors;
            continue;
        }
        // Such a line ends the reading, whatever the error limit is. This includes a blank line,
        // whose line feed is shown as \x0a.
        error(m_texts.unexpectedCharacter + shownCharacter(line.at(0)) + QLatin1Char('\''), lineNumber);
        return m_errors;
    }
    return m_errors;
}

void MakefileReader::error(const QString &text, int lineNumber)
{
    ++m_errors;
    m_sink(text, lineNumber, 2);
}

void MakefileReader::storeText(QByteArray &target, int capacity, const QByteArray &value, bool overlong,
                               char letter, int lineNumber)
{
    // At most capacity - 1 bytes fit. A longer value is reported and the target keeps what it had,
    // instead of a cut path.
    if (overlong || value.size() > capacity - 1) {
        error(m_texts.valueTooLong.arg(QLatin1Char(letter)).arg(capacity - 1), lineNumber);
        return;
    }
    target = value;
}

MakefileReader::LineAction MakefileReader::applyOption(const QByteArray &line, int lineNumber, bool overlong)
{
    const char letter = line.at(1);
    const int length = line.size();
    // Stands in for a missing third byte, so that the cases below can test sub without checking
    // the length.
    const char sub = length > 2 ? line.at(2) : '\n';
    const int oldErrors = m_errors;
    const auto text = [&](QByteArray &target, int capacity) {
        // "-B" followed by a line feed has length 3 and stores an empty text; at the end of the
        // file without one, the length is 2 and the old value stays.
        if (length != 2)
            storeText(target, capacity, withoutLineEnds(line.mid(2)), overlong, letter, lineNumber);
    };
    // "-Xb<number>" sets the base of an address range, "-Xs<number>" its end.
    const auto range = [&](quint32 &base, quint32 &end) {
        // Length 4 may be just the sub-letter and a line feed: "-Eb" alone on its line sets the
        // base to 0.
        if (length >= 4 && sub == 'b')
            base = parseOptionNumber(3, line);
        else if (length >= 4 && sub == 's')
            end = parseOptionNumber(3, line);
    };

    // Case matters for some letters: 'I' takes include paths but 'i' a flash range, and 'M' takes
    // a message limit but 'm' the generation. 'E' and 'e' mean the same.
    switch (letter) {
    case 'A': m_options.libraryFile = true; break;
    case 'B': text(m_options.systemPaths, MakefileOptions::systemPathsCapacity); break;
    case 'C':
    case 'c': m_options.generateCode = true; break;
    case 'D': text(m_options.driverDirectory, MakefileOptions::textCapacity); break;
    case 'E':
    case 'e': range(m_options.standardFlash.base, m_options.standardFlash.end); break;
    case 'F':
    case 'f':
        if (length != 2)
            m_options.sectorSize = parseOptionNumber(2, line);
        break;
    case 'H': text(m_options.flashFileDirectory, MakefileOptions::textCapacity); break;
    case 'I':
        // An overlong list is refused as a whole, since its last path would be cut in the middle.
        if (overlong)
            error(m_texts.valueTooLong.arg(QLatin1Char(letter)).arg(maxLineLength - 3), lineNumber);
        else
            setIncludePaths(line);
        break;
    case 'L':
    case 'l': m_options.keepIntermediate = true; break;
    case 'M':
        if (length >= 4)
            setLimit(line);
        break;
    case 'N':
    case 'n':
        if (overlong)
            error(m_texts.valueTooLong.arg(QLatin1Char(letter)).arg(MakefileOptions::textCapacity - 1), lineNumber);
        else
            setName(line, lineNumber);
        break;
    case 'R':
    case 'r': range(m_options.ramBase, m_options.ramEnd); break;
    case 'S': range(m_options.spiFlash.base, m_options.spiFlash.end); break;
    case 'T': text(m_options.filterDirectory, MakefileOptions::textCapacity); break;
    case 'g': m_options.reserveSecondSystemFile = true; break;
    case 'i': range(m_options.internalFlash.base, m_options.internalFlash.end); break;
    case 'm': setGeneration(ModuleGenerations::fromMakefileLetter(sub)); break;
    case 'p': m_options.remoteLoadingFile = true; break;
    case 'u': m_options.downloadFile = true; break;
    // Anything but '1' gives 2, also an option without a digit.
    case 'v': m_options.lengthFieldWidth = sub == '1' ? 1 : 2; break;
    default:
        error(m_texts.unknownOption + shownCharacter(letter) + QLatin1Char('\''), lineNumber);
        break;
    }
    // Reading stops only at a line that has itself added an error and brought the count to the
    // limit.
    if (m_errors == oldErrors || m_errors < errorLimit)
        return LineAction::Continue;
    // Sent straight to the sink, so that this notice does not raise the count that readLines
    // returns.
    m_sink(m_texts.errorLimit, lineNumber, 0);
    return LineAction::Stop;
}

void MakefileReader::setName(const QByteArray &line, int lineNumber)
{
    QByteArray name = line.mid(2);
    // Cuts at the first line end; withoutLineEnds would instead join what stands on both sides of
    // a stray CR.
    for (int i = 0; i < name.size(); ++i) {
        if (name.at(i) == '\r' || name.at(i) == '\n') {
            name.truncate(i);
            break;
        }
    }
    const char letter = line.at(1);
    if (name.isEmpty()) {
        error(m_texts.missingSourceName.arg(QLatin1Char(letter)), lineNumber);
        return;
    }
    const QByteArray intermediate = SourceFileNames::intermediateNameOf(name);
    const QByteArray directory = SourceFileNames::absoluteDirectoryOf(name);
    // The derived names can be longer than the source name. All three are measured before any is
    // stored, so a refused line leaves the earlier three together.
    const int longest = qMax(name.size(), qMax(intermediate.size(), directory.size()));
    if (longest > MakefileOptions::textCapacity - 1) {
        error(m_texts.valueTooLong.arg(QLatin1Char(letter)).arg(MakefileOptions::textCapacity - 1), lineNumber);
        return;
    }
    m_options.sourceName = name;
    m_options.intermediateName = intermediate;
    m_options.absoluteSourceDirectory = directory;
}

void MakefileReader::setGeneration(int generation)
{
    // An unknown letter is ignored without a message, and the generation set before stays.
    if (!ModuleGenerations::isValid(generation))
        return;
    m_options.generation = quint8(generation);
    setSystemFileNames(generation);
}

void MakefileReader::setLimit(const QByteArray &line)
{
    const char sub = line.at(2);
    if (sub != 'W' && sub != 'E')
        return;
    // Only the low 16 bits count, read as signed: 40000 becomes negative and ends as 32767, while
    // 65536 becomes 0 and ends as 1. A missing or malformed number parses as 0 and so also gives
    // 1.
    auto limit = static_cast<qint16>(parseOptionNumber(3, line) & 0xFFFF);
    if (limit == 0)
        limit = 1;
    else if (limit < 0)
        limit = 32767;
    // The limits live in the compiler state, not in m_options, so they take effect as soon as the
    // line is read.
    CompilerState &state = compilerState();
    if (sub == 'W') {
        state.warningLimit = limit;
    } else {
        state.errorLimit = limit;
        state.errorLimitCopy = limit;
    }
}

void MakefileReader::setIncludePaths(const QByteArray &line)
{
    QByteArray value = line.mid(2);
    // A zero byte ends the value; what follows it on the line is dropped.
    const int zero = value.indexOf('\0');
    if (zero >= 0)
        value.truncate(zero);
    QString text = QString::fromUtf8(value);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // Replaces the list of an earlier 'I' line. Empty parts vanish, so "inc;;lib;" gives inc and
    // lib.
    m_includePaths = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Reads the decimal number from position start to the end of the line. An empty number gives 0,
// and so does one with any other character in it, even a blank or a sign.
quint32 parseOptionNumber(int start, const QByteArray &line)
{
    const QByteArray digits = QByteArray(line.mid(start)).replace('\n', QByteArray());
    if (digits.isEmpty())
        return 0;
    quint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + quint64(c - '0');
        // Keeping 40 bits stops the next multiplication from overflowing and leaves the low 32
        // bits exact. The result is the number modulo 2^32: 4294967297 gives 1.
        value &= 0xFFFFFFFFFFull;
    }
    return quint32(value);
}
