/*
 * Reports a pending break request as error 6241 at the given line; without a request it does
 * nothing.
 */
#include "CompilerCheckpoint.h"

#include "MessageReport.h"
#include "OrvanCompiler.h"

void compilerCheckpoint(int stage, int line)
{
    Q_UNUSED(stage)
    if (!breakRequested())
        return;
    const MessageRef message = MessageRef::ofId(6241);
    const MessageRef extra = MessageRef::ofText("");
    reportMessage(&message, &extra, line, SeverityError);
}
