#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// The bytes of a file that an editor is to hold, taken the same way when a file is opened and when
// it is read back after a change outside.
namespace EditorFileBytes {

// A program for the module is far smaller; larger files would only make the editor crawl.
constexpr qint64 maximumSize = 16 * 1024 * 1024;

enum Outcome {
    Read,
    Unreadable,
    TooLarge,
    HoldsNul
};

// Reads the open file from where it stands into bytes, never more than one byte past the bound,
// so that a file that grew after its size was taken is still refused in bounded memory. A file
// holding a NUL byte is refused as well: the editor ends its text there, and a save would cut
// the file short. bytes holds what was read; it is empty when the read failed.
Outcome read(QIODevice &file, QByteArray &bytes);

} // namespace EditorFileBytes
