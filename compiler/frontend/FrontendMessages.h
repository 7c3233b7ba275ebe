#pragma once

#include "common/MessageReport.h"

#include <QByteArray>

// Reports with the id through the message report. Line 0 stands for the parser's current
// line: the scanner's line counter - 2, or - 1 while the counter is below 3.
void reportSourceMessage(int id, const QByteArray &extra, int line, int severity);
int currentMessageLine();
// The line of the token the parser read last, for actions that may run before it has read
// their line's end: a read line end has already advanced the scanner's line counter.
int lastTokenLine();

// While it lives, messages without a line of their own name this line: for actions that
// run before the parser has read the token behind them.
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
