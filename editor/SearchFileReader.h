#pragma once

#include <QByteArray>
#include <QString>

// Reads a file of a search whole, with as few calls to the system as it takes: a regular file in
// one read of its size (and one byte more, which shows its end), into a buffer whose memory
// serves file after file. A named pipe or a device is read to its end, its open waiting for a
// writer as any reader's would.
namespace SearchFileReader {

// False, with bytes empty, when the path does not open, names a folder, holds more than one
// QByteArray can, or a read fails.
bool readWhole(const QString &path, QByteArray &bytes);
// The size in bytes of what path names, 0 when it names nothing.
qint64 sizeOf(const QString &path);

} // namespace SearchFileReader
