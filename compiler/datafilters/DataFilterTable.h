#pragma once

#include <QByteArray>

// Filter codes of the filter table; NoFilter stands for a name or id that has none.
enum DataFilterCode {
    FilterMonochromeRows = 1,
    FilterMonochromeRowsWithSize = 2,
    FilterMonochromeGroups = 3,
    FilterMonochromeColumns = 4,
    FilterColourPixels = 5,
    FilterWaveSamples = 16,
    FilterEmptyOutput = 24,
    FilterCompress0 = 64,
    FilterCompress1 = 65,
    FilterCompress3 = 66,
    NoFilter = 255
};

// The code of a filter name (any letter case) and id 0 to 15; NoFilter otherwise.
int filterCode(const QByteArray &filterName, int filterId);

// The name with the extension of its file name replaced by the output extension of the
// code (removed for a code without one), the file name in upper case. Only the file name
// changes case: directories keep the case they have on disk.
QByteArray setFilterExtension(const QByteArray &name, int code);
