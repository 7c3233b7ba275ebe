#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

struct SymbolEntry;

enum ScannerMode {
    ScanDeclaring = 0,
    ScanUsing = 1,
    ScanForwardArrays = 3,
};

// The pointer-sized value that travels with a token and on the parser's value stack.
union TokenValue
{
    intptr_t code;
    SymbolEntry *symbol;
    void *record;
};

struct ScannerState
{
    static constexpr int kMaxLine = 256;
    static constexpr int kMaxText = 256;
    static constexpr int kMaxName = 32;

    // The intermediate file, read in chunks so that memory stays bounded on huge files.
    std::shared_ptr<QIODevice> source;
    // Or the intermediate text in memory, which is the chunk then, whole.
    QByteArray text;
    QByteArray chunk; // the file's bytes from chunkStart on
    qint64 chunkStart = 0;
    qint64 sourcePosition = 0; // where the next line starts
    bool sourceAtEnd = false;
    // The text in memory read for the last time: what the scanner has passed by far goes back,
    // up to releasedUpTo, each time it passes releaseAt (see releaseTextAsRead).
    qint64 releasedUpTo = 0;
    qint64 releaseAt = std::numeric_limits<qint64>::max();

    // The line in the window and the one before it, which the window may have to go back
    // into; reading a line turns them round. A line that reading leaves as it is lies in the
    // chunk; the others are built in one of the two buffers, the one the line before does not
    // hold. Before a refill drops or shifts the chunk's bytes, its lines go into the buffers.
    // Set by rewindSource.
    const char *window = nullptr;
    const char *previousLine = nullptr;
    static constexpr int kLineBytes = kMaxLine + 4;
    // Names are copied a word at a time: a word may stand out past the second line's end.
    char lines[2 * kLineBytes + 8] = {};
    int lineLength = 0;
    int previousLength = 0;
    int readPosition = 1;
    bool lineWasSplit = false;       // the line in the buffer was cut at kMaxLine bytes
    bool lineFeedIsInserted = false; // the line end in the window closes a cut piece

    char current = ' ';
    char next = ' ';
    bool endOfFile = false;
    bool exhausted = false;
    bool inString = false;
    bool inComment = false;

    char tokenText[kMaxText + 1] = {};
    int tokenLength = 0;
    QByteArray stringText; // the whole text of the last string constant
    int tokenCode = 0;
    TokenValue tokenValue = {0};
    // The line counter where the last line continuation ("&" at a line's end) went on.
    int continuationLine = 0;

    // The constants of the small decimal integers, by value, met so far in the second pass.
    static constexpr int kSmallIntegers = 1024;
    SymbolEntry *smallIntegers[kSmallIntegers] = {};
    // The constants of reals met so far in the second pass, by a text of up to eight
    // characters held in one word; a place keeps the last text that hashed to it.
    static constexpr int kRecentRealBits = 6;
    struct RecentReal
    {
        uint64_t text = 0;
        SymbolEntry *entry = nullptr;
    };
    RecentReal recentReals[1 << kRecentRealBits] = {};

    int mode = ScanDeclaring;
    bool firstOnLine = false;
    bool firstPass = false;
    uint8_t charClass[256] = {};

    const char *line() const { return window; }
    void turnLines()
    {
        std::swap(window, previousLine);
        std::swap(lineLength, previousLength);
    }
};

void openSource(const QString &path);
// The intermediate text in memory (the same reading as from disk), read where it lies.
void openSourceData(const QByteArray &bytes);
void closeSource();
void initCharClasses();
void setScannerMode(int mode);
int nextToken();
void skipToEndOfLine();
// Stops at the end of the line or at c, whichever comes first.
void skipToCharacter(char c);
// Starts the input again from its first byte (after the first pass).
void rewindSource();
// The text in memory is read once more, from its start to its end: the pages that the scanner
// has left well behind go back to the system as it reads. Nothing for a file.
void releaseTextAsRead();
