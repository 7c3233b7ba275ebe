#include "frontend/Scanner.h"

#include "frontend/ScannerDetail.h"

#include "common/AppendRead.h"
#include "common/CompilerCheckpoint.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/ConstantTable.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/KeywordTable.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "platform/PagePopulation.h"
#include "preprocessor/IntermediateFile.h"

#include <QFile>
#include <QtAlgorithms>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include "frontend/ByteWords.h"

#include <QtEndian>
#endif

namespace ScannerDetail {

constexpr int kChunkSize = 65536;
// How far a name's last word may stand out past the chunk's end.
constexpr int kWordOverhang = 8;
// What readLine wants ahead of a line's start.
constexpr int kLineNeed = ScannerState::kMaxLine + 2;

WindowMark markWindow()
{
    ScannerState &s = sc();
    return WindowMark{s.readPosition, s.lineLength, compilerState().linesRead, s.sourcePosition,
                      s.current, s.next, s.inString, s.inComment, s.lineWasSplit, s.lineFeedIsInserted,
                      s.endOfFile, s.exhausted};
}

void returnToWindow(const WindowMark &mark)
{
    ScannerState &s = sc();
    Q_ASSERT(compilerState().linesRead - mark.physicalLines <= 1);
    if (mark.physicalLines != compilerState().linesRead)
        s.turnLines();
    s.readPosition = mark.readPosition;
    s.lineLength = mark.lineLength;
    compilerState().linesRead = mark.physicalLines;
    s.sourcePosition = mark.sourcePosition;
    s.current = mark.current;
    s.next = mark.next;
    s.inString = mark.inString;
    s.inComment = mark.inComment;
    s.lineWasSplit = mark.lineWasSplit;
    s.lineFeedIsInserted = mark.lineFeedIsInserted;
    s.endOfFile = mark.endOfFile;
    s.exhausted = mark.exhausted;
}

// The line buffer that other does not hold.
static char *bufferBeside(ScannerState &s, const char *other)
{
    return other == s.lines ? s.lines + ScannerState::kLineBytes : s.lines;
}

// A line of the window that lies in the chunk goes into the buffer the other line does not
// hold.
static void moveLineOutOfChunk(ScannerState &s, const char *&line, int length, const char *other)
{
    if (!line || line == s.lines || line == s.lines + ScannerState::kLineBytes)
        return;
    char *const buffer = bufferBeside(s, other);
    std::memcpy(buffer, line, size_t(length));
    buffer[length] = 0;
    line = buffer;
}

// Before the chunk changes.
static void moveLinesOutOfChunk(ScannerState &s)
{
    moveLineOutOfChunk(s, s.window, s.lineLength, s.previousLine);
    moveLineOutOfChunk(s, s.previousLine, s.previousLength, s.window);
}

// Makes at least need bytes from the start of the next line available, unless the file ends
// first; readLine calls it once fewer are left. Only bytes before that start are dropped, and
// the window's lines are kept out of the chunk first, so a window mark can still go back.
__attribute__((noinline)) void refillChunk(ScannerState &s, int need)
{
    moveLinesOutOfChunk(s);
    const int offset = int(s.sourcePosition - s.chunkStart);
    s.chunk.remove(0, offset);
    s.chunkStart = s.sourcePosition;
    while (s.chunk.size() < need + kChunkSize && !s.sourceAtEnd)
        s.sourceAtEnd = appendRead(*s.source, s.chunk, kChunkSize) <= 0;
}

// The line from position on, cut at kMaxLine bytes, built in the buffer the line before does
// not hold; run is the length of its start that holds no control byte but TAB. Returns the
// position after it. Out of line, as few lines need it.
static __attribute__((noinline)) int buildLine(ScannerState &s, int position, int run)
{
    char *const line = bufferBeside(s, s.previousLine);
    const int size = s.chunk.size();
    const char *const data = s.chunk.constData();
    std::memcpy(line, data + position, size_t(run));
    position += run;
    int consumed = run;
    int length = run;
    bool ended = false;
    while (consumed < ScannerState::kMaxLine && position < size) {
        unsigned char c = static_cast<unsigned char>(data[position++]);
        ++consumed;
        if (c == '\n') {
            line[length++] = '\n';
            ended = true;
            break;
        }
        if (c == '\r') {
            // CR LF, and a lone CR, end the line; both arrive as CR LF.
            if (position < size && data[position] == '\n')
                ++position;
            line[length++] = '\r';
            line[length++] = '\n';
            ended = true;
            break;
        }
        if (c == '\t' || c >= 32)
            line[length++] = static_cast<char>(c);
    }
    if (!ended) {
        line[length++] = '\r';
        line[length++] = '\n';
    }
    Q_ASSERT(length < ScannerState::kLineBytes);
    line[length] = 0;
    s.window = line;
    s.lineLength = length;
    s.lineWasSplit = !ended && position < size;
    return position;
}

// How much of the text in memory the scanner reads between two releases, and how much it keeps
// behind it: it goes back at most to the line before. The text still held when the parse ends
// lies beside every routine's records, at the compile's peak: a step of a megabyte left up to a
// megabyte of it there. A text in huge pages goes back a whole huge page at a time whatever
// the step.
constexpr qint64 kReleaseStep = 256 * 1024;
constexpr qint64 kReleaseKeep = kChunkSize;

__attribute__((noinline)) void releasePassedText(ScannerState &s)
{
    s.releaseAt = s.sourcePosition + kReleaseStep;
    qint64 end = s.sourcePosition - kReleaseKeep;
    // A text large enough for huge pages goes back up to a huge page's boundary, which splits
    // none of them.
    if (size_t(s.text.size()) >= IntermediateFile::HugePagesFrom) {
        const auto text = reinterpret_cast<uintptr_t>(s.text.constData());
        end = qint64((text + uintptr_t(end)) / hugePageBytes * hugePageBytes - text);
    }
    if (end <= s.releasedUpTo)
        return;
    discardWholePages(s.text.constData() + s.releasedUpTo, size_t(end - s.releasedUpTo));
    s.releasedUpTo = end;
}

// One line of at most kMaxLine bytes: control bytes other than TAB, CR and LF are dropped,
// a lone CR ends the line, and every line ends in LF. A line that needs none of this, as
// most do, is read where it lies in the chunk.
bool readLine()
{
    ScannerState &s = sc();
    if (s.chunk.size() - int(s.sourcePosition - s.chunkStart) < kLineNeed && !s.sourceAtEnd) {
        if (!s.source)
            return false;
        refillChunk(s, kLineNeed);
    }
    const int size = s.chunk.size();
    const int position = int(s.sourcePosition - s.chunkStart);
    if (position >= size)
        return false;
    if (Q_UNLIKELY(s.sourcePosition >= s.releaseAt))
        releasePassedText(s);
    s.turnLines();
    s.lineFeedIsInserted = s.lineWasSplit;
    const char *const start = s.chunk.constData() + position;
    const int limit = std::min(ScannerState::kMaxLine, size - position);
    int run = 0;
#if defined(__SSE2__)
    // The printable run before the first control byte goes sixteen bytes at a time: a byte
    // below 32 is its own minimum with 31. TAB belongs to the run. Fewer than sixteen bytes
    // left before the limit are buildLine's.
    const __m128i lastControl = _mm_set1_epi8(31);
    while (run + 16 <= limit) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(start + run));
        const unsigned below32 = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, lastControl), block)));
        if (!below32) {
            run += 16;
            continue;
        }
        run += qCountTrailingZeroBits(below32);
        if (start[run] != '\t')
            break;
        ++run;
    }
