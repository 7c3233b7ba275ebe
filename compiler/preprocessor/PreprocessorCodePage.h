#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Windows-1252, the code page of sources without a byte-order mark and of the intermediate
// file. Done by table: it is the preprocessor's hottest conversion.
namespace PreprocessorCodePage {

void appendDecoded(const char *bytes, int size, QString &text);
QString decoded(const char *bytes, int size);
QChar decoded(uchar byte);
// Writes text.size() bytes to out; characters outside the code page become "?".
void encode(QStringView text, char *out);
void appendEncoded(QStringView text, QByteArray &bytes);

} // namespace PreprocessorCodePage
