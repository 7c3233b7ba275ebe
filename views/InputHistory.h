#pragma once

#include <QtGlobal>

class QComboBox;
class QString;
class QStringList;

// The input histories of the tool views: editable combo boxes whose used value moves to the top.
namespace InputHistory {

// Removes an equal entry (exact, case-sensitive), then puts a non-empty text first and makes
// it current; a box with a maximum item count drops its last entry.
void moveToTop(QComboBox *box, const QString &text);

// The box's entries, first to last, as the settings keep them.
QStringList entries(const QComboBox *box);

// A module address, length or index typed by the user: decimal digits only, surrounding blanks
// ignored, within 0 to 4294967295.
bool parseDecimal(const QString &text, quint32 &value);

// The same, or hexadecimal digits after "0x" (either case), as the memory viewer writes addresses.
bool parseDecimalOrHex(const QString &text, quint32 &value);

} // namespace InputHistory
