#pragma once

#include <QByteArray>
#include <QString>

#include <limits>

// Reads a file of a search whole, with as few calls to the system as it takes: a regular file in
// one read of its size (and one byte more, which shows its end), into a buffer whose memory
// serves file after file. Only regular files are read: a named pipe would hold the search in its
// open until some process writes to it, and a device may never end.
namespace SearchFileReader {

// The largest contents a QByteArray holds, with room for its header and terminator; a file of
// this size or more is not read.
const qint64 kMaxSize = std::numeric_limits<int>::max() - 64;

// False, with bytes empty, when the path names no regular file, does not open, holds more than
// one QByteArray can, or a read fails.
bool readWhole(const QString &path, QByteArray &bytes);
// The size in bytes of what path names, 0 when it names nothing.
qint64 sizeOf(const QString &path);
// The same; regularSize is the size when path names a regular file, else -1.
qint64 sizeOf(const QString &path, qint64 &regularSize);

} // namespace SearchFileReader
