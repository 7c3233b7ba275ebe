/*
 * Moves a used text to the head of a combo box, reads the box back as a list, and turns typed
 * numbers into 32-bit values, leaving the output untouched when it refuses the text.
 */
#include "views/InputHistory.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace InputHistory {

void moveToTop(QComboBox *box, const QString &text)
{
    const int existing = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Done before the empty check, so an empty text still removes an empty entry.
    if (existing >= 0)
        box->removeItem(existing);
    if (text.isEmpty())
        return;
    box->insertItem(0, text);
    box->setCurrentIndex(0);
}

QStringList entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

bool parseDecimal(const QString &text, quint32 &value)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return false;
    // Refuses a sign such as "+5", which toULongLong would accept.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qulonglong parsed = digits.toULongLong(&ok, 10);
    // 4294967296 still fits 64 bits, so the range needs its own test.
    if (!ok || parsed > 0xffffffffULL)
        return false;
    value = static_cast<quint32>(parsed);
    return true;
}

bool parseDecimalOrHex(const QString &text, quint32 &value)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseDecimal(trimmed, value);
    const QString digits = trimmed.mid(2);
    // Eight digits fill 32 bits exactly; "0x" alone is refused.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    for (const QChar c : digits) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    }
    bool ok = false;
    const uint parsed = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    value = parsed;
    return true;
}

} // namespace InputHistory
