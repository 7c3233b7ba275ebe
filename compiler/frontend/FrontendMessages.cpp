#include "frontend/FrontendMessages.h"

#include "common/CompilerState.h"
#include "frontend/FrontendState.h"
#include "frontend/TokenCodes.h"

namespace {
int messageLineOverride = 0;
} // namespace

ScopedMessageLine::ScopedMessageLine(int line)
    : m_saved(messageLineOverride)
{
    messageLineOverride = line;
}

ScopedMessageLine::~ScopedMessageLine()
{
    messageLineOverride = m_saved;
}

int currentMessageLine()
{
    if (messageLineOverride > 0)
        return messageLineOverride;
    int line = compilerState().currentLine;
    return line < 3 ? line - 1 : line - 2;
}

int lastTokenLine()
{
    return frontendState().scanner.tokenCode == SP_LF ? currentMessageLine() : compilerState().currentLine - 1;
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
