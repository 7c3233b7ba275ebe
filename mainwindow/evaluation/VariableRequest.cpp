#include "mainwindow/evaluation/VariableRequest.h"

#include "views/EvaluateExpressionInterface.h"

#include <limits>

namespace {

// The longest string a module keeps.
constexpr quint32 longestString = 65535;
constexpr quint64 addressSpace = quint64(std::numeric_limits<quint32>::max()) + 1;

} // namespace

int VariableRequest::takeStringHeader(quint32 current, int headerSize, quint32 *first)
{
    // Tables that give a string no declared length leave the current one as the only bound; a
    // current length past what any string holds then shows an uninitialised string too.
    const bool declared = length != 0;
    if (current > (declared ? length : longestString))
        return ResultKind::NotInitialised;
    const bool byMaxLength = useMaxLength && declared;
    stringLength = qint32(current);
    if (readLength == 0)
        readLength = byMaxLength ? length : current;
    const quint64 limit = byMaxLength ? length : current;
    // In 64 bits: an offset and a length near 2^32 must not wrap to a small sum. A read from the
    // first character of an empty string gives the empty string: a program has many strings
    // that hold nothing yet.
    if (quint64(offset) + readLength > limit) {
        if (offset >= limit && offset != 0)
            return ResultKind::IndexOverflow;
        readLength = quint32(limit - offset);
    }
    const quint64 start = quint64(address) + offset + quint64(headerSize);
    if (start + readLength > addressSpace)
        return ResultKind::IndexOverflow;
    *first = quint32(start);
    return 0;
}
