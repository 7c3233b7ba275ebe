#pragma once

#include "datafilters/FilterResult.h"

#include <cstdint>
#include <vector>

// Converts a PCM wave file into raw samples of the requested bits per sample and rate
// (parameters 1 and 2; 8 bits and 22050 Hz without them). `path` names the input in the
// messages.
FilterResult convertWave(const QByteArray &input, const std::vector<double> &parameters, const QByteArray &path);

// One byte per group of `factor` bytes: the truncated mean of the group, the last group
// possibly shorter; below 2 the bytes are copied.
QByteArray averageBytes(const QByteArray &bytes, uint32_t factor);
