#include "frontend/Scanner.h"

#include "common/CompilerCheckpoint.h"
#include "common/CompilerState.h"
#include "frontend/ConstantTable.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/KeywordTable.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QBuffer>
#include <QFile>
#include <cstring>

namespace {

enum CharClass : uint8_t {
    ClassName = 0,
    ClassDigit = 1,
    ClassTwoCharOperator = 2,
    ClassOperator = 3,
    ClassQuote = 4,
    ClassDeviceSign = 5,
    ClassOther = 6,
};

// The first words of composite keywords, and the joined pairs that take a third word.
const char *const kFirstWords[] = {
    "ENABLE",
    "DISABLE",
    "RUN",
    "EXIT",
    "STOP",
    "CONT",
    "RELEASE",
    "SET",
    "RES",
    "INV",
    "INSTALL",
    "CLEAR",
    "START",
    "INTEGRAL",
    "PUTU",
    "PUT",
    "GET",
    "UNGET",
    "PRINT",
    "INPUT",
    "SIZE",
    "ON",
    "DEFAULT",
    "WAIT",
    "DIR",
    "LL",
    "PEEK",
    "POKE",
    "POKEM",
    "ERASE",
    "CHECK",
    "VERIFY",
    "USER",
    "REFRESH",
    "SHUT",
    "VIRTUAL",
    "SHIFT",
    "DELETE",
    "RESTART",
    "SLEEP",
};
const char *const kSecondWords[] = {
    "SET_TASK",
    "SET_DATE",
    "SET_DATA",
    "LL_IPORT",
    "ON_ERROR",
    "ON_ERRTASK",
    "ON_ERRSUB",
    "USER_VAR",
    "USER_STACK",
    "USER_STRING",
    "USER_TEMPSTR",
    "SET_SERIAL",
    "SLEEP_UNTIL",
};

bool isOneOf(const char *text, const char *const *words, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (words[i][0] == text[0] && std::strcmp(text, words[i]) == 0)
            return true;
    }
    return false;
}

constexpr int kChunkSize = 65536;

inline ScannerState &sc()
{
    return frontendState().scanner;
}

// A position of the two-character window, to go back to. Going back never crosses more
// than one line end, so the previous line buffer is enough to restore it.
struct WindowMark
{
    int readPosition;
    int previousReadPosition;
    int lineLength;
    int physicalLines;
    qint64 sourcePosition;
    char current;
    char next;
    bool inString;
    bool inComment;
    bool lineWasSplit;
    bool lineFeedIsInserted;
    bool endOfFile;
    bool exhausted;
};

WindowMark markWindow()
{
    ScannerState &s = sc();
    return WindowMark{s.readPosition, s.previousReadPosition, s.lineLength, compilerState().linesRead, s.sourcePosition,
                      s.current, s.next, s.inString, s.inComment, s.lineWasSplit, s.lineFeedIsInserted,
                      s.endOfFile, s.exhausted};
}

