#pragma once

#include <QByteArray>
#include <QString>

// Name rules of the source, intermediate and output files. Core names are byte strings as
// read from makefiles (see decodedName); "\" and "/" both separate directories.
namespace SourceFileNames {

// The position of the last separator; -1 without one.
int lastSeparator(const QByteArray &name);

// The name with its extension (from the last dot of the file name) replaced by "oip".
QByteArray intermediateNameOf(const QByteArray &sourceName);

// The directory of the name, made absolute against the current directory, with "/", in UTF-8.
QByteArray absoluteDirectoryOf(const QByteArray &sourceName);

// The name without the extension of its file name.
QByteArray stemOf(const QByteArray &name);

// The file name (after the last separator) up to its first dot.
QByteArray baseNameOf(const QByteArray &name);

// The directory part without its trailing separator; empty without a separator or with
// only one at the start.
QByteArray directoryOf(const QByteArray &name);

// A name read from a file: UTF-8 where its bytes are valid UTF-8, else Windows-1252, as
// names written by older tools are.
QString decodedName(const QByteArray &name);

// The name as the file system takes it.
QString toFileSystemPath(const QByteArray &name);

} // namespace SourceFileNames