#else
    // The same eight bytes at a time. The test flags every byte below 32 and may flag bytes
    // above one such, as its borrow goes up, so the lowest flag is the first control byte.
    while (run + 8 <= limit) {
        const uint64_t block = qFromLittleEndian<quint64>(start + run);
        const uint64_t below32 = (block - kEveryByte * 32) & ~block & kEveryByte * 0x80;
        if (!below32) {
            run += 8;
            continue;
        }
        run += qCountTrailingZeroBits(below32) / 8;
        if (start[run] != '\t')
            break;
        ++run;
    }
#endif
    // The chunk ends in a zero byte: start[run + 1] is there.
    int length = 0;
    if (run < limit)
        length = start[run] == '\r' ? (start[run + 1] == '\n' ? run + 2 : 0) : start[run] == '\n' ? run + 1
                                                                                                  : 0;
    if (length) {
        s.window = start;
        s.lineLength = length;
        s.lineWasSplit = false;
        s.sourcePosition += length;
    } else {
        s.sourcePosition = s.chunkStart + buildLine(s, position, run);
    }
    return true;
}

// The window has reached the end of its line: the next character becomes CR and the next
// line is read.
__attribute__((noinline)) void startNextLine(ScannerState &s)
{
    s.next = '\r';
    if (readLine()) {
        ++compilerState().linesRead;
        s.readPosition = 0;
    } else {
        s.endOfFile = true;
        s.lineLength = 0;
        s.lineFeedIsInserted = s.lineWasSplit;
        s.lineWasSplit = false;
    }
}