void returnToWindow(const WindowMark &mark)
{
    ScannerState &s = sc();
    if (mark.physicalLines != compilerState().linesRead)
        std::memcpy(s.line, s.previousLine, sizeof(s.line));
    s.readPosition = mark.readPosition;
    s.previousReadPosition = mark.previousReadPosition;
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

// Makes at least need bytes from the start of the next line available, unless the file ends
// first. Only bytes before that start are dropped, so a window mark can still go back.
void fillChunk(ScannerState &s, int need)
{
    const int offset = int(s.sourcePosition - s.chunkStart);
    if (s.chunk.size() - offset >= need || s.sourceAtEnd)
        return;
    s.chunk.remove(0, offset);
    s.chunkStart = s.sourcePosition;
    while (s.chunk.size() < need + kChunkSize && !s.sourceAtEnd) {
        const QByteArray more = s.source->read(kChunkSize);
        if (more.isEmpty())
            s.sourceAtEnd = true;
        else
            s.chunk += more;
    }
}

// One line of at most kMaxLine bytes: control bytes other than TAB, CR and LF are dropped,
// a lone CR ends the line, and every line ends in LF.
bool readLine()
{
    ScannerState &s = sc();
    if (!s.source)
        return false;
    fillChunk(s, ScannerState::kMaxLine + 2);
    const int size = s.chunk.size();
    int position = int(s.sourcePosition - s.chunkStart);
    if (position >= size)
        return false;
    std::memcpy(s.previousLine, s.line, sizeof(s.line));
    const char *data = s.chunk.constData();
    int consumed = 0;
    int length = 0;
    bool ended = false;
    while (consumed < ScannerState::kMaxLine && position < size) {
        unsigned char c = static_cast<unsigned char>(data[position++]);
        ++consumed;
        if (c == '\n') {
            s.line[length++] = '\n';
            ended = true;
            break;
        }
        if (c == '\r') {
            // CR LF, and a lone CR, end the line; both arrive as CR LF.
            if (position < size && data[position] == '\n')
                ++position;
            s.line[length++] = '\r';
            s.line[length++] = '\n';
            ended = true;
            break;
        }
        if (c == '\t' || c >= 32)
            s.line[length++] = static_cast<char>(c);
    }
    s.sourcePosition = s.chunkStart + position;
    if (!ended) {
        s.line[length++] = '\r';
        s.line[length++] = '\n';
    }
    s.line[length] = 0;
    s.lineFeedIsInserted = s.lineWasSplit;
    s.lineWasSplit = !ended && position < size;
    s.lineLength = length;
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

__attribute__((noinline)) void reportIllegalCharacter()
{
    reportScannerMessage(6203, QByteArray(), SeverityFatal);
}

// Moves the window by one character and checks it.
inline void readSourceChar()
{
    ScannerState &s = sc();
    if (s.readPosition != s.previousReadPosition)
        s.current = s.next;
    s.previousReadPosition = s.readPosition;

    if (s.readPosition >= s.lineLength) {
        startNextLine(s);
        return;
    }

    unsigned char c = static_cast<unsigned char>(s.line[s.readPosition++]);
    s.next = static_cast<char>(c);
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
    reportIllegalCharacter();
}

inline void advanceChar()
{
    ScannerState &s = sc();
    if (s.endOfFile) {
        s.exhausted = true;
        s.current = s.next;
    } else {
        readSourceChar();
    }
}

uint8_t classOf(char c)
{
    return sc().charClass[static_cast<unsigned char>(c)];
}

bool isNameChar(char c)
{
    uint8_t cls = classOf(c);
    return cls == ClassName || cls == ClassDigit;
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool isBlankChar(char c)
{
    return c == '\t' || c == '\r' || c == ' ' || c == 26;
}

void skipBlanks()
{
    ScannerState &s = sc();
    while (!s.exhausted) {
        if (isBlankChar(s.current)) {
            advanceChar();
        } else if (s.current == '\'') {
            while (!s.exhausted && s.current != '\n')
                advanceChar();
        } else {
            break;
        }
    }
}

// Blanks and comments within the line, for the words of a composite keyword.
void skipBlanksInLine()
{
    ScannerState &s = sc();
    while (!s.exhausted && s.current != '\n') {
        if (s.current == '\t' || s.current == ' ' || s.current == 26 || s.current == '\r')
            advanceChar();
        else if (s.current == '\'')
            skipToEndOfLine();
        else
            break;
    }
}

void setTokenText(const char *text, int length)
{
    ScannerState &s = sc();
    if (length > ScannerState::kMaxText)
        length = ScannerState::kMaxText;
    std::memcpy(s.tokenText, text, size_t(length));
    s.tokenText[length] = 0;
}

void setToken(int code, TokenValue value)
{
    sc().tokenCode = code;
    sc().tokenValue = value;
}

TokenValue codeValue(int code)
{
    TokenValue value;
    value.code = code;
    return value;
}

TokenValue symbolValue(SymbolEntry *entry)
{
    TokenValue value;
    value.symbol = entry;
    return value;
}

void setSymbolToken(SymbolEntry *entry)
{
    setToken(entry->kind, symbolValue(entry));
}

bool isVariableOrNameKind(int kind)
{
    return kind == SP_Name || kind == SP_DataLabel || (kind >= SP_Variable && kind <= SP_STRINGVar);
}

void resolveDeclaringName(const char *name, bool stringName)
{
    FrontendState &state = frontendState();
    SymbolEntry *entry = lookupName(name, false);
    if (entry) {
        int depth = scopeDepth();
        bool doubleDefinition = isVariableOrNameKind(entry->kind) && (entry->depth == depth || (entry->depth == 1 && depth == 2 && !state.parser.varParameter));
        if (doubleDefinition) {
            reportScannerMessage(6014, QByteArray(name), SeverityError);
            if (entry->kind == SP_Variable || entry->kind == SP_ARRAYVar || entry->kind == SP_DataLabel)
                entry->kind = SP_Name;
            else if (entry->kind == SP_ARRAYStrVar || entry->kind == SP_STRINGVar)
                entry->kind = SP_String_Name;
            setSymbolToken(entry);
            return;
        }
        if (!state.parser.varParameter || entry->kind == SP_TypeId) {
            setSymbolToken(entry);
            return;
        }
        entry = insertSymbol(innermostTable(), stringName ? SP_String_Name : SP_Name, name, int(std::strlen(name)));
        setSymbolToken(entry);
        return;
    }
    entry = declareName(name);
    if (stringName && entry->kind == SP_Name)
        entry->kind = SP_String_Name;
    setSymbolToken(entry);
}

void resolveName(const char *name)
{
    ScannerState &s = sc();
    FrontendState &state = frontendState();
    int length = int(std::strlen(name));
    bool stringName = length > 0 && name[length - 1] == '$';

    if (s.firstPass) {
        SymbolEntry *entry = findInScopes(name);
        if (entry)
            setSymbolToken(entry);
        else
            setToken(stringName ? SP_String_Name : SP_Name, codeValue(stringName ? SP_String_Name : SP_Name));
        return;
    }

    SymbolEntry *entry = nullptr;
    switch (s.mode) {
    case ScanUsing:
        if (!stringName) {
            entry = lookupName(name, true);
            break;
        }
        entry = lookupName(name, false);
        if (!entry) {
            if (state.userVarStrict && name[0] != '$')
                reportScannerMessage(6012, QByteArray(name), SeverityError);
            entry = insertSymbol(innermostTable(), SP_STRINGVar, name, length);
            newStringType(state.defaultStringLength, entry);
        }
        break;
    case ScanForwardArrays:
        entry = findInScopes(name);
        if (!entry)
            entry = insertSymbol(innermostTable(), SP_Name_FORWARD, name, length);
        break;
    case ScanDeclaring:
        resolveDeclaringName(name, stringName);
        return;
    default:
        entry = findInScopes(name);
        if (!entry) {
            reportScannerMessage(6457, QByteArray(name), SeverityFatal);
            entry = declareName(name);
        }
        break;
    }
    setSymbolToken(entry);
}

// Array names standing first on their line (only blanks, TABs and colons before them,
// the character right before the name aside).
bool onlyBlanksBefore(int nameStart)
{
    ScannerState &s = sc();
    for (int i = 0; i < nameStart - 1 && i < s.lineLength; ++i) {
        char c = s.line[i];
        if (c != ' ' && c != '\t' && c != ':')
            return false;
    }
    return true;
}

// Appends the name characters at the window to text, upper case, up to limit characters.
void takeNameChars(char *text, int &length, int limit)
{
    ScannerState &s = sc();
    while (!s.exhausted && isNameChar(s.current)) {
        if (length < limit)
            text[length++] = upper(s.current);
        advanceChar();
    }
    text[length] = 0;
}

void scanIdentifier()
{
    ScannerState &s = sc();
    const bool firstOnLine = onlyBlanksBefore(s.readPosition - 2);
    char text[ScannerState::kMaxName + 1];
    int length = 0;
    takeNameChars(text, length, ScannerState::kMaxName);

    int keyword = length > 1 ? keywordCode(text) : 0;
    if (isOneOf(text, kFirstWords, sizeof(kFirstWords) / sizeof(kFirstWords[0]))) {
        const int limit = ScannerState::kMaxName - 1;
        int lastJoint = -1;
        WindowMark lastWordStart = {};
        bool joined = false;
        for (int word = 0; word < 2; ++word) {
            if (length >= limit)
                break;
            int joint = length;
            text[length++] = '_';
            text[length] = 0;
            skipBlanksInLine();
            WindowMark wordStart = markWindow();
            int before = length;
            takeNameChars(text, length, limit);
            if (length == before && word == 0) {
                text[--length] = 0;
                break;
            }
            joined = true;
            lastJoint = joint;
            lastWordStart = wordStart;
            if (word == 0 && !isOneOf(text, kSecondWords, sizeof(kSecondWords) / sizeof(kSecondWords[0])))
                break;
        }
        if (joined) {
            keyword = keywordCode(text);
            if (!keyword) {
                // Not a composite keyword: the last word goes back to the input.
                text[lastJoint] = 0;
                length = lastJoint;
                returnToWindow(lastWordStart);
            }
        }
    }

    setTokenText(text, length);
    if (keyword) {
        setToken(keyword, codeValue(keyword));
        return;
    }
    resolveName(text);
    if (s.tokenCode == SP_ARRAYVar || s.tokenCode == SP_ARRAYStrVar)
        s.firstOnLine = firstOnLine;
}

bool isHexDigit(char c)
{
    return hexDigitValue(c) >= 0;
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Value of the longest prefix of digits valid in base, wrapped to 32 bits.
int32_t prefixValue(const QByteArray &digits, int base)
{
    uint32_t value = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0 || digit >= base)
            break;
        value = value * uint32_t(base) + uint32_t(digit);
    }
    return static_cast<int32_t>(value);
}

void skipLettersAndDigits()
{
    ScannerState &s = sc();
    while (!s.exhausted && (isLetter(s.current) || (s.current >= '0' && s.current <= '9')))
        advanceChar();
}

void takeChar(QByteArray &text)
{
    text += sc().current;
    advanceChar();
}

// After an E (either case) one sign is taken, with the digits after it; a sign after
// exponent digits starts the next token (2E3+4 is 2E3 plus 4).
void takeExponentSign(QByteArray &text)
{
    ScannerState &s = sc();
    if (!s.exhausted && (s.current == '+' || s.current == '-') && !text.isEmpty() && upper(text.at(text.size() - 1)) == 'E') {
        takeChar(text);
        while (!s.exhausted && s.current >= '0' && s.current <= '9')
            takeChar(text);
    }
}

int countHexLetters(const QByteArray &text)
{
    int count = 0;
    for (char c : text) {
        char u = upper(c);
        if (u >= 'A' && u <= 'F')
            ++count;
    }
    return count;
}

void scanNumber()
{
    ScannerState &s = sc();
    QByteArray &text = s.numberText;
    text.resize(0);
    WindowMark lastDigit = markWindow();
    while (!s.exhausted && isHexDigit(s.current)) {
        lastDigit = markWindow();
        takeChar(text);
    }

    bool real = false;
    bool integerWithSuffix = false;
    if (upper(s.current) != 'H' && text.size() > 1 && upper(text.at(text.size() - 1)) == 'B') {
        text.chop(1);
        returnToWindow(lastDigit);
    }

    if (!s.exhausted && s.current == '.') {
        real = true;
        bool lettersBeforePoint = countHexLetters(text) > 0;
        takeChar(text);
        int pointAt = text.size();
        while (!s.exhausted && isHexDigit(s.current)) {
            takeChar(text);
            takeExponentSign(text);
        }
        int lettersAfterPoint = 0;
        for (int i = pointAt; i < text.size(); ++i) {
            char u = upper(text.at(i));
            if (u >= 'A' && u <= 'F' && u != 'E')
                ++lettersAfterPoint;
        }
        if (lettersBeforePoint || lettersAfterPoint)
            reportScannerMessage(6024, QByteArray(), SeverityError);
        if (!s.exhausted && isLetter(s.current)) {
            reportScannerMessage(6025, QByteArray(), SeverityError);
            skipLettersAndDigits();
        }
    } else {
        char suffix = s.exhausted ? 0 : upper(s.current);
        int hexLetters = countHexLetters(text);
        int32_t value = 0;
        switch (suffix) {
        case 'B': {
            advanceChar();
            int nonBinaryDigits = 0;
            for (char c : text)
                nonBinaryDigits += (c >= '2' && c <= '9') ? 1 : 0;
            if (hexLetters > 0)
                reportScannerMessage(6021, QByteArray(), SeverityError);
            else if (nonBinaryDigits > 0)
                reportScannerMessage(6022, QByteArray(), SeverityError);
            value = prefixValue(text, 2);
            integerWithSuffix = true;
            break;
        }
        case 'H':
            advanceChar();
            value = prefixValue(text, 16);
            integerWithSuffix = true;
            break;
        case 'K':
        case 'M':
            advanceChar();
            if (hexLetters > 0)
                reportScannerMessage(6018, QByteArray(), SeverityError);
            value = int32_t(uint32_t(prefixValue(text, 10)) * (suffix == 'K' ? 1024u : 1048576u));
            integerWithSuffix = true;
            break;
        case 'O': {
            advanceChar();
            bool eightOrNine = text.contains('8') || text.contains('9');
            if (hexLetters > 0)
                reportScannerMessage(6019, QByteArray(), SeverityError);
            else if (eightOrNine)
                reportScannerMessage(6020, QByteArray(), SeverityError);
            value = prefixValue(text, 8);
            integerWithSuffix = true;
            break;
        }
        default:
            if (text.contains('E') || text.contains('e')) {
                real = true;
                takeExponentSign(text);
                if (countHexLetters(text) > 1)
                    reportScannerMessage(6024, QByteArray(), SeverityError);
                if (!s.exhausted && isLetter(s.current)) {
                    reportScannerMessage(6025, QByteArray(), SeverityError);
                    skipLettersAndDigits();
                }
            } else if (!s.exhausted && isLetter(s.current)) {
                reportScannerMessage(6023, QByteArray(), SeverityError);
                skipLettersAndDigits();
            }
            break;
        }
        if (integerWithSuffix)
            text = QByteArray::number(value);
    }

    setTokenText(text.constData(), text.size());
    if (s.firstPass) {
        setToken(SP_Num, codeValue(SP_Num));
        return;
    }
    SymbolEntry *entry = real ? internNumber(s.tokenText, SP_Num) : internConstant(s.tokenText, SP_Num, 0);
    setToken(SP_Num, symbolValue(entry));
}

void checkCodeString(const QByteArray &text, char suffix)
{
    for (char c : text) {
        bool valid = suffix == '%' ? (isHexDigit(c) || c == ' ' || c == '\t')
                                   : (c == '0' || c == '1' || c == '.' || c == '*' || c == ' ' || c == '\t');
        if (!valid)
            reportScannerMessage(suffix == '%' ? 6027 : 6113, text, SeverityError);
    }
}

void scanString()
{
    ScannerState &s = sc();
    QByteArray &text = s.stringText;
    text.resize(0);
    advanceChar();
    for (;;) {
        if (s.exhausted || s.current == '\r' || s.current == '\n') {
            reportScannerMessage(6230, QByteArray(), SeverityError);
            break;
        }
        char c = s.current;
        if ((c == '"' || c == '&') && s.next == c) {
            // A doubled quote or ampersand stands for the character itself.
            text += c;
            advanceChar();
            advanceChar();
            continue;
        }
        if (c == '"') {
            advanceChar();
            break;
        }
        if (c == '&') {
            advanceChar();
            while (!s.exhausted && (s.current == ' ' || s.current == '\t'))
                advanceChar();
            if (!s.exhausted && s.current != '\'' && s.current != '\r' && s.current != '\n' && s.firstPass)
                reportScannerMessage(6265, QByteArray(), SeverityWarning);
            skipToEndOfLine();
            if (s.exhausted)
                continue;
            if (!s.lineFeedIsInserted)
                ++compilerState().currentLine;
            advanceChar(); // the line end
            advanceChar(); // the CR that the window passes between lines
            continue;
        }
        text += c;
        advanceChar();
    }

    setTokenText(text.constData(), text.size());
    char suffix = s.exhausted ? 0 : s.current;
    if (suffix == 'B' || suffix == 'b' || suffix == '%') {
        advanceChar();
        if (suffix == 'b')
            suffix = 'B';
        if (s.firstPass) {
            setToken(SP_STRING_Code, codeValue(SP_STRING_Code));
            return;
        }
        checkCodeString(text, suffix);
        compilerCheckpoint(CSS_COMPPASS2, compilerState().currentLine - 1);
        setToken(SP_STRING_Code, symbolValue(internConstant(text.constData(), SP_STRING_Code, suffix)));
        return;
    }
    if (s.firstPass) {
        setToken(SP_STRING_Text, codeValue(SP_STRING_Text));
        return;
    }
    setToken(SP_STRING_Text, symbolValue(internConstant(text.constData(), SP_STRING_Text, 0)));
}

// Returns false when the character was a line continuation and no token was made.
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
                advanceChar();
            }
            return false;
        }
        reportScannerMessage(6228, QByteArray(), SeverityError);
        skipToEndOfLine();
        return true;
    }
    char text[2] = {s.current, 0};
    int code = keywordCode(text);
    if (!code) {
        reportScannerMessage(6229, QByteArray(), SeverityError);
        skipToEndOfLine();
        return true;
    }
    setTokenText(text, 1);
    setToken(code, codeValue(code));
    advanceChar();
    return true;
}

