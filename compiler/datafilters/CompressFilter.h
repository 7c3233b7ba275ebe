#pragma once

#include "datafilters/FilterResult.h"

// Compresses the whole input with run-length method 0, 1 or 3; the stream starts with the
// method number. An empty input is refused with a message that ends the compile.
FilterResult compressFile(const QByteArray &input, int method, const QByteArray &path);
