#pragma once

#include <QString>

// The decimal digits of value, with zeros in front to at least width characters and a minus
// sign ahead of the zeros: the text QString::number and QString::arg with a fill of '0' give,
// made without their locale code and its tables, which the compile's few lines of numbers
// would otherwise map in.
QString decimalText(qint64 value, int width = 0);
