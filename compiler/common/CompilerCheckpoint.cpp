/*
 * Turns a break request into an ordinary error, whose report asks again and throws.
 */
#include "common/CompilerCheckpoint.h"

#include "common/MessageIds.h"
#include "common/MessageReport.h"

void compilerCheckpoint(int stage, int line)
{
    Q_UNUSED(stage)
    if (!compileBreakRequested())
        return;
    reportMessageId(MessageId::UserBreak, QByteArray(), line);
}
