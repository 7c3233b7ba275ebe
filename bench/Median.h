#pragma once

#include <algorithm>
#include <vector>

// The middle value of a benchmark's runs (the upper one of an even count); the runs are taken
// by value, since finding the middle reorders them.
template <typename T>
T median(std::vector<T> values)
{
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}
