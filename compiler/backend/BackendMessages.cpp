/*
 * Hands an id to the message report; a null extra sends no text, an empty one does.
 */
#include "backend/BackendMessages.h"

void reportBackendMessage(int id, const QByteArray &extra, int line, int severity)
{
    const MessageRef message = MessageRef::ofId(id);
    const MessageRef extraText = MessageRef::ofText(extra.constData());
    reportMessage(&message, extra.isNull() ? nullptr : &extraText, line, severity);
}
