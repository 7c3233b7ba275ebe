#pragma once

#include <QByteArray>
#include <QString>

#include <limits>

struct stat;

// Reads a file of a search whole, with as few calls to the system as it takes: a regular file in
// one read of its size (and one byte more, which shows its end), into a buffer whose memory
// serves file after file. A named pipe or a device is read to its end, its open waiting for a
// writer as any reader's would.
namespace SearchFileReader {

// The largest contents a QByteArray holds, with room for its header and terminator; a file of
// this size or more is not read.
const qint64 kMaxSize = std::numeric_limits<int>::max() - 64;

// False, with bytes empty, when the path does not open, names a folder, holds more than one
// QByteArray can, or a read fails.
bool readWhole(const QString &path, QByteArray &bytes);
// The size in bytes of what path names, 0 when it names nothing.
qint64 sizeOf(const QString &path);
// The same; regularSize is the size when path names a regular file, else -1.
qint64 sizeOf(const QString &path, qint64 &regularSize);
// Opens path for reading; -1 when it does not open.
int openReadOnly(const QString &path);
// Opens path for reading and tells what it is in info; -1 when it does not open or names a
// folder.
int openForSearch(const QString &path, struct stat &info);

} // namespace SearchFileReader
