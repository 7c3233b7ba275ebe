#pragma once

#include "frontend/FrontendState.h"
#include "frontend/Scanner.h"

#include "frontend/SymbolTable.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// What the parts of the scanner share: its character window, the classes of characters and
// the token being made. Only the scanner's own files include this.
namespace ScannerDetail {

enum CharClass : uint8_t {
    ClassName = 0,
    ClassDigit = 1,
    ClassTwoCharOperator = 2,
    ClassOperator = 3,
    ClassQuote = 4,
    ClassDeviceSign = 5,
    ClassOther = 6,
};

// What the loops over runs of characters ask of a character, by one lookup.
enum CharFlag : uint8_t {
    FlagName = 1,    // letters, digits, '_' and '$'
    FlagBlank = 2,   // blank and TAB, the blanks that stand inside a line
    FlagNeutral = 4, // reading it changes no state: printable but for quotes and comment marks, and TAB
    FlagHexDigit = 8,
    FlagSkipped = 16, // skipped before a token: blank, TAB, CR, Ctrl-Z, and the comment mark
    FlagLower = 32,   // a lower-case letter: the bit that tells it from its upper case
    FlagDigit = 64,   // a decimal digit
    FlagInLine = 128, // neutral, CR or LF: reading it changes at most the comment state
};
static_assert('a' - 'A' == FlagLower, "clearing the flag's bit makes a letter upper case");

struct CharFlags
{
    uint8_t of[256] = {};

