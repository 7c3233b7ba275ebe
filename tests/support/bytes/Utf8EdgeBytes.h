#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// Random byte strings made of ASCII and of the bytes that open, continue, overlong or break
// UTF-8 sequences, some after a byte order mark; up to maxLength pieces, so that runs reach
// the decoders' block-wise paths.
inline QByteArray utf8EdgeBytes(QRandomGenerator &random, int maxLength)
{
    static const char pool[] = {'a', '\x80', '\xbf', '\xc0', '\xc1', '\xc2', '\xdf', '\xe0', '\xed', '\xef',
                                '\xbb', '\xbd', '\xf0', '\xf4', '\xf5', '\xff', '\xa0', '\x9f', '\x90', 0};
    QByteArray bytes;
    for (int k = int(random.bounded(maxLength + 1)); k > 0; --k)
        bytes.append(pool[random.bounded(int(sizeof pool))]);
    if (random.bounded(20) == 0)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}
