#pragma once

#include "datafilters/FilterResult.h"

#include <vector>

// Filter codes of the bitmap converters (GRAPHFLT ids 0 to 4).
enum BitmapFilterCode {
    BitmapRows = 1,
    BitmapRowsWithSize = 2,
    BitmapGroups = 3,
    BitmapColumns = 4,
    BitmapColourPixels = 5
};

// Converts a Windows bitmap file into the display layout of `code`. `parameters` are the
// filter's parameters (group width and shift for BitmapGroups); `path` names the input in
// the messages.
FilterResult convertBitmap(const QByteArray &input, int code, const std::vector<double> &parameters, const QByteArray &path);
