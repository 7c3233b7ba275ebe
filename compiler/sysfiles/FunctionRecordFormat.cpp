/*
 * Copies a function's name out of its record byte by byte; after a false return, name may still
 * hold the characters read before the failure.
 */
#include "sysfiles/FunctionRecordFormat.h"

#include "runfile/ByteView.h"

namespace FunctionRecordFormat {

bool readName(const ByteView &view, uint64_t record, QByteArray &name)
{
    name.clear();
    for (int i = 0; i < nameFieldLength; ++i) {
        uint8_t c = 0;
        if (!view.u8(record + nameOffset + uint64_t(i), c))
            return false;
        if (c == uint8_t(nameEnd))
            break;
        name.append(char(c));
    }
    return true;
}

} // namespace FunctionRecordFormat
