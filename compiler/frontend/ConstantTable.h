#pragma once

#include <QByteArray>

struct SymbolEntry;

void initConstantTables();
// Locale-independent reading of the longest numeric prefix of text (0 when there is none).
double numberFromText(const char *text);
// Value of a hexadecimal digit of either case, -1 for any other character.
int hexDigitValue(char c);
// A REAL constant of the text, which must hold a "." or an E: whatever its value, the entry is
// typed REAL, and every later constant of the same text is that entry.
SymbolEntry *internNumber(const char *text, int kind);
// Kinds: SP_STRING_Text (escapes decoded), SP_STRING_Code (hexOrBinary 'B' or '%'), numeric kinds.
SymbolEntry *internConstant(const char *text, int kind, char hexOrBinary);

QByteArray decodeTextEscapes(const QByteArray &text);
QByteArray decodeCodeString(const QByteArray &text, char hexOrBinary);
