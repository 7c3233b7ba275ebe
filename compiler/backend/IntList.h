#pragma once

#include <cstdint>
#include <vector>

// A list of image positions: the relocation lists of a library file.
class IntList
{
public:
    void append(uint32_t value) { m_values.push_back(value); }
    void clear() { m_values.clear(); }
    int count() const { return int(m_values.size()); }
    const std::vector<uint32_t> &values() const { return m_values; }

private:
    std::vector<uint32_t> m_values;
};
