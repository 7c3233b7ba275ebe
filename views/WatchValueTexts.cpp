/*
 * Formats watch results as text in decimal or hexadecimal. valueText picks the format by the
 * entry's kind, and the fifo functions share one loop that decodes the raw bytes element by
 * element.
 */
#include "views/WatchValueTexts.h"

#include "views/EvaluateExpressionInterface.h"
#include "views/WatchEntry.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace WatchValueTexts {
namespace {

// The caller makes sure that start + size lies within the data. Reading through unsigned bytes
// avoids sign extension.
quint32 elementAt(const QByteArray &data, int start, int size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData()) + start;
    if (size == 1)
        return bytes[0];
    if (size == 2)
        return qFromLittleEndian<quint16>(bytes);
    return qFromLittleEndian<quint32>(bytes);
}

// The width is a minimum: 5 with width 4 gives 0x0005, and longer numbers are not cut.
QString hexDigits(quint64 value, int width)
{
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(width, QLatin1Char('0'));
}

// Only whole elements: a read that stopped inside the last one must not be read beyond.
template <typename Format>
QString fifoElements(const QByteArray &data, int kind, Format format)
{
    const int size = fifoElementSize(kind);
    QString text;
    // Five bytes of a word fifo give two elements; the fifth byte is left out.
    for (int start = 0; start + size <= data.size(); start += size)
        text += format(elementAt(data, start, size), size) + QLatin1Char(' ');
    return text;
}

} // namespace

int fifoElementSize(int kind)
{
    if (kind == ResultKind::FifoOfByte)
        return 1;
    if (kind == ResultKind::FifoOfWord)
        return 2;
    return 4;
}

QString formatFifoHex(const QByteArray &data, int kind)
{
    return fifoElements(data, kind, [](quint32 element, int size) { return hexDigits(element, 2 * size); });
}

QString formatFifoDecimal(const QByteArray &data, int kind)
{
    return fifoElements(data, kind, [](quint32 element, int size) {
        // Only four-byte elements are signed: all bits set reads -1 there, but 255 in a byte fifo.
        return size == 4 ? QString::number(qint32(element)) : QString::number(element);
    });
}

QString fifoText(const QByteArray &data, int kind, int base)
{
    return base == 16 ? formatFifoHex(data, kind) : formatFifoDecimal(data, kind);
}

QString integerText(qint32 value, int kind, int base)
{
    if (base != 16)
        return QString::number(value);
    const int width = kind == ResultKind::Byte ? 2 : kind == ResultKind::Word ? 4
                                                                              : 8;
    // Without the cast to 32 bits, -1 would be widened to sixteen digits instead of 0xffffffff.
    return hexDigits(quint32(value), width);
}

QString realText(double value, int base)
{
    if (base != 16 || std::isnan(value) || std::isinf(value))
        return QString::number(value, 'g', 6);
    quint64 bits = 0;
    // Shows the bit pattern of the double, so 1.0 becomes 0x3ff0000000000000.
    std::memcpy(&bits, &value, sizeof bits);
    return hexDigits(bits, 0);
}

QString characterText(char byte, int base)
{
    // As a signed char, byte 0xe9 would read -23 instead of 233.
    const auto number = uchar(byte);
    const QString numberText = base == 16 ? hexDigits(number, 2) : QString::number(number);
    return QStringLiteral("'%1'\t%2").arg(QChar(number), numberText);
}

QString valueText(const WatchEntry &entry, int base)
{
    switch (entry.kind) {
    case ResultKind::NoValue:
        return QString();
    case ResultKind::Real:
        return realText(entry.realValue, base);
    case ResultKind::String:
        return QString::fromLatin1(entry.data);
    case ResultKind::FifoOfByte:
    case ResultKind::FifoOfWord:
    case ResultKind::FifoOfLong:
        return fifoText(entry.data, entry.kind, base);
    // Failure kinds end up here too, but updateItem shows their failure text instead.
    default:
        return integerText(entry.value, entry.kind, base);
    }
}

} // namespace WatchValueTexts
