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

// The code of a character of text or of a byte of encoded text, for comparisons with ASCII
// characters, which the code page keeps as they are.
inline ushort codeOf(QChar c)
{
    return c.unicode();
}

inline ushort codeOf(char byte)
{
    return uchar(byte);
}

} // namespace PreprocessorCodePage
