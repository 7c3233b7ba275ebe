#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

struct SymbolEntry;

enum ScannerMode {
    ScanDeclaring = 0,
    ScanUsing = 1,
    ScanForwardArrays = 3,
};

// The pointer-sized value that travels with a token and on the parser's value stack.
union TokenValue {
    intptr_t code;
    SymbolEntry* symbol;
    void* record;
};

struct ScannerState {
    static constexpr int kMaxLine = 256;
    static constexpr int kMaxText = 256;
    static constexpr int kMaxName = 32;

    QByteArray source;          // the whole intermediate file
    int sourcePosition = 0;
    bool sourceOpen = false;

    char line[kMaxLine + 4] = {};
    char previousLine[kMaxLine + 4] = {};   // the window may have to go back into it
    int lineLength = 0;
    int readPosition = 1;
    int previousReadPosition = 0;
    bool lineWasSplit = false;      // the line in the buffer was cut at kMaxLine bytes
    bool lineFeedIsInserted = false; // the line end in the window closes a cut piece

    char current = ' ';
    char next = ' ';
    bool endOfFile = false;
    bool exhausted = false;
    bool inString = false;
    bool inComment = false;

    char tokenText[kMaxText + 1] = {};
    QByteArray stringText;      // the whole text of the last string constant
    int tokenCode = 0;
    TokenValue tokenValue = {0};

    int mode = ScanDeclaring;
    bool firstOnLine = false;
    bool firstPass = false;
    uint8_t charClass[256] = {};
};

void openSource(const QString& path);
// The intermediate file's bytes handed over directly (the same reading as from disk).
void openSourceData(const QByteArray& bytes);
void closeSource();
void initCharClasses();
void setScannerMode(int mode);
int nextToken();
void skipToEndOfLine();
// Starts the input again from its first byte (after the first pass).
void rewindSource();