    constexpr CharFlags()
    {
        for (int c = 32; c <= 127; ++c) {
            if (c != '"' && c != '\'')
                of[c] = FlagNeutral;
        }
        of[int('\t')] = FlagNeutral | FlagBlank;
        of[int(' ')] |= FlagBlank;
        for (char c : {' ', '\t', '\r', char(26), '\''})
            of[static_cast<unsigned char>(c)] |= FlagSkipped;
        for (int c = 'A'; c <= 'Z'; ++c) {
            of[c] |= FlagName;
            of[c - 'A' + 'a'] |= FlagName | FlagLower;
        }
        for (int c = '0'; c <= '9'; ++c)
            of[c] |= FlagName | FlagHexDigit | FlagDigit;
        for (int c = 'A'; c <= 'F'; ++c) {
            of[c] |= FlagHexDigit;
            of[c - 'A' + 'a'] |= FlagHexDigit;
        }
        of[int('_')] |= FlagName;
        of[int('$')] |= FlagName;
        for (int c = 0; c < 256; ++c) {
            if (of[c] & FlagNeutral)
                of[c] |= FlagInLine;
        }
        of[int('\r')] |= FlagInLine;
        of[int('\n')] |= FlagInLine;
    }
};
inline constexpr CharFlags kCharFlags;

// The window passes runs of these characters without looking at each: they must be neutral.
constexpr bool runsAreNeutral()
{
    for (uint8_t flags : kCharFlags.of) {
        if ((flags & (FlagName | FlagBlank | FlagHexDigit | FlagDigit)) && !(flags & FlagNeutral))
            return false;
    }
    return true;
}
static_assert(runsAreNeutral(), "characters of runs change no state");

inline bool hasFlag(char c, uint8_t flag)
{
    return kCharFlags.of[static_cast<unsigned char>(c)] & flag;
}

inline ScannerState &sc()
{
    return frontendState().scanner;
}

// A position of the two-character window, to go back to. Going back never crosses more
// than one line end, so the line before is enough to restore it.
struct WindowMark
{
    int readPosition;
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

WindowMark markWindow();
void returnToWindow(const WindowMark &mark);
// The window has reached the end of its line (Scanner.cpp).
void startNextLine(ScannerState &s);
// A character that may start or end a string or comment, or that is not allowed.
void checkSpecialChar(ScannerState &s, unsigned char c);

// Moves the window by one character and checks it. Inline as it runs for every character;
// line ends and the characters that change the state go out of line.
Q_ALWAYS_INLINE void readSourceChar()
{
    ScannerState &s = sc();
    s.current = s.next;

    if (s.readPosition >= s.lineLength) {
        startNextLine(s);
        return;
    }

    Q_ASSERT(s.readPosition >= 0 && s.readPosition < ScannerState::kLineBytes);
    const unsigned char c = static_cast<unsigned char>(s.line()[s.readPosition++]);
    s.next = static_cast<char>(c);
    if (hasFlag(char(c), FlagNeutral))
        return;
    // Every line ends in them: outside a string they end a comment, and nothing else.
    if (c == '\r' || c == '\n') {
        if (!s.inString)
            s.inComment = false;
        return;
    }
    checkSpecialChar(s, c);
}

// How many of the characters the window reads next (the line's from readPosition on) have
// flag. LF, which ends every line, has none, so the run stays within the line.
inline int runAhead(const ScannerState &s, uint8_t flag)
{
    if (s.readPosition >= s.lineLength)
        return 0;
    const char *const ahead = s.line() + s.readPosition;
    int count = 0;
    while (hasFlag(ahead[count], flag))
        ++count;
    return count;
}

// Moves the window count characters on at once, as count calls of readSourceChar would: the
// characters it reads (see runAhead) must be neutral, so they change nothing but the window.
inline void moveWithinLine(ScannerState &s, int count)
{
    if (count <= 0)
        return;
    Q_ASSERT(s.readPosition + count < s.lineLength);
    const char *const ahead = s.line() + s.readPosition;
    s.current = count >= 2 ? ahead[count - 2] : s.next;
    s.next = ahead[count - 1];
    s.readPosition += count;
}

// Passes the current character and, when next has flag (a neutral one), the run of such
// characters after it, up to the run's last one, which becomes next: all of them at once.
inline void passRun(ScannerState &s, uint8_t flag)
{
    if (!hasFlag(s.next, flag))
        return;
    // Before the first line is read the window holds two blanks and no line: nothing is ahead.
    Q_ASSERT(s.readPosition >= s.lineLength || (s.readPosition > 0 && s.line()[s.readPosition - 1] == s.next));
    moveWithinLine(s, runAhead(s, flag));
}

Q_ALWAYS_INLINE void advanceChar()
{
    ScannerState &s = sc();
    if (s.endOfFile) {
        s.exhausted = true;
        s.current = s.next;
    } else {
        readSourceChar();
    }
}

// The rest of passRunAhead, out of line: the characters after the run are not both neutral.
void passRunToLineEnd(ScannerState &s, int count);

// Where the two characters at after lie within the line, as neutral ones or as the CR and LF
// that end it, the window takes them at once, with what reading them does, and true is
// returned; an LF first would leave nothing of the line after it.
inline bool takeTwoInLine(ScannerState &s, const char *line, int after)
{
    const uint8_t first = kCharFlags.of[static_cast<unsigned char>(line[after])];
    const uint8_t second = kCharFlags.of[static_cast<unsigned char>(line[after + 1])];
    if (!(first & second & FlagInLine) || line[after] == '\n')
        return false;
    s.current = line[after];
    s.next = line[after + 1];
    s.readPosition = after + 2;
    if (!(first & second & FlagNeutral) && !s.inString)
        s.inComment = false;
    return true;
}

// Where the character at after is a blank and one that is not skipped follows it, the place
// of that one, else after: skipBlanks would move the window past the blank before the next
// token, and the window takes it with the characters it moves past already (takeTwoInLine
// turns down what it cannot take at once).
inline int pastOneBlank(const char *line, int after)
{
    return line[after] == ' ' && !hasFlag(line[after + 1], FlagSkipped) ? after + 1 : after;
}

// Moves the window on to the character after the count characters ahead (see runAhead): past
// that one too, at once, where it is neutral. Within a line, so the file has not ended.
inline void passRunAhead(ScannerState &s, int count)
{
    Q_ASSERT(s.readPosition > 0 && s.readPosition + count < s.lineLength && s.line()[s.readPosition - 1] == s.next);
    Q_ASSERT(s.line()[s.lineLength - 1] == '\n');
    const char *const line = s.line();
    // Mostly the two characters after the run are neutral ones, and the window takes them at
    // once: the LF that ends the line is none, so they lie within it.
    const int after = s.readPosition + count;
    if (hasFlag(line[after], FlagNeutral) && hasFlag(line[after + 1], FlagNeutral)) {
        s.current = line[after];
        s.next = line[after + 1];
        s.readPosition = after + 2;
        return;
    }
    passRunToLineEnd(s, count);
}

struct NothingAtLast
{
    void operator()() const { }
};

// Takes the run of characters with flag (a neutral one) that starts at the window, handing
// each to take, and leaves the window at the character after it; atLast runs with the window
// at the run's last character.
template <typename Take, typename AtLast = NothingAtLast>
inline void takeRun(ScannerState &s, uint8_t flag, Take take, AtLast atLast = {})
{
    if (s.exhausted || !hasFlag(s.current, flag))
        return;
    take(s.current);
    if (hasFlag(s.next, flag)) {
        // The rest of the run lies ahead in the line (see runAhead): it is taken from there, and
        // the window then moves past it at once (passRunAhead), or up to its last character
        // where atLast must run there.
        take(s.next);
        int count = 0;
        if (s.readPosition < s.lineLength) {
            const char *const ahead = s.line() + s.readPosition;
            for (; hasFlag(ahead[count], flag); ++count)
                take(ahead[count]);
            // Where the window need not stop at the run's last character, it moves on at once.
            if constexpr (std::is_same_v<AtLast, NothingAtLast>) {
                passRunAhead(s, count);
                return;
            }
        }
        moveWithinLine(s, count);
        advanceChar();
    }
    atLast();
    advanceChar();
}

inline uint8_t classOf(char c)
{
    return sc().charClass[static_cast<unsigned char>(c)];
}

inline bool isNameChar(char c)
{
    return hasFlag(c, FlagName);
}

inline char upper(char c)
{
    return char(c ^ (kCharFlags.of[static_cast<unsigned char>(c)] & FlagLower));
}

// Called by skipBlanks, with a character to skip at the window.
void skipBlanksAndComments();

// Inline, as it runs before every token: a token right after the one before, or after one
// blank or CR (before a line's LF, and the one passed between lines), costs no call.
inline void skipBlanks()
{
    const ScannerState &s = sc();
    if (!hasFlag(s.current, FlagSkipped) || s.exhausted)
        return;
    if ((s.current == ' ' || s.current == '\r') && !hasFlag(s.next, FlagSkipped))
        advanceChar();
    else
        skipBlanksAndComments();
}

// Blanks and comments within the line, for the words of a composite keyword.
void skipBlanksInLine();

// The token's text, cut at kMaxText characters.
inline void setTokenText(const char *text, int length)
{
    ScannerState &s = sc();
    Q_ASSERT(length >= 0);
    if (length > ScannerState::kMaxText)
        length = ScannerState::kMaxText;
    std::memcpy(s.tokenText, text, size_t(length));
    s.tokenText[length] = 0;
    s.tokenLength = length;
}

// The text of an operator or sign: one character (second is 0) or two.
inline void setOperatorText(char first, char second)
{
    ScannerState &s = sc();
    s.tokenText[0] = first;
    s.tokenText[1] = second;
    s.tokenText[2] = 0;
    s.tokenLength = second ? 2 : 1;
}

inline void setToken(int code, TokenValue value)
{
    sc().tokenCode = code;
    sc().tokenValue = value;
}

inline TokenValue codeValue(int code)
{
    TokenValue value;
    value.code = code;
    return value;
}

inline TokenValue symbolValue(SymbolEntry *entry)
{
    TokenValue value;
    value.symbol = entry;
    return value;
}

inline void setSymbolToken(SymbolEntry *entry)
{
    setToken(entry->kind, symbolValue(entry));
}

// Names and keywords (ScannerNames.cpp).
void scanIdentifier();
// Numbers and strings (ScannerLiterals.cpp).
void scanNumber();
void scanString();

} // namespace ScannerDetail
