// Feeds arbitrary bytes to the readers of the help index and contents files.
#include "help/ContentsFile.h"
#include "help/KeywordIndex.h"

#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Created on the first call and reused by later ones; the pointer is static and nothing
    // deletes it.
    static QTemporaryFile *file = [] {
        auto *f = new QTemporaryFile;
        if (!f->open())
            std::abort();
        return f;
    }();
    // Drops what a longer earlier input left behind, which would otherwise follow the new bytes.
    file->resize(0);
    file->seek(0);
    file->write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    // The readers get the file by name, so the bytes must leave this object's buffer first.
    file->flush();

    KeywordIndex index;
    index.load(file->fileName());
    for (const QString &key : index.keywords())
        if (index.reference(key).isEmpty())
            std::abort();
    ContentsFile::read(file->fileName());
    return 0;
}
