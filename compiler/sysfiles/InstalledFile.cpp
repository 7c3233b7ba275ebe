/*
 * Both directions run the same scrambling from a fresh stream, since a second pass undoes the
 * first; seal appends the checksum last because it covers the scrambled bytes.
 */
#include "sysfiles/InstalledFile.h"

#include "runfile/KeyStream.h"
#include "runfile/WeightedChecksum.h"

namespace InstalledFile {

QByteArray seal(const QByteArray &plain)
{
    QByteArray stored = plain;
    KeyStream stream;
    stream.scrambleSeedRead();
    stream.scrambleBuffer(stored);
    WeightedChecksum::append(stored);
    return stored;
}

QByteArray unseal(const QByteArray &stored)
{
    // Fewer than four stored bytes give an empty result.
    QByteArray plain = stored.left(qMax(0, stored.size() - 4));
    KeyStream stream;
    stream.scrambleSeedRead();
    stream.scrambleBuffer(plain);
    return plain;
}

} // namespace InstalledFile
