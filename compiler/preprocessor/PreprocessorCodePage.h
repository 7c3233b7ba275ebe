#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of sources without a byte-order mark and of the intermediate
// file. Done by table: it is the preprocessor's hottest conversion.
namespace PreprocessorCodePage {

void appendDecoded(const char *bytes, int size, QString &text);
// Characters outside the code page become "?".
void appendEncoded(const QString &text, QByteArray &bytes);

} // namespace PreprocessorCodePage
