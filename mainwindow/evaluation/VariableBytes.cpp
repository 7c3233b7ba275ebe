/*
 * Decodes little-endian bytes from the module into host numbers, whatever the host's byte order.
 * numberSize gives the length that number() checks before it touches the data, and a failed decode
 * leaves the caller's output unchanged.
 */
#include "mainwindow/evaluation/VariableBytes.h"

#include "views/EvaluateExpressionInterface.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace VariableBytes {

int numberSize(int type)
{
    static const int sizes[] = {1, 2, 4, 8};
    return type >= 0 && type <= 3 ? sizes[type] : 0;
}

bool number(const QByteArray &data, int type, double *value)
{
    const int size = numberSize(type);
    if (size == 0 || data.size() < size)
        return false;
    // Read as unsigned, so that a byte of FF gives 255 and not -1.
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    switch (type) {
    case 0:
        *value = bytes[0];
        break;
    case 1:
        *value = qFromLittleEndian<quint16>(bytes);
        break;
    case 2:
        *value = qFromLittleEndian<qint32>(bytes);
        break;
    default: {
        // The byte order is settled on the integer, then the bits are copied; a pointer cast to
        // double would break aliasing rules.
        const quint64 bits = qFromLittleEndian<quint64>(bytes);
        std::memcpy(value, &bits, sizeof bits);
        break;
    }
    }
    return true;
}

bool stringHeader(const QByteArray &data, int headerSize, quint32 *length)
{
    if ((headerSize != 2 && headerSize != 4) || data.size() < headerSize)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    *length = headerSize == 2 ? qFromLittleEndian<quint16>(bytes) : qFromLittleEndian<quint32>(bytes);
    return true;
}

int fifoKind(int elementWidth)
{
    switch (elementWidth) {
    case 1:
        return ResultKind::FifoOfByte;
    case 2:
        return ResultKind::FifoOfWord;
    case 4:
        return ResultKind::FifoOfLong;
    default:
        return 0;
    }
}

int truncated(double value)
{
    // NaN and infinities go first, because converting them to int is undefined. Then -2.9 gives
    // -2, and 3e9 is held at 2147483647.
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (whole <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return int(whole);
}

} // namespace VariableBytes
