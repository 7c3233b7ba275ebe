/*
 * Prepares section bytes for a download: it reads the module's token addresses into a table,
 * writes them into the code records, and computes the checksum and block count. The functions keep
 * no state; payload, table, sum and weight belong to the caller.
 */
#include "module/DownloadBlocks.h"

#include <QtEndian>

namespace DownloadBlocks {

namespace {

bool isFirstGeneration(QChar typeChar)
{
    return typeChar == QLatin1Char('T') || typeChar == QLatin1Char('t');
}

} // namespace

void convertCodeSection(QByteArray &payload, int offset, int size, const TokenTable &table, QChar typeChar)
{
    if (offset < 0 || size <= 0 || qint64(offset) + size > payload.size())
        return;
    char *const bytes = payload.data();
    const qint64 end = qint64(offset) + size;
    const bool narrow = isFirstGeneration(typeChar);
    const int header = narrow ? 4 : 6;
    qint64 at = offset;
    while (at < end) {
        const qint64 left = end - at;
        if (!narrow && left <= 3) {
            // An erased tail of up to three bytes ends the section.
            break;
        }
        if (quint8(bytes[at]) != 0x80 || left < header)
            break;
        // Token and length are read before the address is written, as it covers the token byte. In
        // the wide form it fills bytes 0 to 3 and the length follows at 4.
        const quint8 token = quint8(bytes[at + 1]);
        const quint16 length = qFromLittleEndian<quint16>(bytes + at + (narrow ? 2 : 4));
        if (narrow)
            qToLittleEndian<quint16>(quint16(table[token]), bytes + at);
        else
            qToLittleEndian<quint32>(table[token], bytes + at);
        at += header + length;
    }
}

TokenTable tokenTableFrom(const QByteArray &answer, QChar typeChar)
{
    TokenTable table{};
    const int width = isFirstGeneration(typeChar) ? 2 : 4;
    // An incomplete last entry is ignored.
    for (int t = 0; t < 256 && (t + 1) * width <= answer.size(); ++t) {
        const char *entry = answer.constData() + t * width;
        table[size_t(t)] = width == 2 ? qFromLittleEndian<quint16>(entry) : qFromLittleEndian<quint32>(entry);
    }
    return table;
}

void addToChecksum(const char *bytes, int count, quint32 &sum, quint32 &weight)
{
    for (int i = 0; i < count; ++i) {
        // Bytes 10, 20, 30 from weight 1 add 10 + 60 + 150 = 220.
        sum += weight * quint8(bytes[i]);
        weight = weight < 65534 ? weight + 2 : 1;
    }
}

quint32 blockCount(quint32 size)
{
    return (size + BlockSize - 1) / BlockSize;
}

} // namespace DownloadBlocks
