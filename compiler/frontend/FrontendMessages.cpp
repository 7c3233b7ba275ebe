#include "frontend/FrontendMessages.h"

#include "common/CompilerState.h"

int currentMessageLine()
{
    int line = compilerState().currentLine;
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