__attribute__((noinline)) void passRunToLineEnd(ScannerState &s, int count)
{
    const char *const line = s.line();
    // Where the run ends its line, as many names do, the CR and LF after it are taken at once.
    if (takeTwoInLine(s, line, s.readPosition + count))
        return;
    // The window as after the run's last character, which is read as next.
    s.readPosition += count;
    s.next = line[s.readPosition - 1];
    if (hasFlag(line[s.readPosition], FlagNeutral)) {
        s.next = line[s.readPosition];
        ++s.readPosition;
    } else {
        readSourceChar();
    }
    readSourceChar();
}

__attribute__((noinline)) void checkSpecialChar(ScannerState &s, unsigned char c)
{
    if (c == 0)
        return;
    if (s.inString) {
        if (c == '"')
            s.inString = false;
        return;
    }
    if (s.inComment) {
        if (c == '\n' || c == '\r')
            s.inComment = false;
        return;
    }
    if (c == '"')
        s.inString = true;
    else if (c == '\'')
        s.inComment = true;
    if ((c >= 32 && c <= 127) || c == '\t' || c == 26 || c == '\r' || c == '\n')
        return;
    reportScannerMessage(MessageId::IllegalCharactersInFile, QByteArray(), SeverityFatal);
}

void skipBlanksAndComments()
{
    ScannerState &s = sc();
    do {
        if (s.current == '\'') {
            skipToEndOfLine();
        } else if (hasFlag(s.next, FlagBlank) && s.readPosition < s.lineLength) {
            // A run of blanks, as at a line's start, is passed at once.
            passRunAhead(s, runAhead(s, FlagBlank));
        } else {
            advanceChar();
        }
    } while (hasFlag(s.current, FlagSkipped) && !s.exhausted);
}

// Blanks and comments within the line, for the words of a composite keyword.
void skipBlanksInLine()
{
    ScannerState &s = sc();
    while (!s.exhausted && s.current != '\n') {
        if (s.current == '\t' || s.current == ' ' || s.current == 26 || s.current == '\r') {
            passRun(s, FlagBlank);
            advanceChar();
        } else if (s.current == '\'')
            skipToEndOfLine();
        else
            break;
    }
}

// An operator of one character, with its code.
inline void takeOperator(ScannerState &s, int code)
{
    setOperatorText(s.current, 0);
    setToken(code, codeValue(code));
    advanceChar();
}

bool scanOperator()
{
    ScannerState &s = sc();
    if (s.current == '&') {
        advanceChar();
        while (!s.exhausted && (s.current == ' ' || s.current == '\t'))
            advanceChar();
        if (s.exhausted || s.current == '\n' || s.current == '\r') {
            if (!s.exhausted && s.current == '\r')
                advanceChar();
            if (!s.exhausted && s.current == '\n') {
                // Only with the LF in the window is its line's split state known.
                if (!s.lineFeedIsInserted)
                    ++compilerState().currentLine;
                s.continuationLine = compilerState().currentLine;
                advanceChar();
            }
            return false;
        }
        reportScannerMessage(MessageId::LinkCharacterNotAtEnd, QByteArray(), SeverityError);
        skipToEndOfLine();
        return true;
    }
    const int code = operatorCode(s.current);
    if (!code) {
        reportScannerMessage(MessageId::IllegalCharacter, QByteArray(), SeverityError);
        skipToEndOfLine();
        return true;
    }
    takeOperator(s, code);
    return true;
}

