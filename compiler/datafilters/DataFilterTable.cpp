/*
 * Maps a filter name and id to the code that selects a converter, and derives the name of the
 * converted file from that code. The table is searched with the name in upper case, so its entries
 * must be upper case too.
 */
#include "datafilters/DataFilterTable.h"

#include "common/SourceFileNames.h"

namespace {

struct FilterEntry
{
    const char *name;
    // Indexed by filter id, hence the 0 to 15 test in filterCode. For COMPRESS the id is the
    // method number, so id 2 has no code.
    int codes[16];
};

constexpr int N = NoFilter;
const FilterEntry filterTable[] = {
    {"GRAPHFLT", {1, 2, 3, 4, 5, N, N, N, N, N, N, N, N, N, N, N}},
    {"WAVEFLT", {16, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N}},
    {"COMPRESS", {64, 65, N, 66, N, N, N, N, N, N, N, N, N, N, N, N}},
    {"MIDIFLT", {24, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N}},
};

const char *outputExtension(int code)
{
    switch (code) {
    case FilterMonochromeRows: return ".gr0";
    case FilterMonochromeRowsWithSize: return ".gr1";
    case FilterMonochromeGroups: return ".gr2";
    case FilterMonochromeColumns: return ".gr3";
    case FilterColourPixels: return ".gr4";
    case FilterWaveSamples: return ".sn1";
    case FilterEmptyOutput: return ".mi0";
    case FilterCompress0: return ".cm0";
    case FilterCompress1: return ".cm1";
    case FilterCompress3: return ".cm3";
    default: return "";
    }
}

} // namespace

int filterCode(const QByteArray &filterName, int filterId)
{
    if (filterName.isEmpty() || filterId < 0 || filterId > 15)
        return NoFilter;
    const QByteArray upper = filterName.toUpper();
    for (const FilterEntry &entry : filterTable) {
        if (upper == entry.name)
            return entry.codes[filterId];
    }
    return NoFilter;
}

QByteArray setFilterExtension(const QByteArray &name, int code)
{
    const int fileStart = SourceFileNames::lastSeparator(name) + 1;
    QByteArray file = name.mid(fileStart);
    // Searched in the file name alone, so a dot in a folder stays: "a.b/pic.bmp" with code 1
    // becomes "a.b/PIC.GR0".
    const int dot = file.lastIndexOf('.');
    if (dot >= 0)
        file.truncate(dot);
    return name.left(fileStart) + (file + outputExtension(code)).toUpper();
}
