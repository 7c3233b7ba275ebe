#pragma once

#include "common/MessageReport.h"

#include <QByteArray>

// Reports with the id through the message report. Line 0 stands for currentMessageLine().
void reportSourceMessage(int id, const QByteArray &extra, int line, int severity);
// The line of the token the scanner made last, a line end counting to the line it ends; on
// a line that a continuation went on to, the line before it.
int currentMessageLine();

// While it lives, messages without a line of their own name this line: for actions whose
// messages name their statement's first line, even where it goes on over continuations.
class ScopedMessageLine
{
public:
    explicit ScopedMessageLine(int line);
    ~ScopedMessageLine();
    ScopedMessageLine(const ScopedMessageLine &) = delete;
    ScopedMessageLine &operator=(const ScopedMessageLine &) = delete;

private:
    int m_saved;
};
// Lexical messages name the line the scanner is on (its counter - 1).
void reportScannerMessage(int id, const QByteArray &extra, int severity);
// Reports the id with the number in decimal as its extra text, at the current line.
void reportNumber(int id, int number, int severity = SeverityError);