bool scanTwoCharOperator()
{
    ScannerState &s = sc();
    if (!s.exhausted) {
        char text[3] = {s.current, s.next, 0};
        if (int code = keywordCode(text, 2)) {
            setOperatorText(s.current, s.next);
            setToken(code, codeValue(code));
            advanceChar();
            advanceChar();
            return true;
        }
    }
    return scanOperator();
}

void scanDeviceSign()
{
    setOperatorText('#', 0);
    setToken(SP_DeviceId, codeValue(SP_DeviceId));
    advanceChar();
}

} // namespace ScannerDetail

using namespace ScannerDetail;

void openSourceData(const QByteArray &bytes)
{
    ScannerState &s = sc();
    s.source.reset();
    s.text = bytes;
    // A name's last word may stand out past the text's end, into room of its own block.
    if (s.text.capacity() - s.text.size() < kWordOverhang)
        s.text.reserve(s.text.size() + kWordOverhang);
    rewindSource();
}

void openSource(const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        reportSourceMessage(MessageId::FileCannotBeOpened, path.toLocal8Bit(), 0, SeverityError);
        openSourceData(QByteArray());
        return;
    }
    sc().source = file;
    sc().text = QByteArray();
    rewindSource();
}

void closeSource()
{
    ScannerState &s = sc();
    s.source.reset();
    s.text = QByteArray();
    moveLinesOutOfChunk(s);
    s.chunk.clear();
    s.chunkStart = 0;
    s.sourcePosition = 0;
}

void releaseTextAsRead()
{
    ScannerState &s = sc();
    if (!s.source && !s.text.isNull())
        s.releaseAt = kReleaseStep;
}

void rewindSource()
{
    ScannerState &s = sc();
    if (s.source)
        s.source->seek(0);
    if (s.source || s.text.isNull()) {
        s.chunk.clear();
        // The file is read straight into the chunk's spare room: a refill keeps fewer than
        // kLineNeed bytes and adds reads up to kLineNeed + kChunkSize, so the chunk never moves.
        // A name's last word may stand out past the chunk's end.
        s.chunk.reserve(kLineNeed + 2 * kChunkSize + kWordOverhang);
        s.sourceAtEnd = false;
    } else {
        // The whole text is there already: nothing is ever refilled.
        s.chunk = s.text;
        s.sourceAtEnd = true;
    }
    s.chunkStart = 0;
    s.sourcePosition = 0;
    s.releasedUpTo = 0;
    s.releaseAt = std::numeric_limits<qint64>::max();
    s.window = s.lines;
    s.previousLine = s.lines + ScannerState::kLineBytes;
    s.lineLength = 0;
    s.previousLength = 0;
    s.readPosition = 1;
    s.lineWasSplit = false;
    s.lineFeedIsInserted = false;
    s.current = ' ';
    s.next = ' ';
    s.endOfFile = false;
    s.exhausted = false;
    s.inString = false;
    s.inComment = false;
    s.continuationLine = 0;
    compilerState().linesRead = 0;
    compilerState().currentLine = 1;
}

void initCharClasses()
{
    ScannerState &s = sc();
    std::memset(s.charClass, ClassOther, sizeof(s.charClass));
    for (int c = 'A'; c <= 'Z'; ++c) {
        s.charClass[c] = ClassName;
        s.charClass[c - 'A' + 'a'] = ClassName;
    }
    s.charClass[int('_')] = ClassName;
    s.charClass[int('$')] = ClassName;
    for (int c = '0'; c <= '9'; ++c)
        s.charClass[c] = ClassDigit;
    // A character that begins no keyword of two characters is an operator of its own, which
    // the scanner takes without looking at the character after it.
    for (char c : {'.', ':', '<', '>', '('})
        s.charClass[static_cast<unsigned char>(c)] = beginsTwoCharacterKeyword(c) ? ClassTwoCharOperator : ClassOperator;
    for (char c : {'*', '+', '-', '=', '[', ']', ')', ',', ';', '/', '~', '\n', '&', '?', '!'})
        s.charClass[static_cast<unsigned char>(c)] = ClassOperator;
    s.charClass[int('"')] = ClassQuote;
    s.charClass[int('#')] = ClassDeviceSign;
    s.mode = ScanDeclaring;
}

