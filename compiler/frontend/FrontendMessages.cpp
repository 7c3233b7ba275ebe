#include "frontend/FrontendMessages.h"

#include "common/CompilerState.h"
#include "frontend/FrontendState.h"
#include "frontend/TokenCodes.h"

ScopedMessageLine::ScopedMessageLine(int line)
    : m_saved(frontendState().messageLineOverride)
{
    frontendState().messageLineOverride = line;
}

ScopedMessageLine::~ScopedMessageLine()
{
    frontendState().messageLineOverride = m_saved;
}

int currentMessageLine()
{
    if (const int line = frontendState().messageLineOverride; line > 0)
        return line;
    // An action may run before or after the parser has read the token behind its construct;
    // only a read line end has advanced the counter past the construct's line. A line
    // continuation advances it too, without a token: on the line it went on to, the token
    // read ahead may be the first one there, behind a construct on the line before.
    const int line = compilerState().currentLine;
    const ScannerState &scanner = frontendState().scanner;
    if (scanner.tokenCode != SP_LF && line != scanner.continuationLine)
        return line - 1;
    return line < 3 ? line - 1 : line - 2;
}

void reportSourceMessage(int id, const QByteArray &extra, int line, int severity)
{
    reportMessageId(id, extra, line == 0 ? currentMessageLine() : line, severity);
}

void reportScannerMessage(int id, const QByteArray &extra, int severity)
{
    reportMessageId(id, extra, compilerState().currentLine - 1, severity);
}

void reportNumber(int id, int number, int severity)
{
    reportSourceMessage(id, QByteArray::number(number), 0, severity);
}