bool scanTwoCharOperator()
{
    ScannerState &s = sc();
    if (!s.exhausted) {
        char text[3] = {s.current, s.next, 0};
        if (int code = keywordCode(text)) {
            setTokenText(text, 2);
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
    setTokenText("#", 1);
    setToken(SP_DeviceId, codeValue(SP_DeviceId));
    advanceChar();
}

} // namespace

void openSourceData(const QByteArray &bytes)
{
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    sc().source = buffer;
    rewindSource();
}

void openSource(const QString &path)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        reportSourceMessage(6001, path.toLocal8Bit(), 0, SeverityError);
        openSourceData(QByteArray());
        return;
    }
    sc().source = file;
    rewindSource();
}

void closeSource()
{
    ScannerState &s = sc();
    s.source.reset();
    s.chunk.clear();
    s.chunkStart = 0;
    s.sourcePosition = 0;
}

void rewindSource()
{
    ScannerState &s = sc();
    if (s.source)
        s.source->seek(0);
    s.chunk.clear();
    s.chunkStart = 0;
    s.sourceAtEnd = false;
    s.sourcePosition = 0;
    s.lineLength = 0;
    s.readPosition = 1;
    s.previousReadPosition = 0;
    s.lineWasSplit = false;
    s.lineFeedIsInserted = false;
    s.current = ' ';
    s.next = ' ';
    s.endOfFile = false;
    s.exhausted = false;
    s.inString = false;
    s.inComment = false;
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
    for (char c : {'.', ':', '<', '>', '('})
        s.charClass[static_cast<unsigned char>(c)] = ClassTwoCharOperator;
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
    while (!s.exhausted && s.current != '\n')
        advanceChar();
}