void setScannerMode(int mode)
{
    sc().mode = mode;
}

void skipToEndOfLine()
{
    ScannerState &s = sc();
    while (!s.exhausted && s.current != '\n') {
        passRun(s, FlagNeutral);
        advanceChar();
    }
}

void skipToCharacter(char c)
{
    ScannerState &s = sc();
    while (!s.exhausted && s.current != '\n' && s.current != c)
        advanceChar();
}

// Out of line, as its message is made only for a faulty input.
static __attribute__((noinline)) void reportUnexpectedCharacter(int unexpected)
{
    reportScannerMessage(MessageId::UnexpectedCharacter, QByteArray(1, sc().current), unexpected >= 5 ? SeverityFatal : SeverityError);
}

// A line end counts its line. An operator that skipped the rest of its line hands the token
// before it out again, which may be a line end too.
static int countedToken(ScannerState &s)
{
    if (s.tokenText[0] == '\n' && s.tokenText[1] == 0 && !s.lineFeedIsInserted) {
        int line = ++compilerState().currentLine;
        if (!s.firstPass && line % 10 == 0)
            compilerCheckpoint(CSS_COMPPASS2, line - 1);
    }
    return s.tokenCode;
}

// What the current character's class made: names, numbers and strings are never a line end;
// an operator may be one, or may make no token; the other classes are scanned by scanToken.
enum class Made {
    Plain,
    Operator,
    Skipped,
    Later
};

static inline Made scanAtOnce(int charClass)
{
    // Operators and names, the most frequent tokens, are told apart by a comparison each,
    // before the jump by class that the others take. An operator is made here, without a call;
    // "&", which is no operator, and the other characters that make none are scanOperator's.
    if (charClass == ClassOperator) {
        if (const int code = operatorCode(sc().current)) {
            takeOperator(sc(), code);
            return Made::Operator;
        }
        return scanOperator() ? Made::Operator : Made::Skipped;
    }
    if (charClass == ClassName) {
        scanIdentifier();
        return Made::Plain;
    }
    switch (charClass) {
    case ClassDigit:
        scanNumber();
        return Made::Plain;
    case ClassQuote:
        scanString();
        return Made::Plain;
    case ClassTwoCharOperator:
        return scanTwoCharOperator() ? Made::Operator : Made::Skipped;
    default:
        return Made::Later;
    }
}

// Every token, also after characters that make none; the blanks before the current character
// are skipped already.
static __attribute__((noinline)) int scanToken()
{
    ScannerState &s = sc();
    int unexpected = 0;
    for (;; skipBlanks()) {
        if (s.exhausted) {
            s.tokenText[0] = 0;
            s.tokenLength = 0;
            setToken(0, symbolValue(nullptr));
            return 0;
        }
        switch (scanAtOnce(classOf(s.current))) {
        case Made::Plain:
        case Made::Operator:
            return countedToken(s);
        case Made::Skipped:
            continue;
        case Made::Later:
            break;
        }
        if (classOf(s.current) == ClassDeviceSign) {
            scanDeviceSign();
            return countedToken(s);
        }
        reportUnexpectedCharacter(++unexpected);
        advanceChar();
    }
}

// The tokens that are made at once go without the loop of scanToken, and so without the
// registers it saves.
int nextToken()
{
    skipBlanks();
    ScannerState &s = sc();
    if (!s.exhausted) {
        switch (scanAtOnce(classOf(s.current))) {
        case Made::Plain:
            return s.tokenCode;
        case Made::Operator:
            return countedToken(s);
        case Made::Skipped:
            skipBlanks();
            break;
        case Made::Later:
            break;
        }
    }
    return scanToken();
}
