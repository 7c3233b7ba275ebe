/*
 * Maps a path's extension, regardless of case, to a file-kind code, trying the fixed kinds before
 * those of each generation.
 */
#include "backend/OutputFileKinds.h"

#include "common/SourceFileNames.h"
#include "sysfiles/ModuleGeneration.h"

namespace {

struct KindEntry
{
    const char *extension;
    int code;
};

const KindEntry fixedKinds[] = {
    {".orv", 1},
    {".inc", 2},
    {".ove", 3},
    {".oip", 129},
    {".ova", 130},
    {".lst", 131},
    {".ovl", 132},
};

} // namespace

int fileKindOfExtension(const QString &path)
{
    const QString lower = path.toLower();
    // One Latin-1 byte per UTF-16 unit keeps the positions.
    const int name = SourceFileNames::lastSeparator(lower.toLatin1()) + 1;
    const int dot = lower.lastIndexOf('.');
    // Catches both a path without a dot, where dot is -1, and a dot that belongs to a directory,
    // as in "a.b/file".
    if (dot < name)
        return 0;
    const QString extension = lower.mid(dot);
    for (const KindEntry &entry : fixedKinds) {
        if (extension == QLatin1String(entry.extension))
            return entry.code;
    }
    // Roles 1..7 of each generation group, in the order of the extension table.
    for (int generation = ModuleGenerations::first; generation <= ModuleGenerations::last; ++generation) {
        const ModuleGenerations::Extensions &e = ModuleGenerations::extensions(generation);
        const char *const roles[7] = {e.run, e.download, e.remoteLoading, e.checkFile, e.systemImage, e.headerInfo, e.driver};
        for (int role = 0; role < 7; ++role) {
            // Each generation has its own block of 16 codes: checkFile, at index 3, gives 36 in
            // generation 2. An extension shared by several generations yields the lowest one's
            // code.
            if (extension == QLatin1String(roles[role]))
                return 16 * generation + role + 1;
        }
    }
    return 0;
}
