#pragma once

#include <QByteArray>
#include <QChar>
#include <QVector>
#include <array>

// The byte work of a download: code sections get the module's own token addresses, and the
// blocks sent are summed as the module sums what it receives.
namespace DownloadBlocks {

constexpr int BlockSize = 1980;
using TokenTable = std::array<quint32, 256>;

// Replaces each record's token index by the module's address of that token, in place over
// size bytes from offset. Stops at the end, at an erased tail, or at a byte that does not
// start a record; a record running past the end is left as it is.
void convertCodeSection(QByteArray &payload, int offset, int size, const TokenTable &table, QChar typeChar);

// Fills the table from the module's answer: 16-bit entries on first-generation modules,
// 32-bit entries otherwise, little-endian; entries the answer does not reach stay 0.
TokenTable tokenTableFrom(const QByteArray &answer, QChar typeChar);

// Adds bytes to a running weighted sum; the weight runs 1, 3, 5 ... 65535 and starts again.
void addToChecksum(const char *bytes, int count, quint32 &sum, quint32 &weight);

quint32 blockCount(quint32 size);

} // namespace DownloadBlocks
