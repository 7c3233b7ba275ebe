#pragma once

#include <QByteArray>

struct SymbolEntry;

void initConstantTables();
// Locale-independent reading of the longest numeric prefix of text (0 when there is none).
double numberFromText(const char* text);
SymbolEntry* internNumber(const char* text, int kind);
// Kinds: SP_STRING_Text (escapes decoded), SP_STRING_Code (hexOrBinary 'B' or '%'), numeric kinds.
// A positive length copies that many bytes of a text string unchanged.
SymbolEntry* internConstant(const char* text, int kind, int length, char hexOrBinary);

QByteArray decodeTextEscapes(const QByteArray& text);
QByteArray decodeCodeString(const QByteArray& text, char hexOrBinary);
