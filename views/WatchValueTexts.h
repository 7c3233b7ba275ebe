#pragma once

#include <QByteArray>
#include <QString>

struct WatchEntry;

// The texts in which the watch view shows a result, in decimal (base 10) or hexadecimal (base
// 16). Fifos and strings show only what was read: a fifo's last element that was cut short by
// the read is left out.
namespace WatchValueTexts {

int fifoElementSize(int kind);
// Each element followed by one blank; the text ends with a blank unless it is empty.
QString formatFifoHex(const QByteArray &data, int kind);
QString formatFifoDecimal(const QByteArray &data, int kind);
QString fifoText(const QByteArray &data, int kind, int base);
QString integerText(qint32 value, int kind, int base);
QString realText(double value, int base);
// The Value text of a string's character row: the character in quotes, a tab, its number.
QString characterText(char byte, int base);
QString valueText(const WatchEntry &entry, int base);

} // namespace WatchValueTexts