void skipToCharacter(char c)
{
    ScannerState &s = sc();
    while (!s.exhausted && s.current != '\n' && s.current != c)
        advanceChar();
}

int nextToken()
{
    ScannerState &s = sc();
    int unexpected = 0;
    for (;;) {
        skipBlanks();
        if (s.exhausted) {
            s.tokenText[0] = 0;
            setToken(0, symbolValue(nullptr));
            return 0;
        }
        bool made = true;
        switch (classOf(s.current)) {
        case ClassName:
            scanIdentifier();
            break;
        case ClassDigit:
            scanNumber();
            break;
        case ClassTwoCharOperator:
            made = scanTwoCharOperator();
            break;
        case ClassOperator:
            made = scanOperator();
            break;
        case ClassQuote:
            scanString();
            break;
        case ClassDeviceSign:
            scanDeviceSign();
            break;
        default:
            ++unexpected;
            reportScannerMessage(6459, QByteArray(1, s.current), unexpected >= 5 ? SeverityFatal : SeverityError);
            advanceChar();
            made = false;
            break;
        }
        if (made)
            break;
    }
    if (s.tokenText[0] == '\n' && s.tokenText[1] == 0 && !s.lineFeedIsInserted) {
        int line = ++compilerState().currentLine;
        if (!s.firstPass && line % 10 == 0)
            compilerCheckpoint(CSS_COMPPASS2, line - 1);
    }
    return s.tokenCode;
}
