/*
 * Builds a table of English messages indexed by run-time error code, filled once during static
 * initialization from the entries of messageTexts. An entry's code is its id minus
 * RuntimeErrorBase, and text() then needs just a range test and an index.
 */
#include "common/RuntimeErrorTexts.h"

#include "common/MessageIds.h"
#include "common/MessageTexts.h"

#include <array>
#include <cstddef>

namespace {

// Other codes, such as 0x02 or 0x0E, keep a null slot even if messageTexts has an entry for them.
bool hasSlotText(int code)
{
    return code == 0x00 || code == 0x01 || (code >= 0x03 && code <= 0x0D) || (code >= 0x20 && code <= 0x29) || (code >= 0x30 && code <= 0x37) || (code >= 0x40 && code <= 0x42) || (code >= 0x70 && code <= 0x74);
}

std::array<const char *, RuntimeErrorTexts::slotCount> fillSlots()
{
    std::array<const char *, RuntimeErrorTexts::slotCount> slots{};
    for (int i = 0; i < messageTextCount; ++i) {
        const int code = messageTexts[i].id - MessageId::RuntimeErrorBase;
        if (code >= 0 && code < RuntimeErrorTexts::slotCount && hasSlotText(code))
            slots[std::size_t(code)] = messageTexts[i].english;
    }
    return slots;
}

const std::array<const char *, RuntimeErrorTexts::slotCount> slots = fillSlots();

} // namespace

namespace RuntimeErrorTexts {

const char *text(int code)
{
    if (code < 0 || code >= slotCount)
        return nullptr;
    return slots[std::size_t(code)];
}

} // namespace RuntimeErrorTexts
