#include "preprocessor/PreprocessorCodePage.h"

#include <cstring>

namespace {

// 0x80 to 0x9F; 0 marks the five bytes that the code page leaves undefined, which are kept
// as the control characters of the same value.
const ushort upperControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

inline void fixUpperControl(uchar byte, QChar &out)
{
    if (byte >= 0x80 && byte < 0xA0 && upperControls[byte - 0x80])
        out = QChar(upperControls[byte - 0x80]);
}

} // namespace

namespace PreprocessorCodePage {

// Latin-1 widening is vectorised; only bytes 0x80 to 0x9F then need the table.
void appendDecoded(const char *bytes, int size, QString &text)
{
    const int start = text.size();
    text.append(QLatin1String(bytes, size));
    QChar *out = text.data() + start;
    // Most text is ASCII: eight bytes at a time tell whether any of them needs the table.
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if ((word & 0x8080808080808080ULL) == 0)
            continue;
        for (int k = i; k < i + 8; ++k)
            fixUpperControl(uchar(bytes[k]), out[k]);
    }
    for (; i < size; ++i)
        fixUpperControl(uchar(bytes[i]), out[i]);
}

QString decoded(const char *bytes, int size)
{
    QString text;
    appendDecoded(bytes, size, text);
    return text;
}

QChar decoded(uchar byte)
{
    QChar c(byte);
    fixUpperControl(byte, c);
    return c;
}

void encode(QStringView text, char *out)
{
    const int size = int(text.size());
    const ushort *in = reinterpret_cast<const ushort *>(text.data());
    // Most text is ASCII: one narrowing pass, and the table only when a character needs it.
    ushort seen = 0;
    for (int i = 0; i < size; ++i) {
        out[i] = char(in[i]);
        seen |= in[i];
    }
    if (seen < 0x80)
        return;
    for (int i = 0; i < size; ++i) {
        const ushort code = in[i];
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
            continue;
        char byte = '?';
        for (int k = 0; k < 32; ++k) {
            if (upperControls[k] == code || (upperControls[k] == 0 && code == 0x80 + k)) {
                byte = char(0x80 + k);
                break;
            }
        }
        out[i] = byte;
    }
}

void appendEncoded(QStringView text, QByteArray &bytes)
{
    const int start = bytes.size();
    bytes.resize(start + int(text.size()));
    encode(text, bytes.data() + start);
}

} // namespace PreprocessorCodePage
