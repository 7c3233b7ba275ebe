#pragma once

#include <QByteArray>

// How an installed system, header-info or driver file is stored: its bytes scrambled from
// the read seed, followed by the weighted checksum of the scrambled bytes.
namespace InstalledFile {

QByteArray seal(const QByteArray &plain);
// The stored bytes without their checksum, descrambled from the read seed.
QByteArray unseal(const QByteArray &stored);

} // namespace InstalledFile
