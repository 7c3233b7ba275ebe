#pragma once

#include "frontend/FrontendState.h"
#include "frontend/Scanner.h"

#include <cstdint>

struct SymbolEntry;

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

inline ScannerState &sc()
{
    return frontendState().scanner;
}

// A position of the two-character window, to go back to. Going back never crosses more
// than one line end, so the line before is enough to restore it.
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

WindowMark markWindow();
void returnToWindow(const WindowMark &mark);
// The window has reached the end of its line (Scanner.cpp).
void startNextLine(ScannerState &s);
// A character that may start or end a string or comment, or that is not allowed.
void checkSpecialChar(ScannerState &s, unsigned char c);

// Moves the window by one character and checks it. Inline as it runs for every character;
// line ends and the characters that change the state go out of line.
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

    Q_ASSERT(s.readPosition >= 0 && s.readPosition < int(sizeof(s.lines[0])));
    const unsigned char c = static_cast<unsigned char>(s.lines[s.lineBuffer][s.readPosition++]);
    s.next = static_cast<char>(c);
    // Printable characters other than quotes and comment marks, and TAB, change nothing.
    if ((c >= 32 && c <= 127 && c != '"' && c != '\'') || c == '\t')
        return;
    checkSpecialChar(s, c);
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

inline uint8_t classOf(char c)
{
    return sc().charClass[static_cast<unsigned char>(c)];
}

inline bool isNameChar(char c)
{
    const uint8_t cls = classOf(c);
    return cls == ClassName || cls == ClassDigit;
}

inline char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

inline bool isBlankChar(char c)
{
    return c == '\t' || c == '\r' || c == ' ' || c == 26;
}

void skipBlanks();
// Blanks and comments within the line, for the words of a composite keyword.
void skipBlanksInLine();
void setTokenText(const char *text, int length);
void setToken(int code, TokenValue value);
TokenValue codeValue(int code);
TokenValue symbolValue(SymbolEntry *entry);
void setSymbolToken(SymbolEntry *entry);

// Names and keywords (ScannerNames.cpp).
void scanIdentifier();
// Numbers and strings (ScannerLiterals.cpp).
void scanNumber();
void scanString();

} // namespace ScannerDetail
