#include "editor/EditorFileBytes.h"

#include <QIODevice>

EditorFileBytes::Outcome EditorFileBytes::read(QIODevice &file, QByteArray &bytes)
{
    bytes.resize(int(maximumSize + 1));
    const qint64 got = file.read(bytes.data(), bytes.size());
    // An empty text in place of a file that could not be read would be saved over it.
    if (got < 0) {
        bytes.clear();
        return Unreadable;
    }
    bytes.resize(int(got));
    if (got > maximumSize)
        return TooLarge;
    if (bytes.contains('\0'))
        return HoldsNul;
    return Read;
}
