#include "common/CompilerCheckpoint.h"

#include "common/MessageReport.h"

void compilerCheckpoint(int stage, int line)
{
    Q_UNUSED(stage)
    if (!compileBreakRequested())
        return;
    const MessageRef message = MessageRef::ofId(6241);
    const MessageRef extra = MessageRef::ofText("");
    reportMessage(&message, &extra, line, SeverityError);
}
