#include "OutputFileKinds.h"

namespace {

struct KindEntry
{
    const char *extension;
    int code;
};

const KindEntry fixedKinds[] = {
    {".orv", 1}, {".inc", 2}, {".ove", 3}, {".oip", 129}, {".ova", 130}, {".lst", 131}, {".ovl", 132},
};

// Roles 1..7 of each generation group: run, download, remote-loading, check file,
// system image, header-info, driver.
const char *const generationKinds[5][7] = {
    {".ovr", ".ovu", ".ovc", ".crc", ".oac", ".ohi", ".odd"},
    {".o2r", ".o2u", ".o2c", ".cr2", ".oa2", ".oh2", ".od2"},
    {".o3r", ".o3u", ".o3c", ".cr3", ".oa3", ".oh3", ".od3"},
    {".opr", ".opu", ".opc", ".crp", ".oap", ".ohp", ".odp"},
    {".o4r", ".o4u", ".o4c", ".cr4", ".oa4", ".oh4", ".od4"},
};

} // namespace

int fileKindOfExtension(const QString &path)
{
    // Both separators count: paths from other systems reach here too.
    const QString lower = path.toLower();
    const int name = qMax(lower.lastIndexOf('/'), lower.lastIndexOf('\\')) + 1;
    const int dot = lower.lastIndexOf('.');
    if (dot < name)
        return 0;
    const QString extension = lower.mid(dot);
    for (const KindEntry &entry : fixedKinds) {
        if (extension == QLatin1String(entry.extension))
            return entry.code;
    }
    for (int group = 0; group < 5; ++group) {
        for (int role = 0; role < 7; ++role) {
            if (extension == QLatin1String(generationKinds[group][role]))
                return 16 * (group + 1) + role + 1;
        }
    }
    return 0;
}
