#include "frontend/FrontendMessages.h"

#include "common/CompilerState.h"

namespace {

void report(int id, const QByteArray &extra, int line, int severity)
{
    const MessageRef message = MessageRef::ofId(id);
    const MessageRef extraText = MessageRef::ofText(extra.constData());
    reportMessage(&message, &extraText, line, severity);
}

} // namespace

int currentMessageLine()
{
    int line = compilerState().currentLine;
    return line < 3 ? line - 1 : line - 2;
}

void reportSourceMessage(int id, const QByteArray &extra, int line, int severity)
{
    report(id, extra, line == 0 ? currentMessageLine() : line, severity);
}

void reportScannerMessage(int id, const QByteArray &extra, int severity)
{
    report(id, extra, compilerState().currentLine - 1, severity);
}

void reportTextMessage(const QByteArray &text, const QByteArray &extra, int line, int severity)
{
    const MessageRef message = MessageRef::ofText(text.constData());
    const MessageRef extraText = MessageRef::ofText(extra.constData());
    reportMessage(&message, &extraText, line, severity);
}

void reportNumber(int id, int number, int severity)
{
    reportSourceMessage(id, QByteArray::number(number), 0, severity);
}
