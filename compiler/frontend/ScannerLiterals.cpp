#include "frontend/ScannerDetail.h"

#include "common/CompilerCheckpoint.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/ByteWords.h"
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
#include <charconv>
#include <cstring>

using namespace ScannerDetail;

namespace {

// The characters of a number. A number ends at its line's end at the latest, so a line's
// length bounds it.
struct NumberText
{
    char bytes[ScannerState::kMaxLine + 1];
    int size = 0;

    void append(char c)
    {
        Q_ASSERT(size < ScannerState::kMaxLine);
        bytes[size++] = c;
    }
    char last() const { return size > 0 ? bytes[size - 1] : 0; }
    bool contains(char c) const { return std::memchr(bytes, c, size_t(size)) != nullptr; }
};

bool isHexDigit(char c)
{
    return hasFlag(c, FlagHexDigit);
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Value of the longest prefix of digits valid in base, wrapped to 32 bits.
int32_t prefixValue(const NumberText &digits, int base)
{
    uint32_t value = 0;
    for (int i = 0; i < digits.size; ++i) {
        const int digit = hexDigitValue(digits.bytes[i]);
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

// Empties text but keeps its buffer: an emptied QByteArray gives its buffer back unless
// its capacity was reserved, and every string would allocate again.
void keepBufferEmpty(QByteArray &text)
{
    text.reserve(ScannerState::kMaxLine);
    text.resize(0);
}

void takeChar(NumberText &text)
{
    text.append(sc().current);
    advanceChar();
}

// After an E (either case) one sign is taken, with the digits after it; a sign after
// exponent digits starts the next token (2E3+4 is 2E3 plus 4).
void takeExponentSign(NumberText &text)
{
    ScannerState &s = sc();
    if (!s.exhausted && (s.current == '+' || s.current == '-') && upper(text.last()) == 'E') {
        takeChar(text);
        while (!s.exhausted && s.current >= '0' && s.current <= '9')
            takeChar(text);
    }
}

void checkCodeString(const QByteArray &text, char suffix)
{
    for (char c : text) {
        bool valid = suffix == '%' ? (isHexDigit(c) || c == ' ' || c == '\t')
                                   : (c == '0' || c == '1' || c == '.' || c == '*' || c == ' ' || c == '\t');
        if (!valid)
            reportScannerMessage(suffix == '%' ? MessageId::PercentConstantNotHexadecimal : MessageId::BConstantDigits, text, SeverityError);
    }
}

int countHexLetters(const NumberText &text, int from = 0)
{
    int count = 0;
    for (int i = from; i < text.size; ++i) {
        char u = upper(text.bytes[i]);
        if (u >= 'A' && u <= 'F')
            ++count;
    }
    return count;
}

// A number of decimal digits alone: its text is the constant's. Inlined, as a lone digit's
// text and value are then known where it is taken.
Q_ALWAYS_INLINE void takeDecimalInteger(const char *digits, int size)
{
    ScannerState &s = sc();
    setTokenText(digits, size);
    if (s.firstPass) {
        setToken(SP_Num, codeValue(SP_Num));
        return;
    }
    // Small values written without leading zeros go by value to the constant they found
    // first; other spellings of a value are other constants.
    if (size <= 4 && (digits[0] != '0' || size == 1)) {
        int value = 0;
        for (int i = 0; i < size; ++i)
            value = value * 10 + (digits[i] - '0');
        if (value < ScannerState::kSmallIntegers) {
            SymbolEntry *&known = s.smallIntegers[value];
            if (!known)
                known = internConstant(s.tokenText, SP_Num, 0);
            setToken(SP_Num, symbolValue(known));
            return;
        }
    }
    setToken(SP_Num, symbolValue(internConstant(s.tokenText, SP_Num, 0)));
}

// With the window at the point after a number's decimal digits: where decimal digits follow
// it up to a character that is neither a letter nor a hexadecimal digit, the fraction of the
// commonest real, they are taken with the point from the line at once and true is returned;
// otherwise nothing is taken.
bool takeDecimalFraction(ScannerState &s, NumberText &text)
{
    Q_ASSERT(!s.exhausted && s.current == '.');
    if (s.readPosition <= 0 || s.readPosition > s.lineLength)
        return false;
    const char *const line = s.line();
    const int at = s.readPosition - 1;
    Q_ASSERT(line[at] == s.next);
    // The line's LF is no digit: the digits end within it.
    int count = 0;
    while (hasFlag(line[at + count], FlagDigit))
        ++count;
    const char after = line[at + count];
    if (count == 0 || hasFlag(after, FlagHexDigit) || isLetter(after))
        return false;
    text.append('.');
    for (int i = 0; i < count; ++i)
        text.append(line[at + i]);
    // The window moves past the point and the digits, as reading them one by one would.
    passRunAhead(s, count - 1);
    return true;
}

// The constant of a real, as internNumber finds or makes it: a text of up to eight characters
// that was met before finds it without a search of the table.
SymbolEntry *internReal(ScannerState &s)
{
    const int length = s.tokenLength;
    if (length > 8)
        return internNumber(s.tokenText, SP_Num);
    // The token text has room for eight bytes; those past the real's text are masked off.
    const uint64_t mask = length == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * length)) - 1;
    const uint64_t text = loadWord<uint64_t>(s.tokenText) & mask;
    ScannerState::RecentReal &place = s.recentReals[(text * 0x9E3779B97F4A7C15ull) >> (64 - ScannerState::kRecentRealBits)];
    if (place.entry && place.text == text)
        return place.entry;
    SymbolEntry *entry = internNumber(s.tokenText, SP_Num);
    place = {text, entry};
    return entry;
}

__attribute__((always_inline)) inline void takeNumberToken(const NumberText &text, bool real)
{
    ScannerState &s = sc();
    setTokenText(text.bytes, text.size);
    if (s.firstPass) {
        setToken(SP_Num, codeValue(SP_Num));
        return;
    }
    SymbolEntry *entry = real ? internReal(s) : internConstant(s.tokenText, SP_Num, 0);
    setToken(SP_Num, symbolValue(entry));
}

// Any number but a lone digit. Out of line, as its frame is large.
__attribute__((noinline)) void scanNumberText()
{
    ScannerState &s = sc();
    NumberText text;
    takeRun(s, FlagDigit, [&](char c) { text.append(c); });
    if (s.exhausted || (!isNameChar(s.current) && s.current != '.')) {
        takeDecimalInteger(text.bytes, text.size);
        return;
    }
    // Digits, a point and digits: neither the hexadecimal run nor its suffixes apply.
    if (s.current == '.' && takeDecimalFraction(s, text)) {
        takeNumberToken(text, true);
        return;
    }
    // The run goes on with the hexadecimal digits; no decimal digit is a B, so the mark is
    // made where one run over all of them would make it.
    // The window at the last digit, kept only where it may be needed: at a B.
    WindowMark lastDigit = {};
    takeRun(
        s, FlagHexDigit, [&](char c) { text.append(c); },
        [&] {
            if (upper(s.current) == 'B')
                lastDigit = markWindow();
        });

    bool real = false;
    bool integerWithSuffix = false;
    if (upper(s.current) != 'H' && text.size > 1 && upper(text.last()) == 'B') {
        --text.size;
        returnToWindow(lastDigit);
    }

    if (!s.exhausted && s.current == '.') {
        real = true;
        bool lettersBeforePoint = countHexLetters(text) > 0;
        takeChar(text);
        int pointAt = text.size;
        while (!s.exhausted && isHexDigit(s.current)) {
            takeChar(text);
            takeExponentSign(text);
        }
        int lettersAfterPoint = 0;
        for (int i = pointAt; i < text.size; ++i) {
            char u = upper(text.bytes[i]);
            if (u >= 'A' && u <= 'F' && u != 'E')
                ++lettersAfterPoint;
        }
        if (lettersBeforePoint || lettersAfterPoint)
            reportScannerMessage(MessageId::RealNumberDigits, QByteArray(), SeverityError);
        if (!s.exhausted && isLetter(s.current)) {
            reportScannerMessage(MessageId::InvalidCharacterInReal, QByteArray(), SeverityError);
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
            for (int i = 0; i < text.size; ++i)
                nonBinaryDigits += (text.bytes[i] >= '2' && text.bytes[i] <= '9') ? 1 : 0;
            if (hexLetters > 0)
                reportScannerMessage(MessageId::BinaryNumberWithLetters, QByteArray(), SeverityError);
            else if (nonBinaryDigits > 0)
                reportScannerMessage(MessageId::BinaryNumberDigits, QByteArray(), SeverityError);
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
                reportScannerMessage(MessageId::KbyteConstantNotDecimal, QByteArray(), SeverityError);
            value = int32_t(uint32_t(prefixValue(text, 10)) * (suffix == 'K' ? 1024u : 1048576u));
            integerWithSuffix = true;
            break;
        case 'O': {
            advanceChar();
            bool eightOrNine = text.contains('8') || text.contains('9');
            if (hexLetters > 0)
                reportScannerMessage(MessageId::OctalNumberWithLetters, QByteArray(), SeverityError);
            else if (eightOrNine)
                reportScannerMessage(MessageId::OctalNumberDigits, QByteArray(), SeverityError);
            value = prefixValue(text, 8);
            integerWithSuffix = true;
            break;
        }
        default:
            // E is a hexadecimal letter: a number without one has no exponent.
            if (hexLetters > 0 && (text.contains('E') || text.contains('e'))) {
                real = true;
                takeExponentSign(text);
                if (countHexLetters(text) > 1)
                    reportScannerMessage(MessageId::RealNumberDigits, QByteArray(), SeverityError);
                if (!s.exhausted && isLetter(s.current)) {
                    reportScannerMessage(MessageId::InvalidCharacterInReal, QByteArray(), SeverityError);
                    skipLettersAndDigits();
                }
            } else if (!s.exhausted && isLetter(s.current)) {
                reportScannerMessage(MessageId::InvalidCharacterInNumber, QByteArray(), SeverityError);
                skipLettersAndDigits();
            }
            break;
        }
        if (integerWithSuffix)
            text.size = int(std::to_chars(text.bytes, text.bytes + sizeof(text.bytes), value).ptr - text.bytes);
    }

    takeNumberToken(text, real);
}

} // namespace

namespace ScannerDetail {

// Out of line, as every token would pay for the registers it takes in nextToken.
__attribute__((noinline)) void scanNumber()
{
    ScannerState &s = sc();
    // Most numbers are one digit, which the window holds with the character after it.
    if (!isNameChar(s.next) && s.next != '.') {
        const char digit = s.current;
        advanceChar();
        takeDecimalInteger(&digit, 1);
        return;
    }
    scanNumberText();
}

void scanString()
{
    ScannerState &s = sc();
    QByteArray &text = s.stringText;
    keepBufferEmpty(text);
    advanceChar();
    for (;;) {
        if (s.exhausted || s.current == '\r' || s.current == '\n') {
            reportScannerMessage(MessageId::QuotationMarkMissing, QByteArray(), SeverityError);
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
                reportScannerMessage(MessageId::RestOfStringIgnored, QByteArray(), SeverityWarning);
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

} // namespace ScannerDetail
