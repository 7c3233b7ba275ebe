#include "common/DecimalText.h"

QString decimalText(qint64 value, int width)
{
    char text[24];
    char *const end = text + sizeof text;
    char *start = end;
    // Digits of the magnitude, from the last, unsigned so that the lowest value has one too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--start = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int sign = value < 0 ? 1 : 0;
    while (end - start + sign < width && start > text + 1)
        *--start = '0';
    if (sign)
        *--start = '-';
    return QString::fromLatin1(start, int(end - start));
}
