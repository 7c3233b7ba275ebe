#include "common/RecordLink.h"

#include "common/MessageIds.h"
#include "common/MessageReport.h"

namespace RecordLinks {

uintptr_t base = 0;
uintptr_t span = 0;

void setRegion(const char *start, size_t size)
{
    base = start ? reinterpret_cast<uintptr_t>(start) - unit : 0;
    span = start ? (size < reach ? size : reach) : 0;
}

uint32_t outsideRegion()
{
    // The record lies past the reach of a link, or is no record of the compile's arena:
    // linking it would make the link point elsewhere.
    reportMessageId(MessageId::MemoryExhausted, QByteArray(), -1, SeverityFatal);
    return 0;
}

} // namespace RecordLinks
